// vexora index, build, upload and run: the steps of a run one project or a
// list at a time, their progress on a terminal and without one, and the JSON
// summary.

#include "support/FtpTestServer.h"
#include "support/HttpTestServer.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using namespace vexora;

namespace {

// Fixture for the index, build, upload and run commands. It adds a sample folder project, a path
// helper for its output and a way to run the program on a pseudo-terminal, on top of the piped
// runs that ProgramRun provides.
class RunCommands : public test::ProgramRun
{
protected:
    // A folder project of five pages that builds nothing after indexing
    // unless asked.
    void makeShop()
    {
        site();
        // Three loaves under site/bread, which together with the pages site() provides make the
        // five files the tests count. Removing site/bread later leaves shop with only two.
        for (int n = 1; n <= 3; ++n)
            home.write(QStringLiteral("site/bread/loaf%1.html").arg(n),
                QStringLiteral("<title>Loaf %1</title>rye and spelt").arg(n).toUtf8());
        ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    }

    QString output(const QString &name) const
    {
        // The built search engine for shop lands here, so the tests check this folder to see
        // whether a build or upload step took place.
        return home.file(QStringLiteral("user/Output/shop/") + name);
    }

    // The command on a pseudo-terminal, as a user at a terminal sees it:
    // everything the program wrote to it, its exit status last.
    Result onTerminal(const QStringList &arguments) const
    {
        // Opens a pty pair and gives the slave end to the child as all three streams, so the
        // program sees a terminal. The parent closes its own copy of the slave so that once the
        // child exits, reading the master ends with EOF or an OSError instead of blocking. The
        // script then exits with the child's status.
        static const char kScript[] = R"(
import os, pty, subprocess, sys
master, slave = pty.openpty()
child = subprocess.Popen(sys.argv[1:], stdin=slave, stdout=slave, stderr=slave, close_fds=True)
os.close(slave)
seen = b''
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
sys.stdout.buffer.write(seen)
sys.exit(child.wait())
)";
        QProcess process;
        // The child gets the same environment as the piped runs, so it uses the same test home and
        // projects.
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("python3"),
            QStringList {
                QStringLiteral("-c"), QLatin1String(kScript), QStringLiteral(VEXORA_TEST_BINARY) }
                + arguments);
        // A soft check: on a timeout the test goes on and reports whatever output and status there
        // are.
        EXPECT_TRUE(process.waitForFinished(120000));
        Result r;
        r.status = process.exitCode();
        // Standard output and standard error both went to the pty, so everything the program wrote
        // arrives here. r.err holds only the script's own errors.
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
};

