#include "platform/Translator.h"
#include "schedule/TaskEntry.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::schedule;

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

TaskEntry sampleEntry()
{
    TaskEntry entry;
    entry.name = QStringLiteral("Nightly ünïcode task");
    entry.environment = { { QStringLiteral("VEXORA_HOME"), QStringLiteral("/home/ann/it's mine/vexora") } };
    entry.hoursLimit = 72;
    entry.program = QStringLiteral("/opt/my apps/vexora");
    entry.logFile = QStringLiteral("/home/ann/Logs/Nightly ünïcode task.log");
    entry.listFile = QStringLiteral("/home/ann/Data/Tasks/Nightly ünïcode task.list");
    return entry;
}

} // namespace

TEST(TaskEntry, WritesTheScheduleAsCronFieldsAndDateTestsAndReadsItBack)
{
    const struct
    {
        TaskTime time;
        const char *fields;
        const char *until; // the last day the line keeps
    } cases[] = {
        { { at("2026-12-20 02:30"), {}, Once }, "30 2 20 12 *", "2026-12-20" },
        { { at("2026-12-13 23:05"), {}, Daily }, "5 23 * * *", "" },
        { { at("2026-12-14 02:30"), {}, Weekly }, "30 2 * * 1", "" },
        { { at("2026-12-13 00:00"), QDate(2027, 1, 31), Weekly }, "0 0 * * 0", "2027-01-31" },
        { { at("2026-10-31 04:00"), QDate(2027, 6, 30), Monthly }, "0 4 31 * *", "2027-06-30" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields);
        TaskEntry entry = sampleEntry();
        entry.setTime(c.time);
        EXPECT_EQ(entry.fields, c.fields);
        EXPECT_EQ(entry.from, c.time.start.date());
        EXPECT_EQ(entry.until, QDate::fromString(QLatin1String(c.until), Qt::ISODate));

        QString error;
        const std::optional<QByteArray> line = entry.toLine(&error);
        ASSERT_TRUE(line) << error.toStdString();
        const std::optional<TaskEntry> read = TaskEntry::fromLine(*line);
        ASSERT_TRUE(read) << line->toStdString();
        EXPECT_EQ(read->name, entry.name);
        EXPECT_EQ(read->fields, entry.fields);
        EXPECT_EQ(read->from, entry.from);
        EXPECT_EQ(read->until, entry.until);
        EXPECT_EQ(read->environment, entry.environment);
        EXPECT_EQ(read->hoursLimit, 72);
        EXPECT_EQ(read->program, entry.program);
        EXPECT_EQ(read->logFile, entry.logFile);
        EXPECT_EQ(read->listFile, entry.listFile);
        EXPECT_EQ(read->time(), c.time);
    }
}

TEST(TaskEntry, TheLineIsWhatCronAndTheShellRun)
{
    TaskEntry entry = sampleEntry();
    entry.setTime({ at("2026-12-14 02:30"), QDate(2027, 1, 31), Weekly });
    const std::optional<QByteArray> line = entry.toLine(nullptr);
    ASSERT_TRUE(line);
    // "%" is written "\%" for cron; the texts stand in single quotes for the shell.
    EXPECT_EQ(*line,
              "30 2 * * 1 [ \"$(date +\\%Y\\%m\\%d)\" -ge 20261214 ] && [ \"$(date +\\%Y\\%m\\%d)\" -le 20270131 ] && "
              "VEXORA_HOME='/home/ann/it'\\''s mine/vexora' timeout 72h '/opt/my apps/vexora' --headless "
              "--log='/home/ann/Logs/Nightly ünïcode task.log' -i:@'/home/ann/Data/Tasks/Nightly ünïcode task.list' "
              "# vexora-task Nightly ünïcode task");

    entry.hoursLimit = 0;
    entry.environment.clear();
    EXPECT_FALSE(entry.toLine(nullptr)->contains("timeout"));
}

