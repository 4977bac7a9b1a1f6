#include "indexing/IndexedFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vexora {

namespace {

// Set once openat2 turned out to be missing: a kernel before 5.6, or a
// sandbox that refuses the system calls it does not know.
std::atomic<bool> g_withoutOpenat2 { false };

// A folder opened with O_NOFOLLOW fails with ENOTDIR on a link, as it does on
// a file; a link is told as ELOOP, as for everything else.
int linkOrNotFolder(int dirFd, const char *name)
{
    struct stat info;
    return ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)
        ? ELOOP
        : ENOTDIR;
}

int openComponent(int dirFd, const QByteArray &name, int flags)
{
    if (name == "..") {
        errno = EXDEV;
        return -1;
    }
    const int fd = ::openat(dirFd, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOTDIR)
        errno = linkOrNotFolder(dirFd, name.constData());
    return fd;
}

int walkWithoutLinks(int dirFd, QByteArrayView relative, int flags)
{
    int current = dirFd;
    const auto leave = [&](int result) {
        const int saved = errno;
        if (current != dirFd)
            ::close(current);
        errno = saved;
        return result;
    };
    qsizetype start = 0;
    for (qsizetype slash = relative.indexOf('/'); slash >= 0;
         slash = relative.indexOf('/', start)) {
        const QByteArray name = relative.sliced(start, slash - start).toByteArray();
        start = slash + 1;
        if (name.isEmpty() || name == ".")
            continue;
        // O_PATH: a folder that may be passed through but not listed is passed.
        const int next = openComponent(current, name, O_PATH | O_DIRECTORY);
        if (next < 0)
            return leave(-1);
        leave(0);
        current = next;
    }
    const QByteArray last = relative.sliced(start).toByteArray();
    return leave(openComponent(current, last.isEmpty() ? QByteArray(".") : last, flags));
}

QByteArray realPath(const QByteArray &path, int *error)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        *error = errno;
        return {};
    }
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

int OpenWithoutLinks(int dirFd, QByteArrayView relative, int flags, NoLinkResolution how)
{
    if (how == NoLinkResolution::Kernel && !g_withoutOpenat2.load(std::memory_order_relaxed)) {
        // The kernel refuses every link on the way and any way out of dirFd
        // in one call.
        open_how request {};
        request.flags = quint64(flags | O_CLOEXEC);
        request.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
        const QByteArray path = relative.isEmpty() ? QByteArray(".") : relative.toByteArray();
        const long fd = ::syscall(SYS_openat2, dirFd, path.constData(), &request, sizeof request);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return int(fd);
        g_withoutOpenat2.store(true, std::memory_order_relaxed);
    }
    return walkWithoutLinks(dirFd, relative, flags);
}

std::shared_ptr<const IndexedFolder> IndexedFolder::open(
    const QByteArray &folder, bool linksAnywhere, int *error)
{
    std::shared_ptr<IndexedFolder> opened(new IndexedFolder);
    opened->m_path = folder.endsWith('/') ? folder : folder + '/';
    opened->m_fd = ::open(opened->m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened->m_fd < 0) {
        *error = errno;
        return nullptr;
    }
    if (!linksAnywhere) {
        opened->m_root = realPath(opened->m_path, error);
        if (opened->m_root.isEmpty())
            return nullptr;
    }
    return opened;
}

IndexedFolder::~IndexedFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool IndexedFolder::inside(const QByteArray &realPath) const
{
    return m_root == "/" || realPath == m_root
        || (realPath.startsWith(m_root) && realPath.at(m_root.size()) == '/');
}

QByteArray IndexedFolder::linkOutside(const QByteArray &fullPath) const
{
    if (m_root.isEmpty())
        return {};
    int error = 0;
    const QByteArray target = realPath(fullPath, &error);
    return target.isEmpty() || inside(target) ? QByteArray() : target;
}

IndexedFolder::Opened IndexedFolder::openFile(const QByteArray &fullPath) const
{
    return openBelow(fullPath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

IndexedFolder::Opened IndexedFolder::openFolder(const QByteArray &fullPath) const
{
    return openBelow(fullPath, O_RDONLY | O_DIRECTORY);
}

IndexedFolder::Opened IndexedFolder::openBelow(const QByteArray &fullPath, int flags) const
{
    Opened opened;
    if (!fullPath.startsWith(m_path) && fullPath + '/' != m_path) {
        opened.error = EINVAL;
        return opened;
    }
    QByteArray relative = fullPath.mid(m_path.size());
    while (relative.endsWith('/'))
        relative.chop(1);
    if (m_root.isEmpty()) {
        opened.fd
            = ::openat(m_fd, relative.isEmpty() ? "." : relative.constData(), flags | O_CLOEXEC);
        opened.error = opened.fd < 0 ? errno : 0;
        return opened;
    }
    opened.fd = OpenWithoutLinks(m_fd, relative, flags);
    if (opened.fd >= 0 || errno != ELOOP) {
        opened.error = opened.fd < 0 ? errno : 0;
        return opened;
    }
    // A link on the way. It is followed when it leads inside, by opening the
    // path it leads to, again without links: a link changed in between is
    // refused rather than followed.
    const QByteArray target = realPath(fullPath, &opened.error);
    if (target.isEmpty())
        return opened;
    if (!inside(target)) {
        opened.outside = target;
        return opened;
    }
    const QByteArray inner = target.size() > m_root.size()
        ? target.mid(m_root == "/" ? 1 : m_root.size() + 1)
        : QByteArray();
    opened.fd = OpenWithoutLinks(m_fd, inner, flags);
    opened.error = opened.fd < 0 ? errno : 0;
    return opened;
}

} // namespace vexora