TEST_F(RunCommands, IndexBuildAndRunDoEachTheirStepAndSayItInPlainLines)
{
    makeShop();
    // Only the index: no search engine yet, although the project builds after
    // indexing.
    Result r = run({ QStringLiteral("index"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // The folder's results would lead to the example address: a note says so
    // among the plain lines.
    EXPECT_TRUE(r.err.startsWith(QLatin1String(
        "shop: indexing\nshop: note: Result links start with the example address http://www.example.com/: type "
        "your site's address for it on the Files page.\n")))
        << r.err.toStdString();
    // The leading newline makes sure the progress text starts a line of its own, as a piped run
    // prints each update as a new line.
    EXPECT_TRUE(r.err.contains(QLatin1String("\nshop: indexing 1/5 files, 0 errors, "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("\nshop: indexed 5 files, 0 errors, in ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(QLatin1String("\nshop: finished\n"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("\x1b"))) << "no terminal codes in a pipe";
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/shop/IndexData.db"))));
    // Indexing alone leaves the output folder without a search page. Building is a separate step.
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("search.html"))));

    r = run({ QStringLiteral("build"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Without the multiline option, ^ anchors at the start of the whole stream, so "building" must
    // be the first line, followed by at most one other line before "built".
    EXPECT_TRUE(r.err.contains(
        QRegularExpression(QStringLiteral("^shop: building\n(.*\n)?shop: built \\d+ files in "))))
        << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(output(QStringLiteral("search.html"))));
    EXPECT_TRUE(QFileInfo::exists(output(QStringLiteral("webdata.js"))));

    // -q: nothing at all on success; --json: the summary on standard output.
    r = run({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("--json"),
        QStringLiteral("--all"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(summary.value(QStringLiteral("status")).toInt(-1), 0);
    const QJsonObject shop = summary.value(QStringLiteral("projects")).toArray().at(0).toObject();
    EXPECT_EQ(shop.value(QStringLiteral("name")).toString(), QStringLiteral("shop"));
    EXPECT_EQ(shop.value(QStringLiteral("status")).toString(), QStringLiteral("finished"));
    EXPECT_EQ(shop.value(QStringLiteral("files")).toInt(), 5);
    EXPECT_EQ(shop.value(QStringLiteral("errors")).toInt(), 0);
    // With --all, run does more than index, so built counts the generated files. More than two
    // fits search.html, webdata.js and the rest.
    EXPECT_GT(shop.value(QStringLiteral("built")).toInt(), 2);
    // No upload server is set for shop here, and the summary is expected to hold null for uploaded
    // while status stays 0.
    EXPECT_TRUE(shop.value(QStringLiteral("uploaded")).isNull());

    // --verbose: the run's log, as the unattended run prints it.
    r = run({ QStringLiteral("index"), QStringLiteral("--verbose"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0);
    // The double space is part of the text the log is expected to hold.
    EXPECT_TRUE(r.out.contains(QLatin1String("Indexing finished -  5 file(s) have been indexed")))
        << r.out.toStdString();
}

TEST_F(RunCommands, AListGoesOnPastAFailedProjectAndTheStatusTellsIt)
{
    makeShop();
    ok({ QStringLiteral("new"), QStringLiteral("gone"),
        QStringLiteral("--folder=") + home.file(QStringLiteral("site/bread")) });
    // The folder is removed after gone is created, so indexing gone fails. shop also loses its
    // three loaves, which is why it later reports 2 files.
    ASSERT_TRUE(QDir(home.file(QStringLiteral("site/bread"))).removeRecursively());
    Result r = run({ QStringLiteral("index"), QStringLiteral("--json"), QStringLiteral("gone"),
        QStringLiteral("shop") });
    // One failed project makes the overall status 1 even though shop, listed after it, still
    // finishes.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("gone: failed"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("shop: finished"))) << r.err.toStdString();
    const QJsonArray projects = QJsonDocument::fromJson(r.out.toUtf8())
                                    .object()
                                    .value(QStringLiteral("projects"))
                                    .toArray();
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects.at(0).toObject().value(QStringLiteral("status")).toString(),
        QStringLiteral("failed"));
    EXPECT_EQ(projects.at(1).toObject().value(QStringLiteral("files")).toInt(), 2);

    // A project never indexed has nothing to build; one without a server
    // has nowhere to upload. Each says why on standard error.
    ok({ QStringLiteral("new"), QStringLiteral("fresh"), QStringLiteral("--folder=") + site() });
    // Each entry pairs a command with the reason it is expected to print for a never-indexed
    // project without upload settings.
    const struct
    {
        const char *command;
        const char *why;
    } failures[] = {
        { "build",
            "fresh: error: To build or run the search engine, index a folder or website first" },
        { "upload", "You need to config upload FTP before upload" },
    };
    for (const auto &c : failures) {
        // Labels any failure in this loop with the command that caused it.
        SCOPED_TRACE(c.command);
        r = run({ QLatin1String(c.command), QStringLiteral("fresh") });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.why))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("fresh: failed"))) << r.err.toStdString();
    }
    // Quiet: the failure and its reason, nothing else.
    r = run({ QStringLiteral("build"), QStringLiteral("-q"), QStringLiteral("fresh") });
    EXPECT_EQ(r.status, 1);
    // Exact equality: in quiet mode the failure and its reason, with a hint, come as a single line
    // instead of separate "error:" and "failed" lines.
    EXPECT_EQ(r.err,
        QLatin1String(
            "fresh: failed: To build or run the search engine, index a folder or website first: "
            "enter it on the \"Files\" page, then press the \"Index\" toolbar button.\n"));
}

TEST_F(RunCommands, OnATerminalOneLineTellsTheProgressInPlace)
{
    makeShop();
    const Result r = onTerminal({ QStringLiteral("index"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    // Each redraw goes back to the line's start and clears it.
    EXPECT_TRUE(r.out.startsWith(QLatin1String("\r\x1b[Kshop: indexing"))) << r.out.toStdString();
    // The bracket is escaped for the regex. The rate and time estimate appear only on a terminal.
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral(
        "\r\x1b\\[Kshop: indexing 1/5 files, 0 errors, [0-9.]+ files/s, about [0-9]+ (s|min)"))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("\r\x1b[Kshop: indexed 5 files, 0 errors, in ")))
        << r.out.toStdString();
    // The pty's line discipline turns each newline the program writes into \r\n.
    EXPECT_TRUE(r.out.endsWith(QLatin1String("shop: finished\r\n"))) << r.out.toStdString();

    // An error line goes above the progress line, which goes on below it.
    ok({ QStringLiteral("new"), QStringLiteral("empty"),
        QStringLiteral("--site-list=")
            + home.write(QStringLiteral("list.txt"), "http://127.0.0.1:9/\n") });
    // empty has never been indexed, so build fails before doing any work.
    const Result failed = onTerminal({ QStringLiteral("build"), QStringLiteral("empty") });
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.contains(QLatin1String(
        "empty: error: To build or run the search engine, index a folder or website first")))
        << failed.out.toStdString();
    EXPECT_TRUE(failed.out.contains(QLatin1String("empty: failed"))) << failed.out.toStdString();
}

TEST_F(RunCommands, CtrlCStopsIndexingAndGivesUpTheProjectsNotBegun)
{
    // A site whose second page does not come for a long while: the crawl is
    // still at work when it is stopped.
    test::HttpTestServer server;
    // The home page links to /slow.html, so the crawl goes on to a page whose response hangs.
    server.setResponse("/", 200, "<title>Home</title>bread <a href=\"/slow.html\">slow</a>",
        { { "Content-Type", "text/html" } });
    test::HttpTestServer::Response hang;
    hang.delivery = test::HttpTestServer::Delivery::Hang;
    server.setResponse("/slow.html", hang);
    ok({ QStringLiteral("new"), QStringLiteral("crawl"),
        QStringLiteral("--site=") + server.url() });
    // Raises the crawl's TimeOut setting so the hanging page keeps the crawl running until the
    // signal arrives.
    ok({ QStringLiteral("set"), QStringLiteral("crawl"), QStringLiteral("Index Advanced"),
        QStringLiteral("TimeOut"), QStringLiteral("600") });
    // shop is listed after crawl, so it is still waiting to start when the signal comes.
    makeShop();

    QProcess process;
    process.setProcessEnvironment(environment());
    // Merges standard output into standard error so a single buffer can be searched for the
    // progress text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VEXORA_TEST_BINARY),
        { QStringLiteral("run"), QStringLiteral("crawl"), QStringLiteral("shop") });
    QString err;
    // Waits until the first page has been indexed, so the signal arrives mid-crawl. The ASSERT
    // stops the loop if the program falls silent for a minute.
    while (!err.contains(QLatin1String("crawl: indexing 1 file"))) {
        ASSERT_TRUE(process.waitForReadyRead(60000)) << err.toStdString();
        err += QString::fromUtf8(process.readAll());
    }
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    err += QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The program catches the signal and exits on its own with the usual shell code for it. On
    // Linux that is 128 + 2 = 130.
    EXPECT_EQ(process.exitCode(), 128 + SIGINT) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("vexora: stopping when the current step allows")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("crawl: failed"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("shop: failed"))) << err.toStdString();
    // A project that had not started when the stop came is marked failed without ever starting.
    EXPECT_FALSE(err.contains(QLatin1String("shop: indexing")))
        << "a project given up does not begin";
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("user/Projects/shop/IndexData.db"))));
}

