#pragma once

#include "support/TempHome.h"

#include <QString>

#include <string>

namespace vexora::test {

// A small file system of its own (tmpfs) for tests of a full disk: mounted on
// a scratch folder when the test runs as root and may mount, unmounted at the
// end. Where it cannot be made, usable() is false and whyNot() says why, for
// the test's skip.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    // Mounted on an existing folder instead, whose files are copied onto the
    // small disk first (and are hidden under it until it is unmounted).
    SmallDisk(qint64 bytes, const QString &mountPoint);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool usable() const { return m_mounted; }
    const std::string &whyNot() const { return m_why; }
    // The mounted folder, without a trailing "/".
    QString path() const { return m_path; }
    QString file(const QString &name) const { return m_path + u'/' + name; }

private:
    void mount(qint64 bytes);

    TempDir m_dir;
    QString m_path;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace vexora::test
