#pragma once

#include "publish/UploadSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexora::publish {

// What was last sent to each server folder, file by file: its size and MD5.
// Kept beside the project's options (Uploads.ini, a section per server folder),
// so that a run that sends only changed files leaves out what the server has.
class UploadRecord
{
public:
    struct Form
    {
        qint64 size = 0;
        QByteArray md5;
    };

    explicit UploadRecord(QString path);

    // The section of a server folder: protocol, user, host, port and folder.
    static QByteArray targetKey(const UploadSettings &settings);

    std::optional<Form> sent(const QByteArray &target, const QString &name) const;
    // Remembers a file that reached the server, and writes the record at once.
    bool remember(const QByteArray &target, const QString &name, const Form &form, QString *error);

private:
    QString m_path;
};

} // namespace vexora::publish
