/*
 * Checks scheduled tasks that live as lines in the user's crontab, each tagged with a trailing
 * task-name comment. Each task's project list is kept in a private list file that the line refers
 * to with -i:@. The tests go through a fake crontab and cover several cases: saving, loading,
 * updating and deleting through CScheduledTask and TaskScheduler, keeping the user's own lines
 * byte for byte, refusing to write a table that could not be read, and choosing and checking task
 * names. The last test feeds generated lines to the system's crontab to check their syntax.
 */
#include "app/CommandLine.h"
#include "platform/Translator.h"
#include "schedule/ScheduledTask.h"
#include "support/FakeCrontab.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::schedule;
using namespace vexora::test;

namespace {

// The program path each task runs; the task of another installation, in the table below, uses a
// different path and so is not one of these tasks.
constexpr char kProgram[] = "/opt/vexora/bin/vexora";

// The user's own lines, and a task of another installation of the program.
constexpr char kUserTable[] = "# m h dom mon dow command\n"
                              "MAILTO=ann@example.org\n"
                              "0 5 * * * /usr/bin/backup --all > /dev/null 2>&1\n"
                              "15 1 * * 1-5 echo windows line\r\n"
                              "0 6 * * * echo '# vexora-task Not mine'\n"
                              "0 3 * * * [ \"$(date +\\%Y\\%m\\%d)\" -ge 20260101 ] && '/usr/bin/vexora' --headless "
                              "--log='/l' -i:@'/x' # vexora-task Other install\n";

class Scheduling : public ::testing::Test
{
protected:
    // The scheduler is built from environment(), which uses dir; this works because crontab and
    // dir are declared before scheduler and so are constructed first.
    Scheduling() : scheduler(environment()) {}

    TaskEnvironment environment() const
    {
        TaskEnvironment e;
        e.program = QLatin1String(kProgram);
        e.variables = { { QStringLiteral("VEXORA_HOME"), dir.file(QStringLiteral("user")) } };
        e.listFolder = dir.file(QStringLiteral("user/Data/Tasks/"));
        e.logFolder = dir.file(QStringLiteral("user/Logs/"));
        return e;
    }

    // Every task starts on the same Monday at 02:30, so the schedule texts below are fixed.
    CScheduledTask newTask(const AutoRunList &projects, int frequency = Weekly)
    {
        CScheduledTask task(scheduler);
        task.application = QLatin1String(kProgram);
        task.parameters = formatAutoRunOption(projects);
        task.time.start = QDateTime(QDate(2026, 12, 14), QTime(2, 30));
        task.time.frequency = frequency;
        return task;
    }

    FakeCrontab crontab;
    TempDir dir;
    TaskScheduler scheduler;
    Translator english;
};

} // namespace

TEST_F(Scheduling, TheUsersLinesAreKeptByteForByteAndOnlyThisProgramsTasksListed)
{
    crontab.setTable(kUserTable);
    QString error;
    CScheduledTask task = newTask({ { QStringLiteral("site"), {} } });
    ASSERT_TRUE(task.SaveTask(QStringLiteral("Vexora Professional Task1"), true, &error)) << error.toStdString();
    ASSERT_TRUE(newTask({}, Daily).SaveTask(QStringLiteral("Second"), true, &error)) << error.toStdString();

    const QByteArray table = crontab.table();
    EXPECT_TRUE(table.startsWith(kUserTable)) << table.toStdString();
    // Saving two tasks adds exactly two lines, after all of the user's lines.
    EXPECT_EQ(table.count('\n'), QByteArray(kUserTable).count('\n') + 2);
    ASSERT_TRUE(scheduler.load(&error));
    // The quoted echo line holds the tag only inside its command, and the other installation runs
    // another program; neither is listed.
    EXPECT_EQ(scheduler.taskNames(), QStringList({ "Vexora Professional Task1", "Second" }));

    // "Now" lies before the start, so the next run is the start itself.
    const QList<TaskRow> rows = taskRows(scheduler, english, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "Vexora Professional Task1");
    EXPECT_EQ(rows[0].schedule, "At 02:30 every Monday of every week, starting 2026-12-14");
    EXPECT_EQ(rows[0].nextRun, "02:30:00 2026-12-14");
    EXPECT_EQ(rows[1].schedule, "At 02:30 every day, starting 2026-12-14");

    // A task without projects runs the option alone.
    EXPECT_EQ(readFile(environment().listFolder + QStringLiteral("Second.list")), "-i:\n");

    ASSERT_TRUE(task.DeleteTask(QStringLiteral("Vexora Professional Task1"), &error));
    ASSERT_TRUE(task.DeleteTask(QStringLiteral("Second"), &error));
    // Deleting both tasks brings the table back to exactly the user's lines, CRLF line included.
    EXPECT_EQ(crontab.table(), kUserTable);
    // The list file of a deleted task is removed as well.
    EXPECT_FALSE(QFileInfo::exists(environment().listFolder + QStringLiteral("Second.list")));
}

