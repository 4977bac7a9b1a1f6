/*
 * Runs TransferManager uploads against local FTP, FTPS and SFTP test servers and checks the files
 * that arrive, the server's command log, the rows of the transfer list and the output lines. The
 * Uploads fixture writes the local files and wires the report hooks into lists. It also makes a
 * manager. Each test builds UploadSettings for its server and starts an upload. A QSignalSpy on
 * uploadFinished waits for the end of the burst and reads the finished and failed counts. Server
 * options inject drops, throttling or a missing rename to reach the retry, pause and fallback
 * paths.
 */
#include "platform/Translator.h"
#include "publish/TransferManager.h"
#include "support/FtpTestServer.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using namespace vexora;
using namespace vexora::publish;
using namespace vexora::test;

namespace {

// The same seed always gives the same bytes, and each 32-bit draw keeps only its low byte through
// the char conversion.
QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random());
    return bytes;
}

// A folder of files to send and a transfer manager whose output and questions
// the test sees.
class Uploads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sizes cover an empty file, an exact 4096 bytes and 1,500,007 bytes, a size that does
        // not fill its last block.
        files = { { "search.html", "<html>search</html>\n" }, { "empty.js", QByteArray() },
            { "block.js", randomBytes(4096, 1) }, { "webdata.js", randomBytes(1500 * 1000 + 7, 2) } };
        for (const auto &[name, bytes] : files)
            local.write(name, bytes);
        TransferReport report;
        // Every output line and every confirmation question is recorded. The answer member decides
        // what each question returns, so a test can refuse or accept.
        report.output = [this](const QString &line) { log << line; };
        report.ask = [this](const QString &text) {
            questions << text;
            return answer;
        };
        manager = std::make_unique<TransferManager>(translator, report);
    }

    UploadSettings settingsFor(const FtpTestServer &server) const
    {
        UploadSettings s;
        s.host = "127.0.0.1";
        s.port = server.port();
        s.user = "site";
        s.password = password;
        s.retry = 3;
        // A delay of 0 lets retry tests run without waiting between attempts.
        s.retryDelay = 0;
        s.serverFolder = "/";
        s.passive = true;
        s.timeoutMs = 10000;
        return s;
    }

    // Starts the upload and waits for the end of the burst: {finished, failed}.
    std::pair<int, int> upload(const QStringList &names, const UploadSettings &s,
        std::optional<UploadRecord> record = std::nullopt, int waitMs = 60000)
    {
        // The spy must exist before StartUpload, or a burst that ends quickly would emit
        // uploadFinished before anyone listens.
        QSignalSpy finished(manager.get(), &TransferManager::uploadFinished);
        EXPECT_TRUE(manager->StartUpload(local.path(), names, s, std::move(record)));
        // {-1, -1} cannot be a real count, so a timeout fails any comparison with an expected
        // pair.
        if (!finished.wait(waitMs))
            return { -1, -1 };
        // Argument 0 of the signal is the number of files that ended, argument 1 the number that
        // failed.
        return { finished.first().at(0).toInt(), finished.first().at(1).toInt() };
    }

    QString cell(int row, int column) const
    {
        return manager->list().data(manager->list().index(row, column)).toString();
    }
    bool logged(const QString &line) const { return log.contains(line); }
    // No line ever shows the password.
    void expectPasswordUnseen() const
    {
        for (const QString &line : log)
            EXPECT_FALSE(line.contains(QString::fromUtf8(password))) << line.toStdString();
    }

    TempDir local;
    std::vector<std::pair<QString, QByteArray>> files;
    Translator translator;
    std::unique_ptr<TransferManager> manager;
    QStringList log;
    QStringList questions;
    bool answer = true;
    // The space makes the password harder to match by accident, and expectPasswordUnseen looks for
    // this exact text.
    QByteArray password = "s3cret pass";
};

// How many connections the server accepted.
int connections(const FtpTestServer &server)
{
    const QStringList events = server.events();
    // Each accepted connection leaves one event that starts with "connect ".
    return int(std::count_if(events.begin(), events.end(), [](const QString &e) { return e.startsWith(u"connect "); }));
}

QStringList namesOf(const std::vector<std::pair<QString, QByteArray>> &files)
{
    QStringList names;
    for (const auto &file : files)
        names << file.first;
    return names;
}

} // namespace

