/*
 * Tests InsertPageBlock, which backs a page up to ".bak" and rewrites it with CRLF line ends and
 * the page search block after its first body tag, and CreatePageSearchEngine, which does this for
 * a list of pages and writes psearchfunc.js, made by PageSearchScript from the shipped escaped
 * source, into each page's folder. Failures arrive through the report's message callback, and
 * planted links must be replaced, never written through.
 */
#include "generator/JsEscape.h"
#include "generator/PageSearch.h"
#include "generator/WebPageFile.h"
#include "platform/Translator.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;
using vexora::test::FileSizeLimit;
using vexora::test::ReadOnlyFolder;

namespace {

// The block as it must stand in a page, line by line.
const QByteArray kBlockLines
    = "<!-- ********* BEGIN Vexora Code for page search engine ********* -->\r\n"
      "<form name=\"psearform\" action=\"\" onSubmit=\"psearch(document.psearform, "
      "parent.frames['self']); return false\">\r\n"
      "<p align=\"center\">\r\n"
      "<input type=\"text\" name=\"psearwords\" size=\"30\">&nbsp;<input type=\"submit\" "
      "value=\"Search Page\" ACCESSKEY=\"s\">\r\n"
      "<br><font size=2>(Press \"Alt+s\" to search page automatically)</font>\r\n"
      "<p align=\"left\">\r\n"
      "</form>\r\n"
      "<script LANGUAGE=\"JavaScript\" src=\"psearchfunc.js\"> </script>\r\n"
      "<!-- ********* END Vexora Code for page search engine ********* -->\r\n"
      "\r\n";

// What comes right after the body tag's ">": a blank line, then the block.
const QByteArray kInserted = "\r\n\r\n" + kBlockLines;

// Collects the texts a report shows; report() hands out callbacks that capture this, so a Messages
// must outlive every report it gives.
struct Messages
{
    QStringList shown;
    BuildReport report()
    {
        BuildReport r;
        r.message = [this](const QString &text) { shown << text; };
        return r;
    }
};

// Each test gets its own temporary folder, message list, and a translator without a language file,
// so messages come in English.
class PageSearchTest : public ::testing::Test
{
protected:
    // Writes the content under the temporary folder and returns the full path.
    QString page(const QString &relative, const QByteArray &content) const
    {
        return dir.write(relative, content);
    }

    test::TempDir dir;
    Messages messages;
    Translator english;
};

// The block follows the ">" that closes the first body tag in any letter case, however many lines
// the tag spans; a ">" earlier on the line does not count, text after the tag moves behind the
// block, a second body is left alone. Without a body only line ends change, a last line gets CRLF,
// and an empty page stays empty.
TEST_F(PageSearchTest, InsertsTheBlockAfterTheFirstBodyTag)
{
    // Each case writes the page anew at the same path, so the .bak check shows the backup is
    // replaced every run.
    const struct
    {
        const char *name;
        QByteArray page;
        QByteArray expected;
    } cases[] = {
        { "tag and text on one line", "<BODY bgcolor=\"white\">Hello",
            "<BODY bgcolor=\"white\">" + kInserted + "Hello\r\n" },
        { "tag ends the line", "<html>\n<body>\n<p>x</p>\n",
            "<html>\r\n<body>" + kInserted + "<p>x</p>\r\n" },
        { "tag over two lines", "<body\n onload=\"x()\">after\nend\n",
            "<body\r\n onload=\"x()\">" + kInserted + "after\r\nend\r\n" },
        { "tag over three lines", "<body\r\nclass=a\r\nid=b>\r\n",
            "<body\r\nclass=a\r\nid=b>" + kInserted },
        { "two bodies", "<body>\n<BODY>\n", "<body>" + kInserted + "<BODY>\r\n" },
        { "'>' before the tag is not its end", "<html><body\n>x\n",
            "<html><body\r\n>" + kInserted + "x\r\n" },
        { "no body: line breaks only", "<p>a</p>\r\n<p>b</p>\nlast",
            "<p>a</p>\r\n<p>b</p>\r\nlast\r\n" },
        { "empty page", "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = page(QStringLiteral("site/index.html"), c.page);
        // Success in every case, with no message shown.
        EXPECT_TRUE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
        EXPECT_EQ(test::readFile(path), c.expected);
        EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), c.page);
        EXPECT_EQ(messages.shown, QStringList());
    }
}

TEST_F(PageSearchTest, ASecondRunAddsASecondBlock)
{
    // The first block is not recognised: after the new block come the first run's blank line and
    // block as ordinary lines.
    const QString path = page(QStringLiteral("index.html"), "<body>\n");
    ASSERT_TRUE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
    ASSERT_TRUE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
    // The first block and the blank line before it are copied as lines of the page.
    EXPECT_EQ(test::readFile(path), "<body>" + kInserted + "\r\n" + kBlockLines);
    // The backup is the page as the first run left it, not the original.
    EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), "<body>" + kInserted);
}

