#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <system_error>

namespace vexora::fs {

// The system's text for an error, as shown after a failed file operation.
QString errorText(const std::error_code &ec);
QString errorText(int errnoValue);

// Whether a text names one entry of a folder and nothing else: not empty, no
// "/" or "\", no "..", no control character, and no leading "." (so no
// hidden entry either). A name from a file that others can write, joined
// to a folder, then stays inside that folder.
bool isPlainName(const QString &name);

// "/" is appended unless the text already ends in "/" or "\".
QString withTrailingSeparator(const QString &folder);
bool isFolder(const QString &path);
// Whether both files can be read and hold the same bytes.
bool sameContents(const QString &a, const QString &b);
bool exists(const QString &path);

// Each returns true on success; on failure *error holds the system's text.
bool createFolder(const QString &path, QString *error);
// With overwrite, the copy is made as ReplacingFile makes a file: a link at
// `to` is replaced (*replacedLink set), never written through. Without it, an
// existing `to`, also a link, is an error. The copy has the source's rights.
bool copyFile(const QString &from, const QString &to, bool overwrite, QString *error,
    bool *replacedLink = nullptr);
// As copyFile, and the copy is writable by its owner whatever the source's mode.
bool copyFileWritable(const QString &from, const QString &to, QString *error);

// What a folder copy did besides copying.
struct CopyNotes
{
    QStringList replacedLinks; // links in the target, replaced by a real file or folder
    QStringList skipped; // links in the source, not copied
};

// Copies the folders and regular files inside `from` into `to` (created when
// missing), recursively. Nothing is followed below the two folders: a link in
// the source is not copied, a link in the target is replaced by a real file or
// folder, and each file is written as ReplacingFile writes one; a swap made
// while the copy runs makes it fail, never go elsewhere. A pipe or a device
// in the source is an error.
bool copyFolderContents(
    const QString &from, const QString &to, QString *error, CopyNotes *notes = nullptr);
// Deletes everything inside the folder, keeping the folder itself.
bool removeFolderContents(const QString &path, QString *error);
bool removeFolder(const QString &path, QString *error);
bool removeFile(const QString &path, QString *error);
bool renamePath(const QString &from, const QString &to, QString *error);
// Writes the file through ReplacingFile, so that a failed write never leaves
// half a file and a link at `path` is replaced, not followed; the new file has
// the given rights from its start, so a secret in it is never readable by others.
bool writeFileAtomically(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions, QString *error, bool *replacedLink = nullptr);

// A file that takes its place only when it is complete, written so that no
// one else who can write into its folder can steer the write: the bytes go
// into a new file beside the target, created exclusively and never through a
// link, are flushed to the disk, and the new file is renamed over the target.
// Whatever stood at the target (a file, a symbolic link to anywhere) is
// replaced, never written through, and a failed write leaves it as it was.
// The folder is opened once, so the new file and the rename stay in it even
// when its path is changed meanwhile. A publish that stages a whole set of
// files may write each with sync off and move them into place itself.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    // A file `name` of an opened folder, shown as `target` in messages; the
    // folder descriptor stays the caller's.
    ReplacingFile(int folder, const QByteArray &name, const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the new file, with exactly these rights when given, else with
    // those of any new file (the umask applies).
    bool open(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // Where the bytes go until commit().
    QFile &device() { return m_file; }
    bool write(QByteArrayView bytes);
    // Whether commit() waits until the bytes are on the disk (on by default).
    void setSync(bool sync) { m_sync = sync; }
    // Flushes the new file and renames it over the target; false (and the
    // target unchanged) when this or an earlier write failed.
    bool commit();
    // Leaves the target alone and removes the new file.
    void cancel();

    const QString &target() const { return m_target; }
    // After commit(): a symbolic link stood at the target and was replaced.
    bool replacedLink() const { return m_replacedLink; }
    // Whether the failure came from the rename, after the bytes were written.
    bool failedToReplace() const { return m_failedToReplace; }
    QString errorString() const;

private:
    bool fail(int errnoValue);

    QString m_target;
    QByteArray m_name;
    QByteArray m_newName;
    int m_folder = -1;
    bool m_ownFolder = false;
    QFile m_file;
    bool m_sync = true;
    bool m_failed = false; // a write failed: commit() will not put the file in place
    bool m_replacedLink = false;
    bool m_failedToReplace = false;
    QString m_error;
};

// Names of the sub-folders (or regular files) of a folder, sorted without regard
// to case; "." and ".." are never listed.
QStringList subFolders(const QString &path);
QStringList filesMatching(const QString &path, const QStringList &nameFilters);

} // namespace vexora::fs
