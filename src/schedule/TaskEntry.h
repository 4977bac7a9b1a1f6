#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vexora {
class Translator;
}

namespace vexora::schedule {

enum Frequency { Once = 1, Daily = 2, Weekly = 3, Monthly = 4 };

// When a task runs: first at `start` (local time, whole minutes), then daily,
// on the start's weekday every week, or on the start's day of every month,
// up to and including the day `end` (null: no last day).
struct TaskTime
{
    QDateTime start;
    QDate end;
    int frequency = Weekly;

    bool operator==(const TaskTime &) const = default;
};

// The next start of the task after `now`; nullopt when it never starts again.
std::optional<QDateTime> nextRunTime(const TaskTime &time, const QDateTime &now);

// The schedule in words, as the task list shows it: "At 02:30 every Monday of
// every week, starting 2026-12-14".
QString scheduleText(const TaskTime &time, const Translator &translator);

// One of the program's tasks as a line of the user's crontab:
//
//   30 2 * * 1 [ "$(date +\%Y\%m\%d)" -ge 20261214 ] && VEXORA_HOME='...' timeout 72h
//       '/usr/bin/vexora' --headless --log='...' -i:@'...' # vexora-task NAME
//
// The five time fields and the date tests say when it runs; cron itself keeps
// a task from starting before its first day or after its last. The projects of
// the run (with their passwords) are in the list file, which only the user can
// read, never in the line.
struct TaskEntry
{
    QString name;
    QByteArray fields; // the five time fields, one blank between them
    QDate from;        // the date tests; null when absent
    QDate until;
    QList<std::pair<QString, QString>> environment; // set for the program
    int hoursLimit = 0; // the run is ended after this many hours; 0: no limit
    QString program;
    QString logFile;
    QString listFile;

    // The schedule; nullopt when the time fields are not of a form this program
    // writes (a line the user changed by hand).
    std::optional<TaskTime> time() const;
    void setTime(const TaskTime &time);

    // The crontab line (without its line end). nullopt, with the reason in
    // *error, when a text cannot stand in a crontab line.
    std::optional<QByteArray> toLine(QString *error) const;
    // The task of a line this program wrote; nullopt for any other line.
    static std::optional<TaskEntry> fromLine(QByteArrayView line);
};

// A text for /bin/sh as one word: in single quotes, a quote inside as '\''.
QString shellQuoted(const QString &text);

} // namespace vexora::schedule
