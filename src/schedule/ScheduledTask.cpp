/*
 * Keeps the program's scheduled tasks as lines of the user's crontab, each line naming a list file
 * that holds the task's parameters. TaskScheduler reads the whole table into memory with load,
 * edits it line by line by task name with put and remove, and writes it back with save, which
 * refuses unless the last load succeeded. SaveTask, UpdateTask, LoadTask and DeleteTask each
 * reload the table first, so every operation starts from the crontab as it is now. The free
 * functions build display rows, propose an unused default name and check a name the user typed.
 */
#include "schedule/ScheduledTask.h"

#include "app/VexoraApp.h"
#include "platform/FileSystem.h"
#include "platform/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace vexora::schedule {

namespace {

// Refused in task names because a name becomes part of the log and list file paths; the same
// string is shown to the user when a name is rejected.
constexpr char kForbidden[] = "\\/:*?\"<>|%";

// Stores the message only when a sink was given and always returns false, so callers can return
// its result directly.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString listFile(const TaskEnvironment &environment, const QString &name)
{
    return environment.listFolder + name + QStringLiteral(".list");
}

} // namespace

TaskEnvironment TaskEnvironment::of(const VexoraApp &app)
{
    TaskEnvironment environment;
    // taskNames keeps only entries whose program equals this absolute path, so lines for other
    // programs are not listed.
    environment.program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    environment.variables.append({ QStringLiteral("VEXORA_HOME"), app.folders().userFolder });
    // VEXORA_HOME is always passed on; these two variables are passed only when they are set and
    // not empty.
    for (const char *variable : { "XDG_CONFIG_HOME", "VEXORA_RESOURCES" })
        if (!qEnvironmentVariableIsEmpty(variable))
            environment.variables.append({ QLatin1String(variable), qEnvironmentVariable(variable) });
    environment.listFolder = app.folders().dataFolder + QStringLiteral("Tasks/");
    environment.logFolder = fs::withTrailingSeparator(app.settings().LogsDir);
    return environment;
}

bool TaskScheduler::load(QString *error)
{
    // Reset before reading, so a failed read leaves m_loaded false and a later save refuses to
    // write.
    m_lines.clear();
    m_loaded = false;
    const std::optional<QByteArray> table = CrontabProgram().read(error);
    if (!table)
        return false;
    // Splitting an empty table would give one empty line, so an empty crontab stays at zero lines.
    if (!table->isEmpty()) {
        m_lines = table->split('\n');
        // "a\nb\n" splits into a, b and an empty piece; dropping that piece keeps table() from
        // adding a blank line on every load and save.
        if (table->endsWith('\n'))
            m_lines.removeLast();
    }
    m_loaded = true;
    return true;
}

bool TaskScheduler::save(QString *error)
{
    // A table that could not be read is never written over.
    if (!m_loaded)
        return fail(error, QStringLiteral("The crontab was not read."));
    return CrontabProgram().write(table(), error);
}

QByteArray TaskScheduler::table() const
{
    QByteArray bytes;
    // Every line gets its own newline, so a table read from a file that ended in one is written
    // back byte for byte.
    for (const QByteArray &line : m_lines)
        bytes += line + '\n';
    return bytes;
}

QStringList TaskScheduler::taskNames() const
{
    QStringList names;
    for (const QByteArray &line : m_lines) {
        const std::optional<TaskEntry> entry = TaskEntry::fromLine(line);
        if (entry && entry->program == m_environment.program)
            names.append(entry->name);
    }
    return names;
}

int TaskScheduler::indexOf(const QString &name) const
{
    // Returns the first line with that name, whatever its program. Lines that fromLine cannot
    // parse are skipped.
    for (int i = 0; i < m_lines.size(); ++i) {
        const std::optional<TaskEntry> entry = TaskEntry::fromLine(m_lines[i]);
        if (entry && entry->name == name)
            return i;
    }
    return -1;
}

std::optional<TaskEntry> TaskScheduler::find(const QString &name) const
{
    const int index = indexOf(name);
    return index < 0 ? std::nullopt : TaskEntry::fromLine(m_lines[index]);
}

bool TaskScheduler::put(const TaskEntry &entry, QString *error)
{
    const std::optional<QByteArray> line = entry.toLine(error);
    if (!line)
        return false;
    // Replaces the existing line in place or appends a new one. Nothing reaches the crontab until
    // save.
    const int index = indexOf(entry.name);
    if (index >= 0)
        m_lines[index] = *line;
    else
        m_lines.append(*line);
    return true;
}

bool TaskScheduler::remove(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    m_lines.removeAt(index);
    return true;
}

