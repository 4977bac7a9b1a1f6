/*
 * Runs the built program as a child process, the way a scheduled job would: no display, and its
 * home, configuration and resources pointed into a temporary directory. Each test then checks the
 * exit status, the standard output and error, and the files left behind. The tests cover option
 * errors, unattended -i: runs over a list of projects with optional passwords, folder and website
 * projects, run locks held by another process, lists read from a file, output sent to a log,
 * builds for each script type and code page, and uploads to a local FTP server. In these tests
 * status 0 means every project finished, 1 that a project or an input failed, and 2 a command-line
 * error.
 */
#include "platform/Protect.h"
#include "platform/RunLock.h"
#include "support/FtpTestServer.h"
#include "support/HttpTestServer.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

// The program itself, run the way a crontab entry runs it: no display, a home of
// its own, output read back from its standard streams.
class HeadlessProgram : public ::testing::Test
{
protected:
    // Status stays -1 when the process crashed or was killed, so it never matches an exit code a
    // test expects.
    struct Result
    {
        int status = -1;
        QString out;
        QString err;
    };

    Result run(const QStringList &arguments)
    {
        // The display variables are removed so the program runs without one, as it would under a
        // scheduler.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // VEXORA_HOME and XDG_CONFIG_HOME put the projects and settings in the scratch directory;
        // the later checks read user/Data/Settings.ini and config/vexora/profile.ini from there.
        env.insert(QStringLiteral("VEXORA_HOME"), home.file(QStringLiteral("user")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("VEXORA_RESOURCES"),
                   QStringLiteral(VEXORA_TEST_RESOURCES));
        // LANG is pinned to C.UTF-8, and LC_ALL and LC_MESSAGES are removed because they would
        // override it, so the messages the tests match stay in English whatever the host uses.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VEXORA_TEST_BINARY), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
        Result r;
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    // Projects live at user/Projects/<name>/Options.ini below the home, which VEXORA_HOME points
    // at; writing that one file is enough for a run to find the project.
    void makeProject(const QString &name, const QByteArray &options)
    {
        home.write(QStringLiteral("user/Projects/") + name + QStringLiteral("/Options.ini"), options);
    }

    test::TempDir home;
};

} // namespace

TEST_F(HeadlessProgram, CommandLineErrorsAndInformation)
{
    // Each case only checks that the output contains the given text, and an empty text always
    // matches, so runs that succeed must also leave standard error empty.
    const struct
    {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    } cases[] = {
        {{"--help"}, 0, "Usage: vexora", ""},
        {{"--version"}, 0, "vexora 2.82\n", ""},
        {{"--no-such-option"}, 2, "", "unknown option '--no-such-option'"},
        {{}, 2, "", "name the projects to index"},
        {{"-i:"}, 2, "", "the option -i names no project"},
        // The option name is case sensitive: -I is no unattended run.
        {{"-I:site1"}, 2, "", "name the projects to index"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.contains(QLatin1String(c.out))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
}

TEST_F(HeadlessProgram, UnattendedRunReportsEveryProjectAndNeverWaitsForAnAnswer)
{
    makeProject(QStringLiteral("site1"), "[Customize]\nProjectID=right\n");
    makeProject(QStringLiteral("site2"), "[Index]\nUseThreadNum=2\n");

    // The list names site1 with a wrong password, site2 in quotes, and a project that does not
    // exist. Each is reported and the run goes on to the end, finishing with status 1 because at
    // least one failed.
    const Result r = run({QStringLiteral("-i:site1:wrong,\"site2\",absent")});
    EXPECT_EQ(r.status, 1);
    // A wrong password in the list is a log line, not a password dialog.
    EXPECT_TRUE(r.out.contains(QLatin1String("Project site1: The password is wrong")))
        << r.out.toStdString();
    EXPECT_EQ(r.out.count(QLatin1String("The password is wrong")), 1) << "reported once";
    // The text after site1's colon must not appear, so the raw argument is never echoed.
    EXPECT_FALSE(r.out.contains(QLatin1String("wrong,"))) << "the password list leaked";
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"site1\" failed\n")));
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"site2\" ")));
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"absent\" failed (no such project in ")));

    // The run ends like any other: the settings are written.
    EXPECT_TRUE(test::readFile(home.file(QStringLiteral("user/Data/Settings.ini")))
                    .contains("CurProject="));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("config/vexora/profile.ini"))));
    // The projects keep their options: a failed password check writes nothing.
    EXPECT_EQ(test::readFile(home.file(QStringLiteral("user/Projects/site1/Options.ini"))),
              "[Customize]\nProjectID=right\n");
}

