#include "app/CommandLine.h"
#include "platform/Protect.h"
#include "schedule/ScheduledTask.h"
#include "support/FakeCrontab.h"
#include "support/FtpTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::schedule;
using namespace vexora::test;

namespace {

// A task saved by the program, then its crontab line run the way cron runs it:
// the command after the five fields, with "\%" turned into "%", through
// /bin/sh in cron's small environment (no display, a short PATH, HOME set).
class ScheduledRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
        home.write(QStringLiteral("site/cakes/lemon.htm"), "<title>Lemon cake</title>lemon drizzle");
        const QByteArray site = home.file(QStringLiteral("site")).toUtf8();
        QDir().mkpath(home.file(QStringLiteral("out")));
        // A protected project that uploads, and one whose name needs the quotes of the option.
        ASSERT_TRUE(server.started());
        home.write(QStringLiteral("user/Projects/shop/Options.ini"),
                   "[Files]\nOneFolderUrl=" + site + "\n[Customize]\nProjectID=s3cret pass\n[Output]\nOutputPath="
                       + home.file(QStringLiteral("out")).toUtf8()
                       + "/\n[Output Advanced]\nUploadFTPHost=127.0.0.1\nUploadFTPPort=" + QByteArray::number(server.port())
                       + "\nUploadFTPUsePASV=1\nUploadFTPUserName=site\nUploadFTPPassword="
                       + protectText("s3cret pass", kDefaultPassphrase) + "\nUploadServerFolder=/\nUploadAutoUpload=1\n");
        home.write(QStringLiteral("user/Projects/it's, mine/Options.ini"),
                   "[Files]\nOneFolderUrl=" + site + "\n[Index Advanced]\nAutoBuildSearch=0\n");
    }

    TaskEnvironment environment() const
    {
        TaskEnvironment e;
        e.program = QStringLiteral(VEXORA_TEST_BINARY);
        e.variables = { { QStringLiteral("VEXORA_HOME"), home.file(QStringLiteral("user")) },
                        { QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")) },
                        { QStringLiteral("VEXORA_RESOURCES"), QStringLiteral(VEXORA_TEST_RESOURCES) } };
        e.listFolder = home.file(QStringLiteral("user/Data/Tasks/"));
        e.logFolder = home.file(QStringLiteral("user/Logs/"));
        return e;
    }

    // The command of the task's line, as cron hands it to the shell.
    QString command(const QString &name) const
    {
        for (const QByteArray &line : crontab.table().split('\n')) {
            if (!line.endsWith("# vexora-task " + name.toUtf8()))
                continue;
            QByteArray rest = line;
            for (int field = 0; field < 5; ++field)
                rest = rest.mid(rest.indexOf(' ') + 1);
            // Every "%" is escaped: none ends the command early.
            EXPECT_FALSE(QByteArray(rest).replace("\\%", "").contains('%'));
            return QString::fromUtf8(rest.replace("\\%", "%"));
        }
        ADD_FAILURE() << "no line for " << name.toStdString();
        return {};
    }

    int runAsCron(const QString &command)
    {
        QProcessEnvironment cron;
        cron.insert(QStringLiteral("HOME"), home.path());
        cron.insert(QStringLiteral("LOGNAME"), currentUserName());
        cron.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        cron.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        // A sanitizer build's options reach the program as they reach the test.
        for (const char *name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" }) {
            if (qEnvironmentVariableIsSet(name))
                cron.insert(QLatin1String(name), qEnvironmentVariable(name));
        }
        QProcess shell;
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.setProcessEnvironment(cron);
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
        EXPECT_TRUE(shell.waitForFinished(120000));
        // cron mails whatever the command prints; a task prints nothing.
        EXPECT_EQ(shell.readAll(), QByteArray()) << command.toStdString();
        return shell.exitCode();
    }

    FakeCrontab crontab;
    TempDir home;
    FtpTestServer server { {} };
};

} // namespace

