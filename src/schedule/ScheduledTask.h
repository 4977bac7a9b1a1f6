#pragma once

#include "platform/Crontab.h"
#include "schedule/TaskEntry.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexora {
class Translator;
class VexoraApp;
}

namespace vexora::schedule {

// What the line of a task needs of this installation.
struct TaskEnvironment
{
    QString program; // this program, by its absolute path
    QList<std::pair<QString, QString>> variables; // the user folder and friends, for the run
    QString listFolder; // where the project lists of the tasks are kept; ends in "/"
    QString logFolder;  // where the runs log; ends in "/"

    // The running program's: its path, its user folder (VEXORA_HOME), the
    // profile folder and resources when they were set, the Data/Tasks and Logs
    // folders.
    static TaskEnvironment of(const VexoraApp &app);
};

// The user's crontab as the scheduling sees it: the program's tasks among
// lines it keeps byte for byte. Nothing is written before save().
class TaskScheduler
{
public:
    explicit TaskScheduler(TaskEnvironment environment) : m_environment(std::move(environment)) {}

    const TaskEnvironment &environment() const { return m_environment; }

    // Reads the crontab; false, with the reason in *error, when it cannot be
    // read (then the table is empty and save() refuses to write it).
    bool load(QString *error);
    bool loaded() const { return m_loaded; }
    // Installs the table as it now stands.
    bool save(QString *error);

    // The tasks that run this program, in the order of the crontab.
    QStringList taskNames() const;
    // A task of any of the program's installations, by name.
    std::optional<TaskEntry> find(const QString &name) const;
    // Replaces the task of that name in its place, or adds it at the end.
    bool put(const TaskEntry &entry, QString *error);
    bool remove(const QString &name);

    QByteArray table() const;

private:
    int indexOf(const QString &name) const;

    TaskEnvironment m_environment;
    QByteArrayList m_lines;
    bool m_loaded = false;
};

// One task's description, read from and written to the scheduler.
class CScheduledTask
{
public:
    explicit CScheduledTask(TaskScheduler &scheduler) : m_scheduler(scheduler) {}

    TaskTime time;
    QString application; // this program, by its full path
    QString parameters;  // the "-i:" option
    QString user;        // the account the task runs under: the crontab's owner
    int hoursLimit = 72; // the run is ended after this many hours; 0: no limit

    // Adds the task. Fails without a start, a name or an application, and when a
    // task of that name exists and failIfExists is set; otherwise such a task is
    // replaced.
    bool SaveTask(const QString &name, bool failIfExists, QString *error);
    // Changes the projects of an existing task; its schedule and settings stay
    // as they are.
    bool UpdateTask(const QString &name, QString *error);
    // Reads the projects, the account, the schedule and the time limit.
    bool LoadTask(const QString &name, QString *error);
    bool DeleteTask(const QString &name, QString *error);

    // Where the task's runs log.
    static QString logFile(const TaskEnvironment &environment, const QString &name);

private:
    bool writeList(const QString &path, QString *error) const;

    TaskScheduler &m_scheduler;
};

// A row of the task list: the name, the schedule in words, the next start
// formatted "%H:%M:%S %Y-%m-%d" (empty when it never starts again).
struct TaskRow
{
    QString name;
    QString schedule;
    QString nextRun;
};
QList<TaskRow> taskRows(const TaskScheduler &scheduler, const Translator &translator, const QDateTime &now);

// "<title> Task<n>" with the smallest n from 1 up that no listed task bears.
QString defaultTaskName(const QString &title, const QStringList &names);
// Why a task name cannot be used, or an empty text. A name becomes a file name
// and part of a crontab line.
QString taskNameProblem(const QString &name, const Translator &translator);

// The login name of the user running the program.
QString currentUserName();

} // namespace vexora::schedule