TEST_F(HeadlessProgram, AFolderProjectIsIndexedAndTheRunSucceeds)
{
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
    home.write(QStringLiteral("site/cakes/lemon.htm"), "<title>Lemon cake</title>lemon");
    makeProject(QStringLiteral("shop"), "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8()
                                            + "\n[Index Advanced]\nAutoBuildSearch=0\n");
    // The project is run twice, so a second run over an existing index must also report both pages
    // and succeed.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Result r = this->run({QStringLiteral("-i:shop")});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("Indexing finished -  2 file(s) have been indexed")))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"shop\" finished")));
    }
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/shop/IndexData.db"))));

    // The folder is gone: the project fails, and the run with it.
    ASSERT_TRUE(QDir(home.file(QStringLiteral("site"))).removeRecursively());
    // With the folder gone, indexing reports 0 files, and the failed project turns the run's
    // status to 1.
    const Result r = run({QStringLiteral("-i:shop")});
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Indexing failed -  0 file(s) have been indexed"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"shop\" failed")));
}

TEST_F(HeadlessProgram, AProjectAnotherRunHoldsFailsAndTheOthersGoOn)
{
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
    const QByteArray options = "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8()
        + "\n[Index Advanced]\nAutoBuildSearch=0\n";
    makeProject(QStringLiteral("busy"), options);
    makeProject(QStringLiteral("free"), options);
    // The window, or a slow scheduled run, is working on "busy".
    RunLock other;
    // The test process takes the project's Run.lock itself, standing in for another running copy;
    // the child must refuse only that project.
    ASSERT_EQ(other.acquire(home.file(QStringLiteral("user/Projects/busy/Run.lock")), nullptr),
              RunLock::Result::Acquired);

    Result r = run({ QStringLiteral("-i:busy,free") });
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Error: busy: Another run of Vexora is indexing, building or "
                                             "uploading this project now.")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"busy\" failed\n")));
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"free\" finished\n")));
    // With no index file present, busy was not indexed at all.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/busy/IndexData.db"))));

    // Once the lock is released the same project succeeds, so the lock was the only cause of the
    // failure.
    other.release();
    r = run({ QStringLiteral("-i:busy") });
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
}

TEST_F(HeadlessProgram, TheListMayStandInAFileAndTheOutputInALog)
{
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
    makeProject(QStringLiteral("my shop"), "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8()
                                               + "\n[Customize]\nProjectID=s3cret\n"
                                                 "[Index Advanced]\nAutoBuildSearch=0\n");
    // The file holds the same -i: text that could be typed; the name and password are quoted
    // together because the name contains a space.
    const QString list = home.write(QStringLiteral("shop.list"), "-i:\"my shop:s3cret\"\n");
    // The log and its folder are made by the first run; the next run adds to it.
    const QString log = home.file(QStringLiteral("logs/shop.log"));
    for (int run = 1; run <= 2; ++run) {
        // With --log given, nothing reaches standard output or standard error.
        const Result r = this->run({ QStringLiteral("--log=") + log, QStringLiteral("-i:@") + list });
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty()) << r.out.toStdString() << r.err.toStdString();
    }
    const QByteArray text = test::readFile(log);
    EXPECT_TRUE(text.startsWith("vexora 2.82: run started ")) << text.toStdString();
    EXPECT_EQ(text.count("vexora: project \"my shop\" finished\n"), 2) << text.toStdString();
    EXPECT_EQ(text.count("with exit status 0\n"), 2);
    // The log is created readable only by its owner.
    EXPECT_EQ(QFileInfo(log).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // A log grown beyond 8 MB keeps its last 2 MB, from a line start.
    QByteArray big;
    // 9 << 20 bytes is 9 MB, past the 8 MB limit. After the run the log must be under 2 MB (2 <<
    // 20) plus room for this run's own lines, and must start with the marker line followed by a
    // whole old line.
    while (big.size() < (9 << 20))
        big += "old line of an earlier run\n";
    home.write(QStringLiteral("logs/shop.log"), big);
    EXPECT_EQ(run({ QStringLiteral("--log=") + log, QStringLiteral("-i:@") + list }).status, 0);
    const QByteArray shortened = test::readFile(log);
    EXPECT_TRUE(shortened.startsWith("(earlier runs were removed from this log)\nold line of an earlier run\n"));
    EXPECT_LT(shortened.size(), (2 << 20) + 10000);
    EXPECT_TRUE(shortened.contains("vexora: project \"my shop\" finished\n"));

    // An unreadable list fails the run with status 1 and a message on standard error, even without
    // --log.
    Result r = run({ QStringLiteral("-i:@") + home.file(QStringLiteral("absent.list")) });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("the list of projects cannot be read: ")
                               + home.file(QStringLiteral("absent.list"))))
        << r.err.toStdString();
    // No file can be created below /proc, so the log cannot be opened and the run fails before any
    // project.
    r = run({ QStringLiteral("--log=/proc/no/such.log"), QStringLiteral("-i:@") + list });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("cannot write the log /proc/no/such.log"))) << r.err.toStdString();
}