TEST_F(Uploads, SendsEveryFileWholeUnderATemporaryNameAndRenamesIt)
{
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    UploadSettings s = settingsFor(server);
    s.maxConnections = 2;
    // {4, 0}: all four ended and none failed.
    EXPECT_EQ(upload(namesOf(files), s), std::make_pair(4, 0));
    // Two connections, each kept for the next file.
    EXPECT_LE(connections(server), 2);
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(readFile(server.root() + u'/' + name), bytes) << name.toStdString();
    // Hidden files are listed too, so a leftover ".name.part" would make the count 5.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    const QStringList events = server.events();
    for (const auto &[name, bytes] : files) {
        // Each file is stored as a hidden ".name.part" and then renamed, so the real name only
        // ever holds a complete file.
        EXPECT_TRUE(events.contains("STOR /." + name + ".part")) << name.toStdString();
        EXPECT_TRUE(events.contains("RNTO /" + name)) << name.toStdString();
    }
    // The rows, each finished; the log with the worker's lines and the end of the burst.
    ASSERT_EQ(manager->list().rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cell(row, TransferList::StatusColumn), "Finished");
        EXPECT_EQ(cell(row, TransferList::PercentColumn), "100%");
        EXPECT_EQ(cell(row, TransferList::ToColumn), "/" + namesOf(files)[row]);
    }
    // The numbers show 1,500,007 bytes reported as 1500KB, a kilobyte of 1000 bytes (1,500,007 /
    // 1024 would give 1464).
    EXPECT_EQ(cell(3, TransferList::SizeColumn), "1500KB");
    EXPECT_EQ(cell(3, TransferList::CompletedColumn), "1500KB");
    EXPECT_EQ(cell(1, TransferList::SizeColumn), ""); // an empty file shows no size
    EXPECT_EQ(log.first(), "Uploading...");
    for (const char *line : { "Connecting to ftp server 127.0.0.1 ...", "Opening remote file webdata.js ...",
             "Transferring...", "Connection closed.", "Upload file webdata.js successfully." })
        EXPECT_TRUE(logged(QString::fromLatin1(line))) << line;
    // The closing summary is always the last line of the log.
    EXPECT_EQ(log.last(), "\r\nUploading Finished - 4 file(s) have been uploaded\r\n");
    expectPasswordUnseen();
}

TEST_F(Uploads, ALinkInTheOutputFolderIsNeverSent)
{
    // Someone who can write into a shared output folder puts a link in an
    // engine file's place after the build.
    TempDir home;
    const QString secret = home.write("id_rsa", "the owner's private key");
    ASSERT_TRUE(QFile::link(secret, local.file("style.css")));
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    // {2, 1}: both files end, and the link is the one that fails; the secret it points to must
    // never leave the machine.
    EXPECT_EQ(upload({ "search.html", "style.css" }, settingsFor(server)), std::make_pair(2, 1));
    EXPECT_EQ(readFile(server.root() + "/search.html"), "<html>search</html>\n");
    EXPECT_FALSE(QFile::exists(server.root() + "/style.css"));
    // Not even a command with the link's name reaches the server.
    for (const QString &event : server.events())
        EXPECT_FALSE(event.contains("style.css")) << event.toStdString();
    EXPECT_TRUE(logged("Open local file " + local.file("style.css") + " failure."))
        << log.join('\n').toStdString();
}

TEST_F(Uploads, AWrongPasswordFailsOnceWithTheServersWords)
{
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    UploadSettings s = settingsFor(server);
    s.password = "wrong secret";
    // The fixture now checks for the wrong password, since that is the one this upload sends.
    password = s.password;
    // The password is refused only once, despite retry = 3. That is why the connecting line
    // appears once below.
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    EXPECT_EQ(log.count("Connecting to ftp server 127.0.0.1 ..."), 1);
    EXPECT_TRUE(logged("530 Authentication failed.")) << log.join(u'\n').toStdString();
    EXPECT_EQ(cell(0, TransferList::StatusColumn), "Failure");
    EXPECT_FALSE(QFile::exists(server.root() + "/search.html"));
    expectPasswordUnseen();
}

TEST_F(Uploads, ARefusedConnectionIsTriedAgainAsOftenAsSet)
{
    UploadSettings s;
    s.host = "127.0.0.1";
    // Nothing listens on this port, so each connection is refused.
    s.port = closedPort();
    s.user = "site";
    s.password = password;
    s.retry = 3;
    s.retryDelay = 0;
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    // Three attempts in all: each of the first two fails and is followed by a "Retrying" line, and
    // the third failure ends the file.
    EXPECT_EQ(log.count("Connecting to ftp server 127.0.0.1 ..."), 3);
    EXPECT_TRUE(logged("#2 attempt of 3 ..."));
    EXPECT_TRUE(logged("#3 attempt of 3 ..."));
    EXPECT_EQ(log.count("Connecting failure."), 2);
    EXPECT_EQ(log.count("Retrying after 0 seconds..."), 2);
    // The line before the closing summary holds the last error. "onnect" matches it whether the
    // word starts with a capital or not.
    const QString lastError = log[log.size() - 2];
    EXPECT_TRUE(lastError.contains("onnect")) << lastError.toStdString();
    EXPECT_EQ(cell(0, TransferList::StatusColumn), "Failure");
}

