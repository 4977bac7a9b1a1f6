/*
 * Puts a shell script named crontab in a scratch bin folder, first on PATH until destruction
 * restores the old PATH. The script appends each call's arguments to calls, lists or replaces the
 * table file, and fails listing while a fail file exists; the methods read and write those same
 * files.
 */
#include "support/FakeCrontab.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vexora::test {

namespace {

// Answers as Debian's crontab does: "-l" prints the table or says there is
// none (status 1), "-" installs standard input.
constexpr char kScript[] = R"sh(#!/bin/sh
here=$(dirname "$0")/..
echo "$*" >> "$here/calls"
case "$1" in
-l)
    if [ -f "$here/fail" ]; then cat "$here/fail" >&2; exit 1; fi
    if [ ! -f "$here/table" ]; then echo "no crontab for $(id -un)" >&2; exit 1; fi
    cat "$here/table" ;;
-)
    cat > "$here/table.new" && mv "$here/table.new" "$here/table" ;;
*)
    echo "unexpected call: $*" >&2; exit 2 ;;
esac
)sh";

} // namespace

FakeCrontab::FakeCrontab()
{
    const QString script = m_dir.write(QStringLiteral("bin/crontab"), kScript);
    // The script must be executable to be run when found on PATH.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir.file(QStringLiteral("bin"))) + ':' + m_oldPath);
}

FakeCrontab::~FakeCrontab()
{
    qputenv("PATH", m_oldPath);
}

QByteArray FakeCrontab::table() const
{
    return m_dir.read(QStringLiteral("table"));
}

void FakeCrontab::setTable(const QByteArray &table) const
{
    m_dir.write(QStringLiteral("table"), table);
}

bool FakeCrontab::hasTable() const
{
    return QFile::exists(tableFile());
}

void FakeCrontab::failReading(const QByteArray &message) const
{
    // An empty message deletes the fail file, so "-l" lists the table again.
    if (message.isEmpty())
        QFile::remove(m_dir.file(QStringLiteral("fail")));
    else
        m_dir.write(QStringLiteral("fail"), message + '\n');
}

QByteArray FakeCrontab::calls() const
{
    return m_dir.read(QStringLiteral("calls"));
}

} // namespace vexora::test