TEST_F(PageSearchTest, TheNewPageKeepsTheOldAccessRights)
{
    // Owner-only rights, which the rewritten page must keep rather than take the rights of a new
    // file.
    const QString path = page(QStringLiteral("private.html"), "<body>\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(chmod(name.constData(), 0600), 0);
    ASSERT_TRUE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
    struct stat info
    {
    };
    ASSERT_EQ(stat(name.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PageSearchTest, APageThatCannotBeRewrittenKeepsItsContent)
{
    // Three ways for the rewrite to fail; in each the page keeps its content and exactly one
    // message is shown.
    const QByteArray content = "<body>\nHello\n";
    {
        SCOPED_TRACE("read-only folder: no backup");
        const QString path = page(QStringLiteral("ro/index.html"), content);
        {
            // The folder is read-only only within this scope, so the backup cannot be made there.
            ReadOnlyFolder readOnly(dir, QStringLiteral("ro"));
            EXPECT_FALSE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].startsWith(
            QStringLiteral("Backup file '%1' to '%1.bak' failure! \n").arg(path)))
            << messages.shown[0].toStdString();
        EXPECT_EQ(test::readFile(path), content);
        // No backup file is left behind.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
    }
    messages.shown.clear();
    {
        SCOPED_TRACE("read-only folder with a writable backup: the backup is not written into");
        const QString path = page(QStringLiteral("ro2/index.html"), content);
        // An older backup already in the folder, itself writable.
        page(QStringLiteral("ro2/index.html.bak"), "old backup");
        {
            ReadOnlyFolder readOnly(dir, QStringLiteral("ro2"));
            EXPECT_FALSE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].startsWith(
            QStringLiteral("Backup file '%1' to '%1.bak' failure! \n").arg(path)))
            << messages.shown[0].toStdString();
        EXPECT_EQ(test::readFile(path), content);
        // The old backup is left as it was rather than written into.
        EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), "old backup");
    }
    messages.shown.clear();
    {
        SCOPED_TRACE("the disk fills while the page is written");
        const QString path = page(QStringLiteral("full/index.html"), content);
        {
            // Files written within this scope may not grow past 200 bytes; the page with its block
            // is larger, so the write fails part way.
            FileSizeLimit limit(200);
            EXPECT_FALSE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(
            messages.shown[0].startsWith(QStringLiteral("Write file '%1' failure!").arg(path)))
            << messages.shown[0].toStdString();
        // The page still holds its original content after the failed write.
        EXPECT_EQ(test::readFile(path), content);
    }
}

TEST_F(PageSearchTest, ALinkPlantedWhereTheCopyGoesIsReplacedNotFollowed)
{
    // Another user of the site's folder links the copy's name to the owner's shell start file.
    const QString outside = dir.write(QStringLiteral("home/.bashrc"), "the owner's shell\n");
    // A plain page whose backup name leads to a file outside the site.
    const QString path = page(QStringLiteral("site/index.html"), "<body>\n");
    ASSERT_TRUE(QFile::link(outside, path + QStringLiteral(".bak")));

    EXPECT_TRUE(InsertPageBlock(path, kPageSearchBlock, messages.report(), english));

    // The link's target keeps its content, and .bak becomes a real file holding the original page.
    EXPECT_EQ(test::readFile(outside), "the owner's shell\n");
    EXPECT_FALSE(QFileInfo(path + QStringLiteral(".bak")).isSymLink());
    EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), "<body>\n");
    EXPECT_EQ(test::readFile(path), "<body>" + kInserted);
    // The replacement is shown as one message, ReplacedLinkNotice for the backup's path.
    EXPECT_EQ(
        messages.shown, QStringList(ReplacedLinkNotice(english, path + QStringLiteral(".bak"))));
}