TEST_F(RunCommands, UploadSendsTheBuiltEngineToTheProjectsServer)
{
    makeShop();
    // Default options supply the login, which is used both by the server and by the project's
    // upload settings.
    const test::FtpTestServer::Options login;
    test::FtpTestServer server(login);
    ASSERT_TRUE(server.started());
    // Each pair becomes a "set shop Output Advanced <key> <value>" call.
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, QString>> {
             { "UploadFTPHost", QStringLiteral("127.0.0.1") },
             { "UploadFTPPort", QString::number(server.port()) },
             { "UploadFTPUserName", login.user }, { "UploadFTPPassword", login.password },
             { "UploadServerFolder", QStringLiteral("/") } })
        ok({ QStringLiteral("set"), QStringLiteral("shop"), QStringLiteral("Output Advanced"),
            QLatin1String(key), value });
    ok({ QStringLiteral("index"), QStringLiteral("-q"), QStringLiteral("shop") });
    ok({ QStringLiteral("build"), QStringLiteral("-q"), QStringLiteral("shop") });
    const Result r
        = run({ QStringLiteral("upload"), QStringLiteral("--json"), QStringLiteral("shop") });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QRegularExpression(QStringLiteral("shop: sent \\d+ files in "))))
        << r.err.toStdString();
    // The template's style sheet goes with the first upload to a folder.
    for (const char *name : { "search.html", "webdata.js", "searchfunc.js", "style.css" })
        EXPECT_EQ(test::readFile(server.root() + QLatin1Char('/') + QLatin1String(name)),
            test::readFile(output(QLatin1String(name))))
            << name;
    const QJsonObject shop = QJsonDocument::fromJson(r.out.toUtf8())
                                 .object()
                                 .value(QStringLiteral("projects"))
                                 .toArray()
                                 .at(0)
                                 .toObject();
    // The summary's uploaded count must cover at least the three files the search page needs.
    EXPECT_GE(shop.value(QStringLiteral("uploaded")).toInt(), 3);
}

} // namespace
