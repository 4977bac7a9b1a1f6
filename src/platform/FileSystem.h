#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <system_error>

namespace vexora::fs {

// The system's text for an error, as shown after a failed file operation.
QString errorText(const std::error_code &ec);
QString errorText(int errnoValue);

// "/" is appended unless the text already ends in "/" or "\".
QString withTrailingSeparator(const QString &folder);
bool isFolder(const QString &path);
// Whether both files can be read and hold the same bytes.
bool sameContents(const QString &a, const QString &b);
bool exists(const QString &path);

// Each returns true on success; on failure *error holds the system's text.
bool createFolder(const QString &path, QString *error);
bool copyFile(const QString &from, const QString &to, bool overwrite, QString *error);
// As copyFile, and the copy is writable by its owner whatever the source's mode.
bool copyFileWritable(const QString &from, const QString &to, QString *error);
// Copies everything inside `from` into `to` (created when missing), recursively.
bool copyFolderContents(const QString &from, const QString &to, QString *error);
// Deletes everything inside the folder, keeping the folder itself.
bool removeFolderContents(const QString &path, QString *error);
bool removeFolder(const QString &path, QString *error);
bool removeFile(const QString &path, QString *error);
bool renamePath(const QString &from, const QString &to, QString *error);
// Writes the file through a temporary one and a rename, so that a failed write
// never leaves half a file; the temporary file has the given rights from its
// start, so a secret in it is never readable by others.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                         QString *error);

// Names of the sub-folders (or regular files) of a folder, sorted without regard
// to case; "." and ".." are never listed.
QStringList subFolders(const QString &path);
QStringList filesMatching(const QString &path, const QStringList &nameFilters);

} // namespace vexora::fs