TEST_F(Scheduling, PasswordsStayInAListFileOnlyTheUserReads)
{
    // Names that need the quotes of the option, and passwords.
    const AutoRunList projects = { { QStringLiteral("shop"), QStringLiteral("s3cret pass") },
                                   { QStringLiteral("my site, new"), {} },
                                   { QStringLiteral("blog"), QStringLiteral("pw:with:colons") } };
    QString error;
    CScheduledTask task = newTask(projects);
    ASSERT_TRUE(task.SaveTask(QStringLiteral("Shop"), true, &error)) << error.toStdString();

    const QByteArray table = crontab.table();
    // No password reaches the crontab, which other tools may show; passwords go only into the list
    // file.
    EXPECT_FALSE(table.contains("s3cret")) << table.toStdString();
    EXPECT_FALSE(table.contains("colons"));
    const QString list = environment().listFolder + QStringLiteral("Shop.list");
    // The line refers to the list file as -i:@ with the path in single quotes.
    EXPECT_TRUE(table.contains("-i:@'" + list.toUtf8() + "'"));
    const auto anyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Only the owner may read or write the list file: no group or other bits.
    EXPECT_EQ(QFileInfo(list).permissions() & anyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(list), "-i:\"shop:s3cret pass\",\"my site, new\",\"blog:pw:with:colons\"\n");

    CScheduledTask loaded(scheduler);
    ASSERT_TRUE(loaded.LoadTask(QStringLiteral("Shop"), &error)) << error.toStdString();
    EXPECT_EQ(loaded.parameters, task.parameters);
    // A loaded task reports the current user as its user.
    EXPECT_EQ(loaded.user, currentUserName());
    EXPECT_EQ(loaded.time, task.time);
    // Read back by the rules of the command line: the comma inside a name splits it.
    const std::optional<QString> value = resolveAutoRunValue(QLatin1Char('@') + list, nullptr);
    ASSERT_TRUE(value);
    const AutoRunList read = parseAutoRunList(*value);
    // "my site, new" is split at its comma into two entries, so three projects read back as four,
    // and the third project moves to index 3.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], projects[0]);
    EXPECT_EQ(read[1].name, "my site");
    EXPECT_EQ(read[3], projects[2]);
}