bool CScheduledTask::SaveTask(const QString &name, bool failIfExists, QString *error)
{
    // Checked before the crontab is read, so an incomplete task touches nothing.
    if (!time.start.isValid() || name.isEmpty() || application.isEmpty())
        return fail(error, QStringLiteral("The task has no start, name or program."));
    if (!m_scheduler.load(error))
        return false;
    const TaskEnvironment &environment = m_scheduler.environment();
    // A task of that name is replaced in its place.
    if (failIfExists && m_scheduler.find(name))
        return fail(error, QStringLiteral("A task named \"%1\" exists.").arg(name));
    TaskEntry entry;
    entry.name = name;
    entry.setTime(time);
    entry.environment = environment.variables;
    entry.hoursLimit = hoursLimit;
    entry.program = application;
    entry.logFile = logFile(environment, name);
    entry.listFile = listFile(environment, name);
    // The line is staged in memory, the list file is written, then the table is saved. A failed
    // list write stops the chain, and the crontab is left unchanged.
    return m_scheduler.put(entry, error) && writeList(entry.listFile, error) && m_scheduler.save(error);
}

bool CScheduledTask::UpdateTask(const QString &name, QString *error)
{
    if (!m_scheduler.load(error))
        return false;
    const std::optional<TaskEntry> entry = m_scheduler.find(name);
    if (!entry)
        return fail(error, QStringLiteral("There is no task named \"%1\".").arg(name));
    // The projects live in the list file: the crontab line stays as it is.
    return writeList(entry->listFile, error);
}

bool CScheduledTask::LoadTask(const QString &name, QString *error)
{
    if (!m_scheduler.load(error))
        return false;
    const std::optional<TaskEntry> entry = m_scheduler.find(name);
    if (!entry)
        return fail(error, QStringLiteral("There is no task named \"%1\".").arg(name));
    QFile list(entry->listFile);
    if (!list.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(entry->listFile, list.errorString()));
    // Trimmed because writeList adds a trailing newline.
    parameters = QString::fromUtf8(list.readAll()).trimmed();
    application = entry->program;
    user = currentUserName();
    hoursLimit = entry->hoursLimit;
    // A schedule that TaskTime cannot express gives no time, and the default TaskTime is used.
    time = entry->time().value_or(TaskTime());
    return true;
}

bool CScheduledTask::DeleteTask(const QString &name, QString *error)
{
    if (!m_scheduler.load(error))
        return false;
    const std::optional<TaskEntry> entry = m_scheduler.find(name);
    if (!entry)
        return fail(error, QStringLiteral("There is no task named \"%1\".").arg(name));
    m_scheduler.remove(name);
    if (!m_scheduler.save(error))
        return false;
    // The log stays for the user to read.
    QFile::remove(entry->listFile);
    return true;
}

QString CScheduledTask::logFile(const TaskEnvironment &environment, const QString &name)
{
    return environment.logFolder + name + QStringLiteral(".log");
}

bool CScheduledTask::writeList(const QString &path, QString *error) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Create directory '%1' failure!").arg(folder));
    // The passwords of the projects are in it: only the user may read it.
    return fs::writeFileAtomically(path, parameters.toUtf8() + '\n',
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner, error);
}

QList<TaskRow> taskRows(const TaskScheduler &scheduler, const Translator &translator, const QDateTime &now)
{
    QList<TaskRow> rows;
    for (const QString &name : scheduler.taskNames()) {
        const std::optional<TaskEntry> entry = scheduler.find(name);
        TaskRow row;
        row.name = name;
        if (const std::optional<TaskTime> time = entry->time()) {
            row.schedule = scheduleText(*time, translator);
            // nextRun stays empty when nextRunTime finds no later run.
            if (const std::optional<QDateTime> next = nextRunTime(*time, now))
                row.nextRun = next->toString(QStringLiteral("HH:mm:ss yyyy-MM-dd"));
        } else {
            // Times the user wrote into the crontab: shown as cron reads them.
            row.schedule = QString::fromUtf8(entry->fields);
        }
        rows.append(row);
    }
    return rows;
}

QString defaultTaskName(const QString &title, const QStringList &names)
{
    // Counts up from 1 and returns the first free name: with "Backup Task1" taken and title
    // "Backup", the result is "Backup Task2".
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("%1 Task%2").arg(title).arg(number);
        if (!names.contains(name))
            return name;
    }
}

QString taskNameProblem(const QString &name, const Translator &translator)
{
    if (name.trimmed().isEmpty())
        return translator.Translate("Please input the task name.");
    bool forbidden = false;
    for (const QChar c : name)
        forbidden = forbidden || c.unicode() < 0x20 || c.unicode() == 0x7f || QLatin1String(kForbidden).contains(c);
    // Also rejects "." and "..", leading or trailing whitespace and names longer than 200 UTF-8
    // bytes. An empty result means the name is acceptable.
    if (forbidden || name == QLatin1String(".") || name == QLatin1String("..") || name.trimmed() != name
        || name.toUtf8().size() > 200)
        return translator.Translate("A task name cannot begin or end with a blank, nor contain any of "
                                    "these characters:")
            + QStringLiteral(" ") + QLatin1String(kForbidden);
    return {};
}

QString currentUserName()
{
    // Looks the name up in the password database by user id, and falls back to the USER variable
    // when there is no entry.
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace vexora::schedule