TEST(TaskEntry, TextsThatWouldBreakTheLineAreRefused)
{
    const struct
    {
        const char *what;
        void (*change)(TaskEntry &);
    } cases[] = {
        // cron turns "%" into a line end of the command's input.
        { "percent in a path", [](TaskEntry &e) { e.logFile = QStringLiteral("/home/100%/a.log"); } },
        { "line end in the name", [](TaskEntry &e) { e.name = QStringLiteral("one\n* * * * * rm -rf ~"); } },
        { "control in a variable", [](TaskEntry &e) { e.environment[0].second += QChar(7); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TaskEntry entry = sampleEntry();
        entry.setTime({ at("2026-12-14 02:30"), {}, Daily });
        c.change(entry);
        QString error;
        EXPECT_FALSE(entry.toLine(&error));
        EXPECT_TRUE(error.contains(QLatin1String("cannot be written into a crontab line"))) << error.toStdString();
    }
}

TEST(TaskEntry, OtherLinesAreNotTasks)
{
    const char *lines[] = {
        "",
        "# vexora-task Old",
        "MAILTO=ann@example.org",
        "0 5 * * * /usr/bin/backup --all",
        "@reboot '/usr/bin/vexora' --headless --log='/l' -i:@'/x' # vexora-task T",
        "0 5 * * * echo hi # vexora-task T",
        "0 5 * * * '/usr/bin/vexora' --headless -i:site # vexora-task T",
        "0 5 * * * '/usr/bin/vexora' --headless --log='/l' -i:@'/x' # vexora-task ",
        "0 5 * * * '/usr/bin/vexora' --headless --log='/l -i:@'/x' # vexora-task T",
        "0 5 * * '/usr/bin/vexora' --headless --log='/l' -i:@'/x' # vexora-task T",
    };
    for (const char *line : lines)
        EXPECT_FALSE(TaskEntry::fromLine(line)) << line;
}

TEST(TaskEntry, TimesChangedByHandAreKeptButNotInterpreted)
{
    const char *lines[] = {
        // a step the program never writes
        "*/15 * * * * [ \"$(date +\\%Y\\%m\\%d)\" -ge 20261214 ] && '/usr/bin/vexora' --headless --log='/l' "
        "-i:@'/x' # vexora-task T",
        // a weekday other than the first day's (2026-12-14 is a Monday)
        "30 2 * * 2 [ \"$(date +\\%Y\\%m\\%d)\" -ge 20261214 ] && '/usr/bin/vexora' --headless --log='/l' "
        "-i:@'/x' # vexora-task T",
        // tabs between the fields, and no first day
        "30\t2\t*\t*\t*\t'/usr/bin/vexora' --headless --log='/l' -i:@'/x' # vexora-task T",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        const std::optional<TaskEntry> entry = TaskEntry::fromLine(line);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, "T");
        EXPECT_EQ(entry->program, "/usr/bin/vexora");
        EXPECT_FALSE(entry->time());
        // Written back with its own fields.
        EXPECT_TRUE(entry->toLine(nullptr)->startsWith(entry->fields + ' '));
    }
}

TEST(TaskEntry, NextRunTime)
{
    const QDateTime sunday = at("2026-12-13 10:00");
    const struct
    {
        const char *what;
        TaskTime time;
        QDateTime now;
        const char *next; // empty: never again
    } cases[] = {
        { "daily, later today", { at("2026-12-01 11:00"), {}, Daily }, sunday, "2026-12-13 11:00" },
        { "daily, earlier today", { at("2026-12-01 02:30"), {}, Daily }, sunday, "2026-12-14 02:30" },
        { "daily, exactly now", { at("2026-12-01 10:00"), {}, Daily }, sunday, "2026-12-14 10:00" },
        { "daily, last day today", { at("2026-12-01 11:00"), QDate(2026, 12, 13), Daily }, sunday,
          "2026-12-13 11:00" },
        { "daily, last day over", { at("2026-12-01 09:00"), QDate(2026, 12, 13), Daily }, sunday, "" },
        { "weekly on Mondays", { at("2026-12-07 02:30"), {}, Weekly }, sunday, "2026-12-14 02:30" },
        { "weekly, first day ahead", { at("2027-01-04 02:30"), {}, Weekly }, sunday, "2027-01-04 02:30" },
        { "monthly on the 31st", { at("2026-10-31 04:00"), {}, Monthly }, sunday, "2026-12-31 04:00" },
        { "monthly, skips short months", { at("2026-10-31 04:00"), {}, Monthly }, at("2027-01-31 05:00"),
          "2027-03-31 04:00" },
        { "once, ahead", { at("2026-12-20 02:30"), {}, Once }, sunday, "2026-12-20 02:30" },
        { "once, over", { at("2026-12-13 09:00"), {}, Once }, sunday, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QDateTime> next = nextRunTime(c.time, c.now);
        EXPECT_EQ(next ? next->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(), QLatin1String(c.next));
    }
}

TEST(TaskEntry, ScheduleInWords)
{
    const Translator english;
    EXPECT_EQ(scheduleText({ at("2026-12-20 02:30"), {}, Once }, english), "At 02:30 on 2026-12-20");
    EXPECT_EQ(scheduleText({ at("2026-12-13 23:05"), {}, Daily }, english),
              "At 23:05 every day, starting 2026-12-13");
    EXPECT_EQ(scheduleText({ at("2026-12-14 02:30"), {}, Weekly }, english),
              "At 02:30 every Monday of every week, starting 2026-12-14");
    EXPECT_EQ(scheduleText({ at("2026-10-31 04:00"), QDate(2027, 6, 30), Monthly }, english),
              "At 04:00 on day 31 of every month, starting 2026-10-31, until 2027-06-30");
}
