/*
 * Wraps POSIX, std::filesystem and Qt file calls behind functions that return true on success and
 * put the system's text into an optional error string. Copies and atomic writes go through
 * ReplacingFile. Its open() creates a hidden, randomly named file exclusively inside a folder
 * descriptor it holds, write() fills it, and commit() flushes it, can fsync it, and renames it
 * over the target. cancel(), which the destructor also runs, unlinks the new file instead. A
 * folder copy holds descriptors for both folders and walks them with fstatat/openat without
 * following links, recording what it did in CopyNotes.
 */
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora::fs {

namespace stdfs = std::filesystem;

namespace {

stdfs::path toPath(const QString &path)
{
    // encodeName gives the same local 8-bit bytes that the open() calls below pass to the system,
    // so both kinds of call name the same file.
    return stdfs::path(QFile::encodeName(path).toStdString());
}

bool report(const std::error_code &ec, QString *error)
{
    // A cleared error_code is success; *error is touched only on failure and only when a pointer
    // was given.
    if (!ec)
        return true;
    if (error)
        *error = errorText(ec);
    return false;
}

bool reportErrno(int errnoValue, QString *error)
{
    // Always false, so callers can write `return reportErrno(errno, error)`; callers capture errno
    // before any other call can change it.
    if (error)
        *error = errorText(errnoValue);
    return false;
}

// Only the Owner flags count, not the User ones; for example ReadOwner|WriteOwner|ReadGroup gives
// 0640.
mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    const struct
    {
        QFileDevice::Permission permission;
        mode_t bit;
    } kBits[] = {
        { QFileDevice::ReadOwner, S_IRUSR },
        { QFileDevice::WriteOwner, S_IWUSR },
        { QFileDevice::ExeOwner, S_IXUSR },
        { QFileDevice::ReadGroup, S_IRGRP },
        { QFileDevice::WriteGroup, S_IWGRP },
        { QFileDevice::ExeGroup, S_IXGRP },
        { QFileDevice::ReadOther, S_IROTH },
        { QFileDevice::WriteOther, S_IWOTH },
        { QFileDevice::ExeOther, S_IXOTH },
    };
    for (const auto &bit : kBits)
        if (p.testFlag(bit.permission))
            mode |= bit.bit;
    return mode;
}

// Owner bits set both the Owner and User flags; for example 0644 gives
// ReadOwner|ReadUser|WriteOwner|WriteUser|ReadGroup|ReadOther.
QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions p;
    const struct
    {
        mode_t bit;
        QFileDevice::Permissions permissions;
    } kBits[] = {
        { S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser },
        { S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser },
        { S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser },
        { S_IRGRP, QFileDevice::ReadGroup },
        { S_IWGRP, QFileDevice::WriteGroup },
        { S_IXGRP, QFileDevice::ExeGroup },
        { S_IROTH, QFileDevice::ReadOther },
        { S_IWOTH, QFileDevice::WriteOther },
        { S_IXOTH, QFileDevice::ExeOther },
    };
    for (const auto &bit : kBits)
        if (mode & bit.bit)
            p |= bit.permissions;
    return p;
}

// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that each descriptor is closed exactly once.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

QString joined(const QString &folder, const QByteArray &name)
{
    // The name comes from readdir as raw bytes and is decoded only for messages and notes.
    return withTrailingSeparator(folder) + QFile::decodeName(name);
}

// Copies the open source file into a ReplacingFile with the source's rights
// and the extra ones.
bool copyOpenFile(int source, ReplacingFile &out, bool *replacedLink, QString *error,
    QFileDevice::Permissions extra = {})
{
    struct stat info
    {
    };
    // fstat checks the descriptor that is already open, so the type test applies to what was
    // opened, not to whatever the path names now.
    if (fstat(source, &info) != 0)
        return reportErrno(errno, error);
    // A folder gives EISDIR and any other non-regular type gives EINVAL, and nothing is created at
    // the target.
    if (!S_ISREG(info.st_mode))
        return reportErrno(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, error);
    // The source's rights are joined with the extra ones; a 0444 source with ReadOwner|WriteOwner
    // extra becomes 0644.
    if (!out.open(permissionsOf(info.st_mode) | extra)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        // A read interrupted by a signal is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved before cancel(), whose close and unlink could overwrite it.
            const int why = errno;
            out.cancel();
            return reportErrno(why, error);
        }
        if (got == 0)
            break;
        // A failed write marks the ReplacingFile as failed, so the commit() below cancels it and
        // returns false with the write's error text.
        if (!out.write(QByteArrayView(buffer, got)))
            break;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Set only when the copy took its place.
    if (replacedLink)
        *replacedLink = out.replacedLink();
    return true;
}

