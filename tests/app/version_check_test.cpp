/*
 * Tests the comparison of version strings and the online check for a newer version. Each check
 * test sets a response on a local HTTP server, runs CheckNewVersion with a current version and a
 * temporary folder, and gets scripted dialogs that return queued answers and record the questions,
 * messages and opened addresses. The outcome is judged by the returned result, the exact dialog
 * texts and an empty temporary folder afterwards. The last test goes through the application, so
 * the address comes from the profile.
 */
#include "app/VersionCheck.h"

#include "support/HttpTestServer.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vexora;
using test::HttpTestServer;

namespace {

// The cases show parts compared as numbers, with leading zeros, surrounding spaces and trailing
// zero parts ignored, numbers too long for 64 bits still ordered, and letters after a number
// ranking it above the bare number.
TEST(CompareVersions, ComparesPartsAsNumbersThenAsText)
{
    const struct
    {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        { "2.82", "2.82", 0 },
        { "2.82", "2.82.0", 0 },
        { "2.82.0.0", "2.82", 0 },
        { "2.082", "2.82", 0 },
        { " 2.82 ", "2.82", 0 },
        { "10.0", "2.82", 1 },
        { "2.9", "2.82", -1 },
        { "2.83", "2.82", 1 },
        { "3", "2.99", 1 },
        { "2.82.1", "2.82", 1 },
        { "1.0", "2.82", -1 },
        { "99999999999999999999.0", "99999999999999999998.9", 1 },
        { "3.0beta", "3.0", 1 },
        { "3.0b", "3.0a", 1 },
        { "3.0beta", "3.1", -1 },
        { "beta", "0", 1 },
        { "", "0", 0 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Each pair is also checked reversed with the sign flipped, so the comparison must be
        // antisymmetric.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

class VersionCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Hidden entries are counted too, so any downloaded file left behind fails the test.
    bool tempFolderIsEmpty() const
    {
        return QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::TempDir dir;
    HttpTestServer server;
};

// Compared as exact text with what the dialogs recorded.
const QString kFailure
    = QStringLiteral("Check new version failure! Please check your network connect.");
const QString kNoNewVersion = QStringLiteral("No new version is released.");
const QString kDownloadPage = QStringLiteral("https://vexora.example.org/download/");

// The question offered when the published version is newer; "V2.82" is passed in but "2.82" is
// expected here.
QString offer(const char *current, const char *newest)
{
    return QStringLiteral("Current version is %1, newest version is %2. Do you want to download "
                          "the newest version?")
        .arg(QLatin1String(current), QLatin1String(newest));
}

TEST_F(VersionCheckTest, OffersANewerVersionAndOpensOnlyWebAddressesOnYes)
{
    // CRLF line ends with Version, Page and URL sections; the lower-case case below uses LF,
    // spaces around '=' and a quoted value.
    const QByteArray newer
        = "[Version]\r\nVersion=10.0\r\n[Page]\r\nPage=https://vexora.example.org/"
          "news\r\n[URL]\r\nURL="
        + kDownloadPage.toUtf8() + "\r\n";
    const struct
    {
        const char *name;
        QByteArray file;
        Answer answer;
        VersionCheckResult expected;
        QStringList opened;
    } cases[] = {
        { "yes", newer, Answer::Yes, VersionCheckResult::NewerOpened, { kDownloadPage } },
        { "no", newer, Answer::No, VersionCheckResult::NewerDeclined, {} },
        { "cancel", newer, Answer::Cancel, VersionCheckResult::NewerDeclined, {} },
        { "lower-case names",
            "[version]\nversion = 10.0\n[url]\nurl=\"" + kDownloadPage.toUtf8() + "\"\n",
            Answer::Yes, VersionCheckResult::NewerOpened, { kDownloadPage } },
        { "local program", "[Version]\nVersion=10.0\n[URL]\nURL=file:///usr/bin/xterm\n",
            Answer::Yes, VersionCheckResult::NewerNotOpened, {} },
        { "no address", "[Version]\nVersion=10.0\n", Answer::Yes,
            VersionCheckResult::NewerNotOpened, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse("/version.ini", 200, c.file);
        test::ScriptedDialogs dialogs;
        dialogs.answers.push_back(c.answer);

        EXPECT_EQ(
            CheckNewVersion(dialogs, server.url("/version.ini"), "V2.82", dir.path()), c.expected);
        // Every case, including the ones where nothing opens, asks exactly one question and shows
        // no message.
        EXPECT_EQ(dialogs.questions, QStringList { offer("2.82", "10.0") });
        EXPECT_EQ(dialogs.opened, c.opened);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(tempFolderIsEmpty());
    }
    // One request per case, so each check downloads the file once.
    EXPECT_EQ(server.requestedTargets().size(), qsizetype(std::size(cases)));
}

TEST_F(VersionCheckTest, SaysNoNewVersionWhenThePublishedOneIsNotNewer)
{
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        { "equal", "[Version]\nVersion=2.82\n[URL]\nURL=https://vexora.example.org/\n" },
        { "equal with more parts", "[Version]\nVersion=2.82.0\n" },
        { "older", "[Version]\nVersion=2.9\n" },
        { "no version key", "[URL]\nURL=https://vexora.example.org/\n" },
        { "empty file", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse("/version.ini", 200, c.file);
        test::ScriptedDialogs dialogs;

        // A file without a version, and an empty file, count as not newer than 2.82.
        EXPECT_EQ(CheckNewVersion(dialogs, server.url("/version.ini"), "V2.82", dir.path()),
            VersionCheckResult::UpToDate);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kNoNewVersion);
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_TRUE(dialogs.opened.isEmpty());
        EXPECT_TRUE(tempFolderIsEmpty());
    }
}

TEST_F(VersionCheckTest, MissingVersionReadsAsOnePointZero)
{
    server.setResponse("/version.ini", 200, "[Page]\nPage=x\n");
    test::ScriptedDialogs dialogs;
    dialogs.answers.push_back(Answer::No);

    // The missing version reads as 1.0, which is newer than 0.9, so the question is asked and the
    // No answer gives NewerDeclined.
    EXPECT_EQ(CheckNewVersion(dialogs, server.url("/version.ini"), "V0.9", dir.path()),
        VersionCheckResult::NewerDeclined);
    EXPECT_EQ(dialogs.questions, QStringList { offer("0.9", "1.0") });
}

TEST_F(VersionCheckTest, DownloadFailureWarnsAndLeavesNoFile)
{
    server.setResponse("/version.ini", 200, "[Version]\nVersion=10.0\n");
    HttpTestServer::Response cut;
    cut.body = "[Version]\nVersion=10.0\n";
    // Sends half of the body, so the download ends early.
    cut.delivery = HttpTestServer::Delivery::HalfBody;
    server.setResponse("/cut.ini", cut);
    const struct
    {
        const char *name;
        QString url;
        QString tempFolder;
    } cases[] = {
        { "not found", server.url("/missing.ini"), dir.path() },
        { "connection cut", server.url("/cut.ini"), dir.path() },
        { "no temporary folder", server.url("/version.ini"), dir.file("missing") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;

        EXPECT_EQ(
            CheckNewVersion(dialogs, c.url, "V2.82", c.tempFolder), VersionCheckResult::Failed);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kFailure);
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_TRUE(tempFolderIsEmpty());
    }
}

} // namespace

#include "support/AppFixture.h"

TEST_F(VersionCheckTest, TheProgramAsksTheAddressOfItsProfile)
{
    server.setResponse("/elsewhere/version.ini", 200, "[Version]\nVersion=2.82\n");
    test::AppFixture f(false);
    // The profile is written before initialize, and the check reaches the /elsewhere path, whose
    // 2.82 reads as up to date.
    test::writeFile(f.folders.profileFile,
                    "[Customize]\nVersionCheckURL=" + server.url("/elsewhere/version.ini").toUtf8() + "\n");
    f.app->initialize();
    EXPECT_EQ(f.app->CheckNewVersion(), VersionCheckResult::UpToDate);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text, kNoNewVersion);
}
