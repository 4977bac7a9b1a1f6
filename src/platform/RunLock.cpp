/*
 * Holds an flock on an open descriptor: acquire opens the file and tries a non-blocking exclusive
 * lock, and release closes the descriptor, which drops the lock.
 */
#include "platform/RunLock.h"

#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexora {

RunLock::Result RunLock::acquire(const QString &path, QString *error)
{
    // An earlier lock is dropped first, since a second descriptor of this same process would
    // otherwise find the file Busy.
    release();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = fs::errorText(errno);
        return Result::Failed;
    }
    int status;
    do
        status = ::flock(fd, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        // errno is saved before close, which may change it.
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return Result::Busy;
        if (error)
            *error = fs::errorText(reason);
        return Result::Failed;
    }
    m_fd = fd;
    m_path = path;
    return Result::Acquired;
}

void RunLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // drops the lock
    m_fd = -1;
    m_path.clear();
}

} // namespace vexora
