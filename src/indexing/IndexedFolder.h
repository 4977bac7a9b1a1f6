#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace vexora {

// How a path below a folder handle is opened without following a link.
enum class NoLinkResolution {
    Kernel, // openat2 with RESOLVE_NO_SYMLINKS where the kernel has it, else Walk
    Walk, // one component at a time, each with O_NOFOLLOW
};

// Opens relative (no leading "/") below dirFd, refusing with ELOOP if any of
// its components is a symbolic link and with EXDEV if it would leave dirFd.
// flags are open(2) flags; O_NOFOLLOW and O_CLOEXEC are added.
int OpenWithoutLinks(
    int dirFd, QByteArrayView relative, int flags, NoLinkResolution how = NoLinkResolution::Kernel);

// A folder being indexed, held open. Its files and sub-folders are opened
// relative to that handle, and a symbolic link on the way is followed only
// when the path it leads to is inside the folder, unless links may lead
// anywhere. The decision is taken on what is opened, not on what a listing
// saw earlier, so a link planted between the two reads nothing outside.
class IndexedFolder
{
public:
    // Opens folder; a link there is followed, and what it leads to is the
    // indexed folder. Null (with errno in *error) when it cannot be opened.
    static std::shared_ptr<const IndexedFolder> open(
        const QByteArray &folder, bool linksAnywhere, int *error);
    ~IndexedFolder();
    IndexedFolder(const IndexedFolder &) = delete;
    IndexedFolder &operator=(const IndexedFolder &) = delete;

    // The folder as the listing names it, with a trailing "/".
    const QByteArray &path() const { return m_path; }

    struct Opened
    {
        int fd = -1; // the caller's to close
        int error = 0; // errno when it could not be opened
        QByteArray outside; // a link out of the folder: the real path it leads to
    };
    // fullPath is path() followed by a path inside the folder; it is opened
    // read-only (O_NONBLOCK, so that a named pipe planted there cannot hold
    // the reader), or as a folder.
    Opened openFile(const QByteArray &fullPath) const;
    Opened openFolder(const QByteArray &fullPath) const;

    // The real path a listed link leads to when that is outside the folder;
    // empty when it leads inside, when links may lead anywhere, or when it
    // cannot be resolved.
    QByteArray linkOutside(const QByteArray &fullPath) const;

private:
    IndexedFolder() = default;
    Opened openBelow(const QByteArray &fullPath, int flags) const;
    bool inside(const QByteArray &realPath) const;

    int m_fd = -1;
    QByteArray m_path;
    QByteArray m_root; // the folder's real path; empty when links may lead anywhere
};

} // namespace vexora