TEST_F(HeadlessProgram, AFolderProjectEndsAsACompleteSearchEngineOfEachScriptType)
{
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough bread");
    home.write(QStringLiteral("site/cakes/lemon.htm"), "<title>Lemon cake</title>lemon");
    const struct
    {
        const char *script; // the [Script] section
        QStringList files;
    } cases[] = {
            {"ScriptType=0", {"search.html", "webdata.js", "searchfunc.js"}},
            {"ScriptType=1", {"search.asp", "webdata.asp", "searchfunc.asp"}},
            {"ScriptType=2", {"search.php", "webdata.php", "searchfunc.php"}},
            {"ScriptType=2\nUseDatabaseSearch=1\nDatabaseType=1",
             {"search.php", "webdata.php", "installdb.php", "config.php", "searchfunc.php"}},
    };
    // The counter gives each case its own project and output folder, shop1 to shop4, so no build
    // sees another build's files.
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const QString name = QStringLiteral("shop%1").arg(++number);
        const QString output = home.file(name + QStringLiteral("-out"));
        QDir().mkpath(output);
        makeProject(name, "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8()
                                  + "\n[Output]\nOutputPath=" + output.toUtf8() + "/\n[Script]\n"
                                  + c.script + "\n");
        const Result r = run({QStringLiteral("-i:") + name});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        // The count in the message must equal the number of files listed for the script type, for
        // example 5 for the PHP database variant.
        EXPECT_TRUE(r.out.contains(QStringLiteral("Building Finished - %1 file(s) have been created")
                                           .arg(c.files.size())))
            << r.out.toStdString();
        for (const QString &file : c.files)
            EXPECT_GT(QFileInfo(output + QLatin1Char('/') + file).size(), 0) << file.toStdString();
        // In every case files[1] is the data file, so it must contain text from the indexed pages.
        EXPECT_TRUE(test::readFile(output + QLatin1Char('/') + c.files[1]).contains("sourdough"));
    }
}

TEST_F(HeadlessProgram, AUtf16ProjectIndexesUtf16PagesAndBuildsInUtf8)
{
    // A page saved as UTF-16 (little-endian, with its byte order mark).
    const QString text = QString::fromUtf8("<title>Bäckerei</title>Sauerteigbrot");
    // Each QChar is appended as its two bytes in memory order after the byte order mark, which
    // makes the page little-endian UTF-16 on a little-endian host.
    QByteArray page("\xFF\xFE", 2);
    for (const QChar c : text)
        page += QByteArray(reinterpret_cast<const char *>(&c), 2);
    home.write(QStringLiteral("site/index.html"), page);
    const QString output = home.file(QStringLiteral("out"));
    // Each row gets its own project, but all of them build into the same output folder, so every
    // pass checks files its own build has just overwritten.
    for (const char *row : {"28", "29", "30"}) { // unicode, unicodeFEFF, utf-7
        SCOPED_TRACE(row);
        const QString name = QStringLiteral("wide") + QLatin1String(row);
        makeProject(name, "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8()
                                  + "\n[Output]\nOutputPath=" + output.toUtf8() + "/\n[Script]\nSelCodePage="
                                  + row + "\n");
        const Result r = run({QStringLiteral("-i:") + name});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("1 file(s) have been indexed"))) << r.out.toStdString();
        // Whatever the project's code page, the built data holds the umlaut as UTF-8, and the page
        // declares utf-8.
        EXPECT_TRUE(test::readFile(output + QStringLiteral("/webdata.js")).contains("Bäckerei"));
        EXPECT_TRUE(test::readFile(output + QStringLiteral("/search.html")).contains("charset=\"utf-8\""));
    }
}

TEST_F(HeadlessProgram, ABuildThatCannotFinishOrUploadFailsTheProject)
{
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>bread");
    const QString output = home.file(QStringLiteral("out"));
    QDir().mkpath(output);
    const QByteArray files = "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8() + "\n";
    // Project upload asks for an automatic upload with no FTP host set, and project nowhere names
    // a template that does not exist; each must fail without stopping the run.
    makeProject(QStringLiteral("upload"), files + "[Output]\nOutputPath=" + output.toUtf8()
                                                  + "/\n[Output Advanced]\nUploadAutoUpload=1\n");
    makeProject(QStringLiteral("nowhere"), files + "[Output]\nOutputPath=" + output.toUtf8()
                                                   + "/\n[Template]\nSelTemplateName=Missing\n");
    const Result r = run({QStringLiteral("-i:upload,nowhere")});
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    // The build of the first project completed; its upload could not start.
    EXPECT_TRUE(r.out.contains(QLatin1String("Building Finished - 3 file(s) have been created")));
    EXPECT_TRUE(r.out.contains(QLatin1String("Error: You need to config upload FTP before upload")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"upload\" failed")));
    // The second one's build ended with a message; the run still went on to its end.
    EXPECT_TRUE(r.out.contains(QLatin1String("The selected template does not exist.")));
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"nowhere\" failed")));
}

