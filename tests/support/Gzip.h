#pragma once

#include <QByteArray>

namespace vexora::test {

// The data compressed as a gzip file holds it.
QByteArray gzip(const QByteArray &data);

} // namespace vexora::test