TEST_F(Uploads, AConnectionThatDropsMidFileIsTriedAgainFromTheStart)
{
    FtpTestServer::Options options;
    // The server cuts the first connection after 300,000 bytes and then behaves normally. The
    // retry must send the whole file again, which the full byte comparison proves.
    options.dropAfter = 300000;
    options.drops = 1;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    EXPECT_EQ(upload({ "webdata.js" }, settingsFor(server)), std::make_pair(1, 0));
    EXPECT_TRUE(server.events().contains("drop"));
    EXPECT_TRUE(logged("#2 attempt of 3 ..."));
    EXPECT_EQ(readFile(server.root() + "/webdata.js"), files[3].second);
}

TEST_F(Uploads, AFolderThatIsNotOnTheServerFailsWithTheServersReply)
{
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    UploadSettings s = settingsFor(server);
    s.serverFolder = "/no/such/folder";
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    // A missing server folder fails at once, without any retry.
    EXPECT_EQ(log.count("Connecting to ftp server 127.0.0.1 ..."), 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) { return l.startsWith("550 "); }))
        << log.join(u'\n').toStdString();
    // The target path is shown even for a failed row.
    EXPECT_EQ(cell(0, TransferList::ToColumn), "/no/such/folder/search.html");
}

TEST_F(Uploads, AServerThatCannotRenameGetsTheFileUnderItsOwnName)
{
    FtpTestServer::Options options;
    options.noRename = true;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    // With renaming unavailable, the upload falls back to writing each file straight under its
    // name. Either file may be the one that meets this first, hence the two log lines allowed
    // below.
    EXPECT_EQ(upload({ "search.html", "block.js" }, settingsFor(server)), std::make_pair(2, 0));
    EXPECT_TRUE(logged("The server does not rename files: search.html is sent under its own name.")
        || logged("The server does not rename files: block.js is sent under its own name."));
    EXPECT_EQ(readFile(server.root() + "/search.html"), files[0].second);
    EXPECT_EQ(readFile(server.root() + "/block.js"), files[2].second);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "block.js", "search.html" }));
}

TEST_F(Uploads, AtMostTheSetNumberOfConnectionsAtOnce)
{
    FtpTestServer::Options options;
    // Throttling keeps each transfer busy long enough for the limit to be seen while it holds.
    options.throttle = 400000;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("page%1.html").arg(i);
        local.write(names.last(), randomBytes(100000, unsigned(10 + i)));
    }
    UploadSettings s = settingsFor(server);
    s.maxConnections = 2;
    QSignalSpy finished(manager.get(), &TransferManager::uploadFinished);
    ASSERT_TRUE(manager->StartUpload(local.path(), names, s));
    // The others wait in the list meanwhile.
    EXPECT_EQ(manager->runningCount(), 2);
    EXPECT_EQ(cell(7, TransferList::StatusColumn), "Waiting...");
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().at(0).toInt(), 8);
    // The server's peak of open connections stays within maxConnections.
    EXPECT_LE(server.mostConnections(), 2);
    EXPECT_GE(server.mostConnections(), 1);
    for (const QString &name : names)
        EXPECT_EQ(readFile(server.root() + u'/' + name), local.read(name));

    // Active FTP sends one file at a time, over one connection it keeps.
    FtpTestServer activeServer(options);
    ASSERT_TRUE(activeServer.started());
    s = settingsFor(activeServer);
    s.passive = false;
    s.maxConnections = 4;
    EXPECT_EQ(upload(names, s), std::make_pair(8, 0));
    // maxConnections = 4 is ignored in active mode: the server never sees more than one
    // connection, and the same one is kept for all eight files.
    EXPECT_EQ(activeServer.mostConnections(), 1);
    EXPECT_EQ(connections(activeServer), 1);
    for (const QString &name : names)
        EXPECT_EQ(readFile(activeServer.root() + u'/' + name), local.read(name));
}