TEST_F(HeadlessProgram, AWebsiteProjectIsCrawledAndBuilt)
{
    test::HttpTestServer server;
    const test::HttpTestServer::Headers html = {{"Content-Type", "text/html"}};
    // The server answers only these two paths, and the second is reachable only through the link
    // on the first, so two indexed pages show that the crawl followed the link.
    server.setResponse("/shop/", 200, "<title>Bakery</title>sourdough <a href='cakes.html'>cakes</a>", html);
    server.setResponse("/shop/cakes.html", 200, "<title>Cakes</title>lemon drizzle", html);
    const QString output = home.file(QStringLiteral("out"));
    QDir().mkpath(output);
    makeProject(QStringLiteral("web"), "[Files]\nOneFolderUrl=" + server.url(QStringLiteral("/shop/")).toUtf8()
                                           + "\n[Output]\nOutputPath=" + output.toUtf8() + "/\n");
    const Result r = run({QStringLiteral("-i:web")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Indexing finished -  2 file(s) have been indexed")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Building Finished - 3 file(s) have been created")));
    const QByteArray data = test::readFile(output + QStringLiteral("/webdata.js"));
    // The crawled page is recorded by its name relative to the start page.
    EXPECT_TRUE(data.contains("\"cakes.html\"")) << data.constData();
    EXPECT_TRUE(data.contains("lemon"));
}

TEST_F(HeadlessProgram, AnUnattendedRunIndexesBuildsAndUploads)
{
    test::FtpTestServer server({});
    ASSERT_TRUE(server.started());
    QDir(server.root()).mkdir(QStringLiteral("public_html"));
    home.write(QStringLiteral("site/index.html"), "<title>Bakery</title>sourdough");
    const QString output = home.file(QStringLiteral("out"));
    QDir().mkpath(output);
    // Each project uploads the build in passive mode to /public_html on the local server, with two
    // retries and no delay, and stores its password through protectText with the default
    // passphrase instead of in plain text.
    const auto project = [&](const QString &name, const QByteArray &password) {
        makeProject(name, "[Files]\nOneFolderUrl=" + home.file(QStringLiteral("site")).toUtf8() + "\n[Output]\nOutputPath="
                + output.toUtf8() + "/\n[Output Advanced]\nUploadFTPHost=127.0.0.1\nUploadFTPPort="
                + QByteArray::number(server.port()) + "\nUploadFTPUsePASV=1\nUploadFTPUserName=site\n"
                + "UploadFTPPassword=" + protectText(password, kDefaultPassphrase)
                + "\nUploadFTPRetry=2\nUploadFTPRetryDelay=0\nUploadServerFolder=/public_html\nUploadAutoUpload=1\n");
    };
    project(QStringLiteral("published"), "s3cret pass");
    Result r = run({ QStringLiteral("-i:published") });
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    // The first upload to a server folder also sends the template's style sheet.
    EXPECT_TRUE(r.out.contains(QLatin1String("Uploading Finished - 4 file(s) have been uploaded"))) << r.out.toStdString();
    for (const char *name : { "search.html", "webdata.js", "searchfunc.js", "style.css" })
        EXPECT_EQ(test::readFile(server.root() + QStringLiteral("/public_html/") + QLatin1String(name)),
            test::readFile(output + u'/' + QLatin1String(name)))
            << name;
    // The password must not reach the output, not even in the upload messages.
    EXPECT_FALSE(r.out.contains(QLatin1String("s3cret")));
    // The next leaves it out (UploadNoTemplate): this server folder has it.
    r = run({ QStringLiteral("-i:published") });
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Uploading Finished - 3 file(s) have been uploaded"))) << r.out.toStdString();
    // The server's own event log shows style.css was stored only once across both runs, not merely
    // left out of the second run's count.
    EXPECT_EQ(server.events().filter(QStringLiteral("style.css")).filter(QStringLiteral("STOR")).size(), 1);

    // A refused login fails the project, and the run says so in its status.
    project(QStringLiteral("refused"), "wrong pass");
    // The server refuses this password with a 530 reply; the reply appears in the output and the
    // run ends with status 1.
    r = run({ QStringLiteral("-i:refused") });
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("530 Authentication failed.")));
    EXPECT_TRUE(r.out.contains(QLatin1String("vexora: project \"refused\" failed")));
    EXPECT_FALSE(r.out.contains(QLatin1String("wrong pass")));
}
