#pragma once

#include "support/TempHome.h"

#include <QByteArray>
#include <QString>

namespace vexora::test {

// A stand-in for the crontab program, first on PATH while the object lives: it
// keeps the table in a scratch file, so that no test reads or changes the
// machine's real crontab, and it notes every call.
class FakeCrontab
{
public:
    FakeCrontab();
    ~FakeCrontab();
    FakeCrontab(const FakeCrontab &) = delete;
    FakeCrontab &operator=(const FakeCrontab &) = delete;

    // The table as installed; empty while the user has none.
    QByteArray table() const;
    void setTable(const QByteArray &table) const;
    bool hasTable() const;
    // From now on "crontab -l" fails with this text (empty: works again).
    void failReading(const QByteArray &message) const;
    // The arguments of every call, one line each.
    QByteArray calls() const;
    QString tableFile() const { return m_dir.file(QStringLiteral("table")); }

private:
    TempDir m_dir;
    QByteArray m_oldPath;
};

} // namespace vexora::test