TEST_F(Scheduling, EditingChangesTheProjectsButNotTheLine)
{
    // A task whose times the user changed by hand keeps them too.
    crontab.setTable(QByteArray("*/15 * * * * '") + kProgram
                     + "' --headless --log='/logs/Hand.log' -i:@'" + dir.file("Hand.list").toUtf8()
                     + "' # vexora-task Hand\n");
    QString error;
    ASSERT_TRUE(newTask({ { QStringLiteral("a"), {} } }, Monthly).SaveTask(QStringLiteral("Monthly"), true, &error));
    const QByteArray before = crontab.table();

    for (const char *name : { "Monthly", "Hand" }) {
        SCOPED_TRACE(name);
        CScheduledTask task(scheduler);
        task.parameters = formatAutoRunOption({ { QStringLiteral("b"), QStringLiteral("pw") } });
        // UpdateTask rewrites only the list file, so the table stays the same for both tasks.
        ASSERT_TRUE(task.UpdateTask(QLatin1String(name), &error)) << error.toStdString();
        CScheduledTask loaded(scheduler);
        ASSERT_TRUE(loaded.LoadTask(QLatin1String(name), &error)) << error.toStdString();
        EXPECT_EQ(loaded.parameters, "-i:\"b:pw\"");
    }
    EXPECT_EQ(crontab.table(), before);
    // Updating a name that has no task fails.
    EXPECT_FALSE(CScheduledTask(scheduler).UpdateTask(QStringLiteral("Absent"), &error));
}

TEST_F(Scheduling, ATaskOfTheSameNameIsReplacedInItsPlaceOrRefused)
{
    QString error;
    ASSERT_TRUE(newTask({}, Daily).SaveTask(QStringLiteral("A"), true, &error));
    ASSERT_TRUE(newTask({}, Daily).SaveTask(QStringLiteral("B"), true, &error));
    const QByteArray before = crontab.table();
    // With the second argument true, an existing name is refused and the table is left unchanged.
    EXPECT_FALSE(newTask({}, Once).SaveTask(QStringLiteral("A"), true, &error));
    EXPECT_EQ(crontab.table(), before);

    // With false, A is replaced where it stood: the order stays A, B and the new frequency is
    // Once.
    ASSERT_TRUE(newTask({}, Once).SaveTask(QStringLiteral("A"), false, &error));
    ASSERT_TRUE(scheduler.load(&error));
    EXPECT_EQ(scheduler.taskNames(), QStringList({ "A", "B" }));
    EXPECT_EQ(scheduler.find(QStringLiteral("A"))->time()->frequency, Once);
}

TEST_F(Scheduling, ACrontabThatCannotBeReadIsNeverWritten)
{
    crontab.setTable(kUserTable);
    // Reading the table fails with this message, which SaveTask passes on as the error.
    crontab.failReading("crontab: your UID isn't in the passwd file.");
    QString error;
    EXPECT_FALSE(newTask({}).SaveTask(QStringLiteral("A"), false, &error));
    EXPECT_EQ(error, "crontab: your UID isn't in the passwd file.");
    EXPECT_FALSE(CScheduledTask(scheduler).DeleteTask(QStringLiteral("Other install"), &error));
    // No call installed a table from standard input, so the unread table was never overwritten.
    EXPECT_FALSE(crontab.calls().contains("-\n")) << crontab.calls().toStdString();
    EXPECT_EQ(crontab.table(), kUserTable);

    // Without a table at all, the first task makes one.
    crontab.failReading({});
    // failReading with an empty message ends the failure. With the table file gone, there is no
    // table at all, and saving creates one that holds just the new task.
    QFile::remove(crontab.tableFile());
    ASSERT_TRUE(newTask({}).SaveTask(QStringLiteral("A"), false, &error)) << error.toStdString();
    EXPECT_TRUE(crontab.table().endsWith("# vexora-task A\n"));
}

TEST_F(Scheduling, SavingNeedsAStartANameAndAProgram)
{
    QString error;
    CScheduledTask noStart = newTask({});
    noStart.time.start = {};
    EXPECT_FALSE(noStart.SaveTask(QStringLiteral("A"), false, &error));
    EXPECT_FALSE(newTask({}).SaveTask(QString(), false, &error));
    CScheduledTask noProgram = newTask({});
    noProgram.application.clear();
    EXPECT_FALSE(noProgram.SaveTask(QStringLiteral("A"), false, &error));
    // Each of the three refused saves fails before any table is written.
    EXPECT_FALSE(crontab.hasTable());
}