TEST_F(Uploads, PauseHoldsAJobAndStartLetsItGoOn)
{
    FtpTestServer::Options options;
    options.throttle = 300000;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    QSignalSpy finished(manager.get(), &TransferManager::uploadFinished);
    ASSERT_TRUE(manager->StartUpload(local.path(), { "webdata.js" }, settingsFor(server)));
    // Wait until it sends, then pause.
    QElapsedTimer timer;
    timer.start();
    // The percent cell stays empty until data flows, so a pause is only tried once the job is
    // really sending.
    while (cell(0, TransferList::PercentColumn).isEmpty() && timer.elapsed() < 20000)
        QTest::qWait(20);
    manager->Pause({ 0 });
    // 300 ms lets the pause take hold; the percent must then stay the same for another 800 ms.
    QTest::qWait(300);
    const QString held = cell(0, TransferList::PercentColumn);
    QTest::qWait(800);
    EXPECT_EQ(cell(0, TransferList::PercentColumn), held);
    // A paused job keeps its status text; only the progress stops.
    EXPECT_EQ(cell(0, TransferList::StatusColumn), "Transferring...");
    manager->Start({ 0 });
    ASSERT_TRUE(finished.wait(60000));
    // Resuming ends with no failure, and the file on the server is whole.
    EXPECT_EQ(finished.first().at(1).toInt(), 0);
    EXPECT_EQ(readFile(server.root() + "/webdata.js"), files[3].second);
}

TEST_F(Uploads, DeletingRunningAndWaitingJobsAsksOnceAndCancelsThem)
{
    FtpTestServer::Options options;
    options.throttle = 200000;
    FtpTestServer server(options);
    ASSERT_TRUE(server.started());
    UploadSettings s = settingsFor(server);
    // One connection means search.html waits while webdata.js runs, so the delete meets one
    // running job and one waiting job.
    s.maxConnections = 1;
    QSignalSpy finished(manager.get(), &TransferManager::uploadFinished);
    ASSERT_TRUE(manager->StartUpload(local.path(), { "webdata.js", "search.html" }, s));
    QElapsedTimer timer;
    timer.start();
    while (cell(0, TransferList::PercentColumn).isEmpty() && timer.elapsed() < 20000)
        QTest::qWait(20);

    // No: nothing changes.
    answer = false;
    // Refusing the question leaves both rows and both jobs untouched.
    EXPECT_FALSE(manager->DeleteAll());
    EXPECT_EQ(manager->list().rowCount(), 2);
    answer = true;
    EXPECT_TRUE(manager->DeleteAll());
    // DeleteAll asks once per call, so the refused call and the accepted one each produced one
    // question.
    EXPECT_EQ(questions,
        QStringList({ "Are you sure to delete all the items? This will stop the transferring.",
            "Are you sure to delete all the items? This will stop the transferring." }));
    EXPECT_EQ(manager->list().rowCount(), 0);
    ASSERT_TRUE(finished.wait(30000));
    // Both ended and count; neither reached its name on the server.
    EXPECT_EQ(finished.first().at(0).toInt(), 2);
    EXPECT_EQ(finished.first().at(1).toInt(), 2);
    EXPECT_TRUE(logged("Uploading file webdata.js cancelled."));
    EXPECT_TRUE(logged("Uploading file search.html cancelled."));
    // A cancelled file never reaches its real name on the server.
    EXPECT_FALSE(QFile::exists(server.root() + "/webdata.js"));
    EXPECT_FALSE(QFile::exists(server.root() + "/search.html"));
}

TEST_F(Uploads, OnlyChangedFilesAreSentAgain)
{
    FtpTestServer server({});
    ASSERT_TRUE(server.started());
    UploadSettings s = settingsFor(server);
    s.onlyChanged = true;
    const QString recordPath = local.file("record/Uploads.ini");
    const QStringList names = namesOf(files);
    // The record file keeps what was sent, so the next runs can skip unchanged files.
    EXPECT_EQ(upload(names, s, UploadRecord(recordPath)), std::make_pair(4, 0));
    const int stored = int(server.events().filter(QStringLiteral("STOR ")).size());
    EXPECT_EQ(stored, 4);

    log.clear();
    EXPECT_EQ(upload(names, s, UploadRecord(recordPath)), std::make_pair(4, 0));
    // The STOR count stays the same, so no file was sent again, yet all four still count as
    // finished.
    EXPECT_EQ(server.events().filter(QStringLiteral("STOR ")).size(), stored);
    EXPECT_TRUE(logged("webdata.js has not changed since it was sent: not sent again."));

    // One changed file goes; so does everything for another server folder.
    local.write("search.html", "<html>changed</html>\n");
    EXPECT_EQ(upload(names, s, UploadRecord(recordPath)), std::make_pair(4, 0));
    // Only the changed file is stored: stored + 1.
    EXPECT_EQ(server.events().filter(QStringLiteral("STOR ")).size(), stored + 1);
    EXPECT_EQ(readFile(server.root() + "/search.html"), "<html>changed</html>\n");
    QDir(server.root()).mkdir("other");
    s.serverFolder = "/other";
    EXPECT_EQ(upload(names, s, UploadRecord(recordPath)), std::make_pair(4, 0));
    // The record depends on the server folder, so all four go to /other: 4 + 1 + 4 = stored + 5.
    EXPECT_EQ(server.events().filter(QStringLiteral("STOR ")).size(), stored + 5);
}