// The sub-folder `name` of an opened target folder, as a real folder: a link
// there is replaced, a missing one made; then opened without following.
int realSubFolder(
    int parent, const QByteArray &name, const QString &shown, CopyNotes *notes, QString *error)
{
    struct stat info
    {
    };
    // The entry is examined without following it, so a link standing where a folder belongs is
    // removed itself, never entered.
    if (fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode)) {
        if (unlinkat(parent, name.constData(), 0) != 0) {
            reportErrno(errno, error);
            return -1;
        }
        if (notes)
            notes->replacedLinks << shown;
    }
    // EEXIST is accepted so that an existing folder is reused; an existing file of that name fails
    // at the openat below with ENOTDIR.
    if (mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST) {
        reportErrno(errno, error);
        return -1;
    }
    // O_NOFOLLOW makes the open fail if a link was put here after the checks above. On -1 the
    // error is already reported, and the caller owns any descriptor returned.
    const int fd
        = openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        reportErrno(errno, error);
    return fd;
}

bool copyTree(int from, int to, const QString &fromPath, const QString &toPath, CopyNotes *notes,
    QString *error, int depth)
{
    // Deeper than any template or project holds: a loop of bind mounts, not a tree.
    if (depth > 64)
        return reportErrno(ELOOP, error);
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and `from` stays open for the fstatat/openat calls below.
    const int listFd = dup(from);
    if (listFd < 0)
        return reportErrno(errno, error);
    DIR *dir = fdopendir(listFd);
    if (!dir) {
        // On failure the duplicate still belongs to this function; errno is saved before close()
        // can change it.
        const int why = errno;
        ::close(listFd);
        return reportErrno(why, error);
    }
    // Names first: the copy changes no source entry, but reading while writing
    // another folder keeps fewer handles open.
    QByteArrayList names;
    while (const dirent *entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    closedir(dir);
    // Byte-order sorting makes the copy order, and so the first failing entry, the same on every
    // run.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : std::as_const(names)) {
        const QString source = joined(fromPath, name);
        const QString target = joined(toPath, name);
        struct stat info
        {
        };
        // Taken without following, so a link is classified as a link and never as what it points
        // to.
        if (fstatat(from, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return reportErrno(errno, error);
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW: an entry swapped for a link after the fstatat makes the open fail
            // instead of descending through the link.
            const Descriptor sub(
                openat(from, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.valid())
                return reportErrno(errno, error);
            // -1 from realSubFolder leaves `made` invalid with the error already set.
            const Descriptor made(realSubFolder(to, name, target, notes, error));
            if (!made.valid()
                || !copyTree(sub.get(), made.get(), source, target, notes, error, depth + 1))
                return false;
        } else if (S_ISREG(info.st_mode)) {
            // Not blocked by a pipe swapped in after the listing: it is refused below.
            const Descriptor in(
                openat(from, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!in.valid())
                return reportErrno(errno, error);
            // The target folder descriptor is shared, not owned, so the new file and its rename
            // stay in the folder opened above.
            ReplacingFile out(to, name, target);
            bool replaced = false;
            // The first failure ends the whole copy, and the entries copied so far stay in place.
            if (!copyOpenFile(in.get(), out, &replaced, error))
                return false;
            if (replaced && notes)
                notes->replacedLinks << target;
        } else if (S_ISLNK(info.st_mode)) {
            // Source links are listed as skipped and never copied.
            if (notes)
                notes->skipped << source;
        } else {
            // A pipe or a device: nothing a copy can take.
            return reportErrno(ENOTSUP, error);
        }
    }
    return true;
}

} // namespace

QString errorText(const std::error_code &ec)
{
    // Library and system messages are decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(ec.message());
}

QString errorText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

bool isPlainName(const QString &name)
{
    // For example ".hidden" and "a..b" are rejected, while "a.b" passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Both separators are refused on every platform, as are control characters such as tab or
        // newline.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool isFolder(const QString &path)
{
    std::error_code ec;
    // The error_code overload turns a missing or unreachable path into false instead of an
    // exception; a link to a folder counts as a folder.
    return !path.isEmpty() && stdfs::is_directory(toPath(path), ec);
}

bool exists(const QString &path)
{
    std::error_code ec;
    // Links are followed, so a link whose target is gone counts as absent.
    return !path.isEmpty() && stdfs::exists(toPath(path), ec);
}

bool createFolder(const QString &path, QString *error)
{
    std::error_code ec;
    stdfs::create_directories(toPath(path), ec);
    // No error but no folder afterwards becomes not_a_directory, so true means a folder stands at
    // the path.
    if (!ec && !isFolder(path))
        ec = std::make_error_code(std::errc::not_a_directory);
    return report(ec, error);
}

bool copyFile(
    const QString &from, const QString &to, bool overwrite, QString *error, bool *replacedLink)
{
    // Reset first, so the flag is false on every failure path.
    if (replacedLink)
        *replacedLink = false;
    if (!overwrite) {
        // copy_file creates the target exclusively: a link there is an error.
        std::error_code ec;
        stdfs::copy_file(toPath(from), toPath(to), stdfs::copy_options::none, ec);
        return report(ec, error);
    }
    // Only the target side is protected: `from` itself is opened following links.
    const Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        return reportErrno(errno, error);
    // A file is not copied onto itself.
    struct stat in
    {
    }, out {};
    // stat on `to` follows links, so a link at `to` that leads to the source is also refused. A
    // missing `to` fails the stat, and the copy goes ahead.
    if (fstat(source.get(), &in) == 0 && ::stat(QFile::encodeName(to).constData(), &out) == 0
        && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        return reportErrno(EEXIST, error);
    // The one-path constructor opens the folder that contains `to`.
    ReplacingFile target(to);
    return copyOpenFile(source.get(), target, replacedLink, error);
}

bool copyFileWritable(const QString &from, const QString &to, QString *error)
{
    const Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        return reportErrno(errno, error);
    ReplacingFile out(to);
    // With these extra rights a read-only 0444 source gives a 0644 copy.
    return copyOpenFile(
        source.get(), out, nullptr, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Either file being unreadable gives false, even when both are missing.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    // Sizes are compared first so that files of different lengths are never read; equal-sized
    // files are read whole into memory.
    return first.size() == second.size() && first.readAll() == second.readAll();
}

bool copyFolderContents(const QString &from, const QString &to, QString *error, CopyNotes *notes)
{
    // The two named folders are opened following links; the no-follow rule applies only below
    // them.
    const Descriptor source(
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!source.valid())
        return reportErrno(errno, error);
    // The target must exist before it can be opened as a descriptor.
    if (!createFolder(to, error))
        return false;
    const Descriptor target(
        ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.valid())
        return reportErrno(errno, error);
    return copyTree(source.get(), target.get(), from, to, notes, error, 0);
}

bool removeFolderContents(const QString &path, QString *error)
{
    std::error_code ec;
    // A missing or unreadable folder is reported as an error.
    stdfs::directory_iterator it(toPath(path), ec);
    if (ec)
        return report(ec, error);
    for (const auto &entry : it) {
        // remove_all removes a link itself and does not descend through it.
        stdfs::remove_all(entry.path(), ec);
        if (ec)
            return report(ec, error);
    }
    return true;
}

bool removeFolder(const QString &path, QString *error)
{
    std::error_code ec;
    stdfs::remove_all(toPath(path), ec);
    return report(ec, error);
}

bool removeFile(const QString &path, QString *error)
{
    std::error_code ec;
    // remove returns false without an error when nothing was there; this becomes
    // no_such_file_or_directory. An empty folder is removed as well.
    if (!stdfs::remove(toPath(path), ec) && !ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return report(ec, error);
}

bool renamePath(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    // The existence check keeps rename from replacing an entry at `to`.
    if (exists(to))
        ec = std::make_error_code(std::errc::file_exists);
    else
        stdfs::rename(toPath(from), toPath(to), ec);
    return report(ec, error);
}

QStringList subFolders(const QString &path)
{
    // Sorted by name without regard to case, for example "alpha", "Beta", "gamma".
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
}

QStringList filesMatching(const QString &path, const QStringList &nameFilters)
{
    // Filters are wildcard patterns such as "*.ini", matched against regular files only.
    return QDir(path).entryList(nameFilters, QDir::Files,
                                QDir::Name | QDir::IgnoreCase);
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions, QString *error, bool *replacedLink)
{
    ReplacingFile file(path);
    // The first failing step stops the chain and its text is in errorString(); the destructor then
    // removes any half-written new file.
    if (!file.open(permissions) || !file.write(bytes) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (replacedLink)
        *replacedLink = file.replacedLink();
    return true;
}

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(target)
{
    // The path is split at its last "/": "conf.ini" gives folder "." and name "conf.ini", "/a"
    // gives "/" and "a", and "dir/" gives an empty name.
    const qsizetype cut = target.lastIndexOf(QLatin1Char('/'));
    m_name = QFile::encodeName(target.mid(cut + 1));
    const QByteArray folder = cut < 0 ? QByteArray(".")
        : cut == 0                    ? QByteArray("/")
                                      : QFile::encodeName(target.left(cut));
    // m_folder stays -1, so open() fails and returns this error.
    if (m_name.isEmpty() || m_name == "." || m_name == "..") {
        m_error = errorText(EISDIR);
        return;
    }
    m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a descriptor opened here is closed by the destructor.
    m_ownFolder = m_folder >= 0;
    if (m_folder < 0)
        m_error = errorText(errno);
}

// m_ownFolder stays false, so the caller's descriptor is never closed here.
ReplacingFile::ReplacingFile(int folder, const QByteArray &name, const QString &target)
    : m_target(target)
    , m_name(name)
    , m_folder(folder)
{ }

ReplacingFile::~ReplacingFile()
{
    // An object destroyed without a commit() removes its new file and leaves the target untouched.
    cancel();
    if (m_ownFolder)
        ::close(m_folder);
}

QString ReplacingFile::errorString() const
{
    return m_error;
}

bool ReplacingFile::fail(int errnoValue)
{
    // Records the reason, then removes the new file; it always returns false.
    m_error = errorText(errnoValue);
    cancel();
    return false;
}

bool ReplacingFile::open(std::optional<QFileDevice::Permissions> permissions)
{
    // The constructor's error is already in m_error.
    if (m_folder < 0)
        return false;
    // A hidden name that no file of the folder has: made with O_EXCL, so a
    // name someone placed there first is never opened.
    const QByteArray stem = "." + m_name.left(200) + ".vxr";
    // Cutting the name to 200 bytes keeps "." plus the stem, ".vxr" and up to seven base-36 digits
    // of a 32-bit number within 212 bytes.
    const mode_t mode = permissions ? modeOf(*permissions) : 0666;
    int fd = -1;
    // Up to 100 random names are tried; only EEXIST leads to another try, and any other error
    // stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_newName = stem + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        fd = openat(m_folder, m_newName.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
            permissions ? (mode & 0700) : mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int why = errno;
        // The last tried name may belong to someone else's file, so it is forgotten before fail()
        // calls cancel(), which would otherwise unlink it.
        m_newName.clear();
        return fail(why);
    }
    // Given rights hold exactly, whatever the umask; until now only the owner had any.
    if (permissions && fchmod(fd, mode) != 0) {
        const int why = errno;
        ::close(fd);
        return fail(why);
    }
    // AutoCloseHandle hands the descriptor to QFile. If QFile refuses it, it is closed here, and
    // fail() unlinks the new file because m_newName is still set.
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(EBADF);
    }
    return true;
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    // Once one write fails, every later write is refused, and commit() then cancels.
    if (!m_file.isOpen() || m_failed)
        return false;
    // A short write (a file size limit reached) is tried on, so that the
    // next attempt fails with the system's reason.
    while (!bytes.isEmpty()) {
        const qint64 written = m_file.write(bytes.data(), bytes.size());
        // Zero bytes written counts as a failure, so the loop cannot spin forever.
        if (written <= 0) {
            m_failed = true;
            m_error = m_file.errorString();
            return false;
        }
        // A partial write moves the view forward by the bytes taken, and the rest is written on
        // the next pass.
        bytes = bytes.sliced(written);
    }
    return true;
}

bool ReplacingFile::commit()
{
    // Before open(), or after a commit() or cancel() has closed the file, there is nothing to
    // place.
    if (!m_file.isOpen())
        return false;
    if (m_failed) {
        cancel();
        return false;
    }
    // A buffered write that failed (a full disk) shows only when flushed.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        cancel();
        return false;
    }
    // The flush above moved Qt's buffer to the descriptor; fsync then waits until the bytes are on
    // the disk.
    if (m_sync && fsync(m_file.handle()) != 0)
        return fail(errno);
    // Closed before the rename, so nothing writes to the file once it is in place.
    m_file.close();
    struct stat info
    {
    };
    // Checked just before the rename, since afterwards the name holds the new file.
    m_replacedLink = fstatat(m_folder, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode);
    // rename() replaces the link itself, never the place it leads to.
    if (renameat(m_folder, m_newName.constData(), m_folder, m_name.constData()) != 0) {
        const int why = errno;
        m_replacedLink = false;
        // The bytes were complete but the target is unchanged; fail() removes the new file.
        m_failedToReplace = true;
        return fail(why);
    }
    // The new name no longer exists, so cancel() and the destructor must not unlink anything by
    // it.
    m_newName.clear();
    if (m_sync)
        fsync(m_folder);
    return true;
}

void ReplacingFile::cancel()
{
    // Calling this again, or after commit(), does nothing more, because the file is closed and the
    // name is cleared.
    if (m_file.isOpen())
        m_file.close();
    if (!m_newName.isEmpty() && m_folder >= 0)
        unlinkat(m_folder, m_newName.constData(), 0);
    m_newName.clear();
}

} // namespace vexora::fs
