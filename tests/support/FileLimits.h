#pragma once

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora::test {

inline constexpr uid_t kNobody = 65534;

// Makes a sub-folder of a scratch folder read-only while it lives. Root ignores
// file modes, so under root the sub-folder and its files go to "nobody" and
// this thread's file-system user becomes "nobody" too (setfsuid changes the
// calling thread only).
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const test::TempDir &dir, const QString &name)
        : m_folder(QFile::encodeName(dir.file(name)))
        , m_root(geteuid() == 0)
    {
        if (m_root) {
            // The scratch folder must let "nobody" through.
            chmod(QFile::encodeName(dir.path()).constData(), 0711);
            chown(m_folder.constData(), kNobody, kNobody);
            for (const QString &file : QDir(dir.file(name)).entryList(QDir::Files))
                chown(QFile::encodeName(dir.file(name + QLatin1Char('/') + file)).constData(),
                    kNobody, kNobody);
        }
        chmod(m_folder.constData(), 0555);
        if (m_root)
            setfsuid(kNobody);
    }
    ~ReadOnlyFolder()
    {
        if (m_root)
            setfsuid(0);
        chmod(m_folder.constData(), 0755);
    }

private:
    QByteArray m_folder;
    bool m_root;
};

// Lets no file of this process grow beyond `bytes` while it lives, as a full
// disk would: a write past the limit fails with EFBIG instead of a signal.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, m_old.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace vexora::test