// The name is the title plus " Task" plus the smallest number not yet taken; a gap at 1 is filled
// first.
TEST(TaskNames, TheDefaultNameTakesTheSmallestFreeNumber)
{
    const QString title = QStringLiteral("Vexora Professional");
    const struct
    {
        QStringList names;
        const char *expected;
    } cases[] = {
        { {}, "Vexora Professional Task1" },
        { { "Vexora Professional Task1", "Vexora Professional Task2" }, "Vexora Professional Task3" },
        { { "Vexora Professional Task2" }, "Vexora Professional Task1" },
        // Compared exactly.
        { { "vexora professional task1", "Vexora Professional Task1 " }, "Vexora Professional Task1" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultTaskName(title, c.names), c.expected) << c.names.join('|').toStdString();
}

TEST(TaskNames, NamesThatCannotBeFileNamesOrCrontabTextAreRefused)
{
    const Translator english;
    for (const char *good : { "Nightly", "Vexora Professional Task1", "Ünïcode – ok", "a.b" })
        EXPECT_TRUE(taskNameProblem(QString::fromUtf8(good), english).isEmpty()) << good;
    // Empty or blank names, path separators, percent signs, colons, question marks, leading or
    // trailing spaces, ".." and line breaks are all refused.
    for (const char *bad : { "", "  ", "a/b", "a\\b", "100%", "a:b", "what?", " lead", "trail ", "..", "two\nlines" })
        EXPECT_FALSE(taskNameProblem(QString::fromUtf8(bad), english).isEmpty()) << bad;
}

TEST(RealCrontab, AcceptsTheTableTheTasksWrite)
{
    // Debian's crontab checks the text without installing it for anyone.
    const QString crontab = QStandardPaths::findExecutable(QStringLiteral("crontab"));
    // The test fails rather than skips when crontab is not installed.
    ASSERT_FALSE(crontab.isEmpty()) << "the cron package is not installed (scripts/setup.sh installs it)";

    QByteArray table = kUserTable;
    const struct
    {
        QDateTime start;
        QDate end;
        int frequency;
    } times[] = {
        { QDateTime(QDate(2026, 12, 20), QTime(0, 0)), {}, Once },
        { QDateTime(QDate(2026, 12, 13), QTime(23, 59)), {}, Daily },
        { QDateTime(QDate(2026, 12, 13), QTime(2, 30)), QDate(2027, 1, 31), Weekly },
        { QDateTime(QDate(2026, 10, 31), QTime(4, 0)), QDate(2027, 6, 30), Monthly },
    };
    for (const auto &t : times) {
        TaskEntry entry;
        // Single and double quotes, # and non-ASCII letters in the name test how the name is
        // quoted into the trailing comment.
        entry.name = QStringLiteral("Task ünï 'quoted' \"twice\" #%1").arg(t.frequency);
        entry.setTime({ t.start, t.end, t.frequency });
        // The apostrophe in these paths tests the shell quoting of the variable, log file and list
        // file.
        entry.environment = { { QStringLiteral("VEXORA_HOME"), QStringLiteral("/home/it's me/v") } };
        entry.hoursLimit = 72;
        entry.program = QStringLiteral("/opt/my apps/vexora");
        entry.logFile = QStringLiteral("/home/it's me/v/Logs/a.log");
        entry.listFile = QStringLiteral("/home/it's me/v/Data/Tasks/a.list");
        // toLine returns an optional line; the dereference assumes each of these entries can be
        // written.
        table += *entry.toLine(nullptr) + '\n';
    }
    TempDir dir;
    const QString file = dir.write(QStringLiteral("table"), table);
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    // crontab -n checks the table file without installing it, as the comment above says; exit code
    // 0 and its message mean every line was accepted.
    check.start(crontab, { QStringLiteral("-n"), file });
    ASSERT_TRUE(check.waitForFinished(30000));
    const QByteArray said = check.readAll();
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("successfully checked")) << said.toStdString();
}
