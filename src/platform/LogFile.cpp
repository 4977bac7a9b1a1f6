/*
 * Redirects the process's standard output and error to the end of a log file shared by many runs,
 * first cutting an oversized file down to its tail through shorten.
 */
#include "platform/LogFile.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace vexora {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool shorten(const QString &path, qint64 keep, QString *error)
{
    QFile file(path);
    // Seeking to size minus keep and reading to the end gives the last keep bytes: a 1000-byte
    // file with keep 300 yields bytes 700 to 999.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(file.size() - keep)) {
        *error = file.errorString();
        return false;
    }
    QByteArray tail = file.readAll();
    // The first, probably partial, line is dropped; a tail with no line feed leaves only the
    // notice.
    const qsizetype lineStart = tail.indexOf('\n');
    tail = "(earlier runs were removed from this log)\n" + (lineStart < 0 ? QByteArray() : tail.mid(lineStart + 1));
    return fs::writeFileAtomically(path, tail, kOwnerOnly, error);
}

} // namespace

bool appendOutputToLog(const QString &path, qint64 limit, qint64 keep, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("Create directory '%1' failure!").arg(info.absolutePath());
        return false;
    }
    if (info.exists() && info.size() > limit && !shorten(path, keep, error))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = fs::errorText(errno);
        return false;
    }
    // Flushing first sends output still buffered in stdio to the old destinations rather than into
    // the log.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    return true;
}

} // namespace vexora
