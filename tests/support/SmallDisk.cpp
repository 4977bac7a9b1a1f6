#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace vexora::test {

SmallDisk::SmallDisk(qint64 bytes)
    : m_path(m_dir.path())
{
    mount(bytes);
}

SmallDisk::SmallDisk(qint64 bytes, const QString &mountPoint)
    : m_path(mountPoint)
{
    // The folder's files wait in the scratch folder while the disk goes on.
    const QStringList names = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::copy(mountPoint + u'/' + name, m_dir.file(name));
    mount(bytes);
    for (const QString &name : names)
        QFile::copy(m_dir.file(name), mountPoint + u'/' + name);
}

void SmallDisk::mount(qint64 bytes)
{
    if (::geteuid() != 0) {
        m_why = "a small file system for a full disk needs root to mount (CI runs as root)";
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            options.constData())
        != 0) {
        m_why = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

} // namespace vexora::test
