#pragma once

#include "support/QtPrinters.h"

#include <QString>
#include <QTemporaryDir>

namespace vexora::test {

// A scratch folder for one test; removed with everything in it afterwards.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes bytes to a file below the folder, creating its folders.
    QString write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace vexora::test
