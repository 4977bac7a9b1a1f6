#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexora {

// The user's crontab, through Debian's crontab program found on PATH:
// "crontab -l" reads it and "crontab -" installs a new one. The table is
// handled as bytes; nothing here changes a line.
class CrontabProgram
{
public:
    // The crontab program on PATH; empty when cron is not installed.
    static QString locate();

    // The table; empty when the user has none yet. nullopt, with the reason in
    // *error, when it cannot be read: then it must not be written either.
    std::optional<QByteArray> read(QString *error) const;
    // Installs the table, which replaces the user's whole crontab.
    bool write(const QByteArray &table, QString *error) const;
};

// Whether a cron daemon runs on this machine (a process named cron or crond).
// Tasks wait in the crontab but do not start while none runs.
bool cronDaemonRunning();

} // namespace vexora
