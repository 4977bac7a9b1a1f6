/*
 * Reads and replaces the user's crontab by running the crontab program in a blocking QProcess,
 * feeding its standard input and collecting its output. read and write both go through run, which
 * turns a missing program, a failed start, a timeout or a failed exit into a message. read treats
 * the "no crontab for" message as an empty table. Whether a cron daemon runs is found by scanning
 * /proc.
 */
#include "platform/Crontab.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace vexora {

namespace {

// The limit applies to starting and to finishing separately, so one call can block the calling
// thread for about twice this.
constexpr int kTimeoutMs = 30000;

bool run(const QStringList &arguments, const QByteArray &input, QByteArray *output, QString *error)
{
    const QString program = CrontabProgram::locate();
    if (program.isEmpty()) {
        *error = QStringLiteral("The program crontab was not found: install the cron package.");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kTimeoutMs)) {
        *error = QStringLiteral("%1: %2").arg(program, process.errorString());
        return false;
    }
    // Closing the write channel gives crontab the end of its input; "crontab -" reads the new
    // table until then, so without it the wait would run to the timeout.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kTimeoutMs)) {
        // Killed and then waited for, so no process outlives the call.
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not answer.").arg(program);
        return false;
    }
    *output = process.readAllStandardOutput();
    const QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A crash or non-zero status fails the call; trimmed standard error is the message when there
    // is any, otherwise the exit status.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = text.isEmpty() ? QStringLiteral("%1 failed with status %2.").arg(program).arg(process.exitCode())
                                : text;
        return false;
    }
    return true;
}

} // namespace

QString CrontabProgram::locate()
{
    return QStandardPaths::findExecutable(QStringLiteral("crontab"));
}

std::optional<QByteArray> CrontabProgram::read(QString *error) const
{
    QByteArray table;
    QString why;
    if (run({ QStringLiteral("-l") }, {}, &table, &why))
        return table;
    // Every cron says so for a user without a table, and ends with status 1.
    if (why.startsWith(QLatin1String("no crontab for ")))
        return QByteArray();
    if (error)
        *error = why;
    return std::nullopt;
}

bool CrontabProgram::write(const QByteArray &table, QString *error) const
{
    QByteArray output;
    QString why;
    // Only success matters; what the install prints is dropped.
    if (run({ QStringLiteral("-") }, table, &output, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

bool cronDaemonRunning()
{
    // Only numeric entries are processes. A comm file that cannot be opened, such as one whose
    // process has ended, is skipped, and its trailing newline is trimmed before comparing.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == "cron" || name == "crond")
            return true;
    }
    return false;
}

} // namespace vexora
