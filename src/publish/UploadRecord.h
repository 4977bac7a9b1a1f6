#pragma once

#include "platform/IniFile.h"
#include "publish/UploadSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace vexora::publish {

// What was last sent to each server folder, file by file: its size and MD5.
// Kept beside the project's options (Uploads.ini, a section per server folder),
// so that a run that sends only changed files leaves out what the server has,
// and template files go once to each server folder.
//
// The file is read once; files that reached the server are written to it in
// batches (save), each merged into the file as it then stands, so two uploads
// that end at the same time both keep their files.
class UploadRecord
{
public:
    struct Form
    {
        qint64 size = 0;
        QByteArray md5;
    };

    explicit UploadRecord(QString path);
    UploadRecord(UploadRecord &&) = default;
    UploadRecord &operator=(UploadRecord &&) = default;
    // Writes what is still unsaved; an error then goes unreported.
    ~UploadRecord();

    // The section of a server folder: protocol, user, host, port and folder.
    static QByteArray targetKey(const UploadSettings &settings);

    std::optional<Form> sent(const QByteArray &target, const QString &name) const;
    // Remembers a file that reached the server. It reaches the file with the
    // next save, at most every two seconds on its own.
    bool remember(const QByteArray &target, const QString &name, const Form &form, QString *error);
    bool save(QString *error);

private:
    QString m_path;
    IniFile m_known; // as read, with what was sent since
    std::map<std::pair<QByteArray, QByteArray>, QByteArray> m_unsaved;
    QElapsedTimer m_sinceSave;
};

} // namespace vexora::publish