// PageSearchScript drops CR and LF and wraps the rest, unescaped again, in eval(unescape("...")):
// "%20a\r\n%0Ab\nc\n" gives "%20a%0Abc", and an empty source an empty string.
TEST(PageSearchScript, IsOneLineAroundTheSourceLines)
{
    const struct
    {
        QByteArray source;
        QByteArray script;
    } cases[] = {
        { "%20a\r\n%0Ab\nc\n", "eval(unescape(\"%20a%0Abc\"));" },
        { "%41", "eval(unescape(\"%41\"));" },
        { "", "eval(unescape(\"\"));" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageSearchScript(c.source), c.script) << c.source.toStdString();
}

class CreatePageSearchEngineTest : public PageSearchTest
{
protected:
    // The shipped script stands in program/Script/JS as escaped lines with mixed line ends.
    void SetUp() override
    {
        scripts = dir.file(QStringLiteral("program/Script"));
        dir.write(QStringLiteral("program/Script/JS/psearchfunc.js"), "%66%75\r\n%6E%63\nx\n");
    }

    QString scripts;
    // The three source lines joined: %66%75, %6E%63 and x.
    const QByteArray script = "eval(unescape(\"%66%75%6E%63x\"));";
};

TEST_F(CreatePageSearchEngineTest, AddsTheBlockToEachPageAndTheScriptToEachFolder)
{
    // Pages in two folders, one .htm and one .php, and an older script already in the sub-folder.
    const QString a = page(QStringLiteral("site/a.html"), "<body>\n");
    const QString b = page(QStringLiteral("site/b.htm"), "<BODY class=x>text\n");
    const QString c = page(QStringLiteral("site/sub/c.php"), "<body>\n");
    page(QStringLiteral("site/sub/psearchfunc.js"), "an older script\n");

    EXPECT_TRUE(CreatePageSearchEngine({ a, b, c }, scripts, english, messages.report()));

    EXPECT_EQ(messages.shown, QStringList());
    EXPECT_EQ(test::readFile(a), "<body>" + kInserted);
    EXPECT_EQ(test::readFile(b), "<BODY class=x>" + kInserted + "text\r\n");
    EXPECT_EQ(test::readFile(c), "<body>" + kInserted);
    // Each folder holding a page gets the script once; the older one is overwritten.
    EXPECT_EQ(dir.read(QStringLiteral("site/psearchfunc.js")), script);
    EXPECT_EQ(dir.read(QStringLiteral("site/sub/psearchfunc.js")), script);
}

TEST_F(CreatePageSearchEngineTest, LinksPlantedForThePageAndTheScriptAreReplaced)
{
    const QString profile = dir.write(QStringLiteral("home/.profile"), "the owner's profile\n");
    const QString draft = dir.write(QStringLiteral("home/draft.html"), "<body>\ndraft\n");
    // The page itself is a link to a draft outside the site.
    const QString a = dir.file(QStringLiteral("site/a.html"));
    QDir().mkpath(dir.file(QStringLiteral("site")));
    ASSERT_TRUE(QFile::link(draft, a));
    ASSERT_TRUE(QFile::link(profile, dir.file(QStringLiteral("site/psearchfunc.js"))));

    EXPECT_TRUE(CreatePageSearchEngine({ a }, scripts, english, messages.report()));

    EXPECT_EQ(test::readFile(profile), "the owner's profile\n");
    EXPECT_EQ(test::readFile(draft), "<body>\ndraft\n");
    // The page becomes a real file holding the draft's content with the block; the draft keeps its
    // own.
    EXPECT_EQ(test::readFile(a), "<body>" + kInserted + "draft\r\n");
    EXPECT_EQ(dir.read(QStringLiteral("site/psearchfunc.js")), script);
    EXPECT_FALSE(QFileInfo(a).isSymLink());
    // One notice per replaced link, the page's before the script's.
    EXPECT_EQ(messages.shown,
        QStringList({ ReplacedLinkNotice(english, a),
            ReplacedLinkNotice(english, dir.file(QStringLiteral("site/psearchfunc.js"))) }));
}

TEST_F(CreatePageSearchEngineTest, TheShippedScriptArrivesWhole)
{
    // The staged script is the escaped form of the readable source, in lines.
    const QString staged = QStringLiteral(VEXORA_TEST_RESOURCES "/Script");
    // The readable source from the source tree; the staged file must be its escaped form split
    // over lines.
    const QByteArray readable = test::readFile(
        QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/JS/psearchfunc.source.js"));
    ASSERT_FALSE(readable.isEmpty());
    // The staged file has line breaks, so this checks that joining its lines restores exactly the
    // escape of the whole source.
    ASSERT_TRUE(test::readFile(PageSearchSourcePath(staged)).contains('\n'));
    const QString a = page(QStringLiteral("site/a.html"), "<body>\n");

    ASSERT_TRUE(CreatePageSearchEngine({ a }, staged, english, messages.report()));

    EXPECT_EQ(dir.read(QStringLiteral("site/psearchfunc.js")),
        "eval(unescape(\"" + JsEscape(QString::fromUtf8(readable)) + "\"));");
}

TEST_F(CreatePageSearchEngineTest, WithoutTheShippedScriptNothingIsTouched)
{
    // Without the shipped script the command must change nothing.
    QFile::remove(scripts + QStringLiteral("/JS/psearchfunc.js"));
    const QString a = page(QStringLiteral("site/a.html"), "<body>\n");
    // The key is the English message without its line break, and the Swedish lookup still finds
    // it.
    const QString translated = dir.write(QStringLiteral("Svenska.ini"),
        "[String]\nThe system file is damaged!You must reinstall this software.=Systemfilen "
        "är skadad!\n");
    Translator svenska;
    svenska.setLanguageFile(translated);

    // Both calls fail, each reporting in its own translator's language.
    EXPECT_FALSE(CreatePageSearchEngine({ a }, scripts, english, messages.report()));
    EXPECT_FALSE(CreatePageSearchEngine({ a }, scripts, svenska, messages.report()));

    EXPECT_EQ(messages.shown,
        QStringList(
            { QStringLiteral("The system file is damaged!\nYou must reinstall this software."),
                QStringLiteral("Systemfilen är skadad!") }));
    EXPECT_EQ(test::readFile(a), "<body>\n");
    // The page is untouched and no script written: the source is checked before any page.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("site/psearchfunc.js"))));
}

TEST_F(CreatePageSearchEngineTest, APageThatFailsDoesNotStopTheOthers)
{
    // The folder exists but the page does not, so its backup fails.
    const QString missing = dir.file(QStringLiteral("one/gone.html"));
    QDir().mkpath(dir.file(QStringLiteral("one")));
    const QString b = page(QStringLiteral("two/b.html"), "<body>\n");

    // A failed page gives a message, yet the command still succeeds.
    EXPECT_TRUE(CreatePageSearchEngine({ missing, b }, scripts, english, messages.report()));

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Backup file '%1'").arg(missing)));
    // The failed page's folder still gets the script.
    EXPECT_EQ(dir.read(QStringLiteral("one/psearchfunc.js")), script);
    EXPECT_EQ(test::readFile(b), "<body>" + kInserted);
    EXPECT_EQ(dir.read(QStringLiteral("two/psearchfunc.js")), script);
}

TEST_F(CreatePageSearchEngineTest, AScriptThatCannotBeWrittenEndsTheCommand)
{
    // Pages in two folders, handled in list order.
    const QString a = page(QStringLiteral("one/a.html"), "<body>\n");
    const QString b = page(QStringLiteral("two/b.html"), "<body>\n");
    {
        SCOPED_TRACE("the old script cannot be removed");
        // A folder of that name that is not empty cannot be deleted as a file.
        dir.write(QStringLiteral("one/psearchfunc.js/keep"), "x");
        // Failing folder one's script ends the command: a already has its block, b is untouched.
        EXPECT_FALSE(CreatePageSearchEngine({ a, b }, scripts, english, messages.report()));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(
            messages.shown[0].startsWith(QStringLiteral("Overwrite file '%1' failure! \n")
                                             .arg(dir.file(QStringLiteral("one/psearchfunc.js")))))
            << messages.shown[0].toStdString();
        EXPECT_EQ(test::readFile(a), "<body>" + kInserted);
        EXPECT_EQ(test::readFile(b), "<body>\n");
        // Clears the obstacle for the next case.
        QDir(dir.file(QStringLiteral("one/psearchfunc.js"))).removeRecursively();
    }
    messages.shown.clear();
    {
        SCOPED_TRACE("the folder is read-only");
        // Removes the backup the first case left.
        QFile::remove(a + QStringLiteral(".bak"));
        // With folder one read-only, a's backup and then the script fail: two messages in that
        // order.
        ReadOnlyFolder readOnly(dir, QStringLiteral("one"));
        EXPECT_FALSE(CreatePageSearchEngine({ a, b }, scripts, english, messages.report()));
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Backup file '%1'").arg(a)));
        EXPECT_EQ(messages.shown[1],
            QStringLiteral("Open file \"%1\" for write failure! Make sure you have right to "
                           "write the file.")
                .arg(dir.file(QStringLiteral("one/psearchfunc.js"))));
    }
    // b is still untouched after both failures.
    EXPECT_EQ(test::readFile(b), "<body>\n");
    messages.shown.clear();
    {
        SCOPED_TRACE("the shipped script cannot be read");
        const QString source = scripts + QStringLiteral("/JS/psearchfunc.js");
        // The shipped script's path becomes a folder, so it exists but cannot be read as a file.
        QFile::remove(source);
        QDir().mkpath(source);
        EXPECT_FALSE(CreatePageSearchEngine({ b }, scripts, english, messages.report()));
        // This one message and nothing else is shown.
        EXPECT_EQ(messages.shown,
            QStringList(QStringLiteral("Open file '%1' failure! Please retry later.").arg(source)));
    }
}

} // namespace