TEST_F(Uploads, FtpsVerifiesTheServersCertificate)
{
    FtpsTestServer server;
    // Skipped, not failed, when the local FTPS server cannot be started.
    if (!server.started())
        GTEST_SKIP() << server.skipReason().toStdString();
    UploadSettings s;
    s.host = "127.0.0.1";
    s.port = server.port();
    s.user = "anonymous";
    s.password = password;
    s.protocol = UploadProtocol::Ftps;
    s.serverFolder = "incoming";
    s.retry = 3;
    s.retryDelay = 0;

    // A certificate nobody vouches for is refused at once.
    qunsetenv("SSL_CERT_FILE");
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    // A certificate refusal is not retried: one connection attempt.
    EXPECT_EQ(log.count("Connecting to ftp server 127.0.0.1 ..."), 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) { return l.contains("certificate"); }))
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(server.incoming() + "/search.html"));

    // The one the user trusts is taken, and the files go over TLS.
    qputenv("SSL_CERT_FILE", QFile::encodeName(server.certificate()));
    EXPECT_EQ(upload(namesOf(files), s), std::make_pair(4, 0));
    qunsetenv("SSL_CERT_FILE");
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(readFile(server.incoming() + u'/' + name), bytes) << name.toStdString();
    expectPasswordUnseen();
}

TEST_F(Uploads, SftpChecksTheHostKeyAndSendsWithTheUsersKey)
{
    TempDir home;
    SftpTestServer server(home.path());
    if (!server.started())
        GTEST_SKIP() << server.skipReason().toStdString();
    const QString folder = home.file("www");
    QDir().mkpath(folder);
    UploadSettings s;
    s.host = "127.0.0.1";
    s.port = server.port();
    s.user = qgetenv("USER").isEmpty() ? QByteArray("root") : qgetenv("USER");
    s.protocol = UploadProtocol::Sftp;
    s.serverFolder = QFile::encodeName(folder);
    s.retry = 3;
    s.retryDelay = 0;
    // The known_hosts file starts out absent, so the first upload meets an unknown host.
    s.knownHostsFile = home.file(".ssh/known_hosts");
    s.privateKeyFile = server.privateKey();

    // Unknown: refused, with the way to accept it.
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    EXPECT_EQ(log.count("Connecting to ftp server 127.0.0.1 ..."), 1);
    // The refusal message names the host as [host]:port and gives the ssh-keyscan command that
    // would append the key to this file.
    const QString unknown = QStringLiteral("The host key of [127.0.0.1]:%1 is not known. Check its "
                                           "fingerprint with your host provider, then add it with: "
                                           "ssh-keyscan -p %1 127.0.0.1 >> %2")
                                .arg(server.port())
                                .arg(s.knownHostsFile);
    EXPECT_TRUE(logged(unknown)) << log.join(u'\n').toStdString();

    // Another key for the host: refused as a changed key.
    writeFile(s.knownHostsFile,
        "[127.0.0.1]:" + QByteArray::number(server.port())
            + " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n");
    log.clear();
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 1));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) { return l.contains("differs"); }))
        << log.join(u'\n').toStdString();

    // Known: sent, and sent again over the file that is there.
    writeFile(s.knownHostsFile, server.knownHostsLine() + '\n');
    log.clear();
    EXPECT_EQ(upload(namesOf(files), s), std::make_pair(4, 0)) << log.join(u'\n').toStdString();
    local.write("search.html", "<html>second</html>\n");
    // The second upload replaces a file that already exists.
    EXPECT_EQ(upload({ "search.html" }, s), std::make_pair(1, 0)) << log.join(u'\n').toStdString();
    EXPECT_EQ(readFile(folder + "/search.html"), "<html>second</html>\n");
    for (const auto &[name, bytes] : files) {
        if (name != "search.html") {
            EXPECT_EQ(readFile(folder + u'/' + name), bytes) << name.toStdString();
        }
    }
    // Exactly four files in the folder: no temporary file is left behind by either upload.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
}