TEST_F(ScheduledRun, TheTasksLineIndexesBuildsUploadsAndLogsWithoutADisplay)
{
    TaskScheduler scheduler(environment());
    CScheduledTask task(scheduler);
    task.application = QStringLiteral(VEXORA_TEST_BINARY);
    task.parameters = formatAutoRunOption({ { QStringLiteral("shop"), QStringLiteral("s3cret pass") },
                                            { QStringLiteral("it's, mine"), {} },
                                            { QStringLiteral("gone"), {} } });
    task.time = { QDateTime(QDate::currentDate(), QTime(0, 0)), {}, Daily };
    QString error;
    ASSERT_TRUE(task.SaveTask(QStringLiteral("Nightly run"), true, &error)) << error.toStdString();

    const QString line = command(QStringLiteral("Nightly run"));
    // The password is neither in the crontab nor on the command line of the run.
    EXPECT_FALSE(crontab.table().contains("s3cret"));
    EXPECT_FALSE(line.contains(QLatin1String("s3cret")));

    // A project name with a comma cannot be carried by the option: that item
    // and a removed project fail, and the run still does the rest.
    EXPECT_EQ(runAsCron(line), 1);
    const QByteArray log = readFile(home.file(QStringLiteral("user/Logs/Nightly run.log")));
    EXPECT_TRUE(log.startsWith("vexora 2.82: run started ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Building Finished - 3 file(s) have been created")) << log.toStdString();
    // The first upload to the server also sends the template's style sheet.
    EXPECT_TRUE(log.contains("Uploading Finished - 4 file(s) have been uploaded"));
    EXPECT_TRUE(log.contains("vexora: project \"shop\" finished\n"));
    EXPECT_TRUE(log.contains("vexora: project \"it's\" failed"));
    EXPECT_TRUE(log.contains("vexora: project \"gone\" failed"));
    EXPECT_TRUE(log.contains("with exit status 1\n"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_TRUE(readFile(home.file(QStringLiteral("out/webdata.js"))).contains("sourdough")) << log.toStdString();
    EXPECT_EQ(readFile(server.root() + QStringLiteral("/webdata.js")), readFile(home.file(QStringLiteral("out/webdata.js"))));

    // The projects that can be named run, and the run succeeds.
    task.parameters = formatAutoRunOption({ { QStringLiteral("shop"), QStringLiteral("s3cret pass") } });
    ASSERT_TRUE(task.UpdateTask(QStringLiteral("Nightly run"), &error)) << error.toStdString();
    EXPECT_EQ(runAsCron(line), 0);
}

TEST_F(ScheduledRun, TheDateTestsKeepATaskFromRunningOutsideItsDays)
{
    TaskScheduler scheduler(environment());
    CScheduledTask task(scheduler);
    task.application = QStringLiteral(VEXORA_TEST_BINARY);
    task.parameters = formatAutoRunOption({ { QStringLiteral("shop"), QStringLiteral("s3cret pass") } });
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *name;
        TaskTime time;
    } outside[] = {
        { "Starts tomorrow", { QDateTime(today.addDays(1), QTime(0, 0)), {}, Daily } },
        { "Ended yesterday", { QDateTime(today.addDays(-7), QTime(0, 0)), today.addDays(-1), Daily } },
        { "Once last year", { QDateTime(today.addYears(-1), QTime(0, 0)), {}, Once } },
    };
    for (const auto &c : outside) {
        SCOPED_TRACE(c.name);
        task.time = c.time;
        QString error;
        ASSERT_TRUE(task.SaveTask(QLatin1String(c.name), true, &error)) << error.toStdString();
        // The test of the date fails, and the program does not even start.
        EXPECT_EQ(runAsCron(command(QLatin1String(c.name))), 1);
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("user/Logs/%1.log").arg(QLatin1String(c.name)))));
    }
}
