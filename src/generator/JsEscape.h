#pragma once

#include <QByteArray>
#include <QString>

namespace vexora::build {

// The text JavaScript's escape() makes of a string: letters, digits and
// "@*_+-./" stay, other characters below 256 become "%XX" and the rest
// "%uXXXX" (upper-case hexadecimal), one per UTF-16 code unit.
QByteArray JsEscape(const QString &text);

} // namespace vexora::build
