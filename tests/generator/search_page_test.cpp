/*
 * Tests RewriteSearchPage, which reads a template page, changes its lines according to
 * SearchPageSettings and writes the result over the output page, reporting failures through
 * BuildReport::message. The SearchPageTest fixture writes the same bytes as both template and
 * output, runs the rewrite and returns the output file's bytes. It keeps the return value in
 * result and each message in messages. The cases cover the form target, removing the webdata
 * include, cutting out the result frame, CR LF line endings, the JavaScript inline-frame page, and
 * failures to open, create or fully write a file.
 */
#include "generator/SearchPage.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;
using vexora::test::FileSizeLimit;

namespace {

// Values for SearchPageSettings::ScriptType as used throughout these tests.
enum Script { JS = 0, ASP = 1, PHP = 2 };

// OutPutTarget is fixed to main, which the cases expect to appear for window types 2 and 3.
SearchPageSettings settings(int scriptType, int windowType, int useDatabase = 0)
{
    SearchPageSettings s;
    s.ScriptType = scriptType;
    s.OutputWindowType = windowType;
    s.OutPutTarget = "main";
    s.UseDatabaseSearch = useDatabase;
    return s;
}

class SearchPageTest : public ::testing::Test
{
protected:
    // Rewrites a template holding `page` as the build does: the template's
    // page is in the output folder already and gets replaced.
    QByteArray rewrite(const SearchPageSettings &s, const QByteArray &page)
    {
        // Both files get the page, so when a rewrite leaves the output alone the read-back still
        // shows the copied page.
        const QString from = dir.write(QStringLiteral("template/search.page"), page);
        const QString to = dir.write(QStringLiteral("output/search.page"), page);
        // result is overwritten on every call, so each check reads it right after the rewrite it
        // belongs to.
        result = RewriteSearchPage(s, from, to, report());
        return test::readFile(to);
    }

    BuildReport report()
    {
        BuildReport r;
        // The lambda captures this, so the report stays valid only while the fixture lives.
        // Messages pile up across calls until a test clears them.
        r.message = [this](const QString &text) { messages << text; };
        return r;
    }

    test::TempDir dir;
    QStringList messages;
    bool result = false;
};

TEST_F(SearchPageTest, TheFormGetsTheResultsTarget)
{
    const QByteArray form = "<form name=\"formSear\" method=\"get\">\n";
    // For ASP and PHP, window type 0 adds no target, 1 adds _blank, and 2 and 3 add OutPutTarget.
    // JavaScript pages get no target. Each line comes back ending in CR LF.
    const struct
    {
        int script;
        int window;
        QByteArray line;
    } cases[] = {
        { ASP, 0, "<form name=\"formSear\" method=\"get\">" },
        { ASP, 1, "<form name=\"formSear\" target=\"_blank\" method=\"get\">" },
        { ASP, 2, "<form name=\"formSear\" target=\"main\" method=\"get\">" },
        { ASP, 3, "<form name=\"formSear\" target=\"main\" method=\"get\">" },
        { PHP, 0, "<form name=\"formSear\" method=\"get\">" },
        { PHP, 1, "<form name=\"formSear\" target=\"_blank\" method=\"get\">" },
        { PHP, 2, "<form name=\"formSear\" target=\"main\" method=\"get\">" },
        { PHP, 3, "<form name=\"formSear\" target=\"main\" method=\"get\">" },
        { JS, 1, "<form name=\"formSear\" method=\"get\">" },
        { JS, 2, "<form name=\"formSear\" method=\"get\">" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "script " << c.script << ", window " << c.window);
        EXPECT_EQ(rewrite(settings(c.script, c.window), form), c.line + "\r\n");
        EXPECT_TRUE(result);
        // A successful rewrite reports nothing, so messages stays empty across every case.
        EXPECT_EQ(messages, QStringList());
    }
}

TEST_F(SearchPageTest, TheTargetGoesSixteenCharactersAfterTheFormName)
{
    // The target text goes in sixteen bytes after the start of name="formSear", which is fifteen
    // bytes long, so it lands after whatever single byte follows. A line that ends at the name
    // gets it at its end. Only the first match on a line changes, and NAME or formsear does not
    // match.
    const struct
    {
        QByteArray line;
        QByteArray expected;
    } cases[] = {
        // The one character after the name may be anything.
        { "<form name=\"formSear\">", "<form name=\"formSear\">target=\"_blank\" " },
        // A line that ends sooner gets the target at its end.
        { "<form name=\"formSear\"", "<form name=\"formSear\"target=\"_blank\" " },
        { "name=\"formSear\" a name=\"formSear\" b",
            "name=\"formSear\" target=\"_blank\" a name=\"formSear\" b" },
        // The name is matched with its case.
        { "<form NAME=\"formSear\" >", "<form NAME=\"formSear\" >" },
        { "<form name=\"formsear\" >", "<form name=\"formsear\" >" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(rewrite(settings(ASP, 1), c.line + "\n"), c.expected + "\r\n")
            << c.line.toStdString();
}

TEST_F(SearchPageTest, TheWebDataIncludeGoesWhenTheSearchReadsADatabase)
{
    // The ASP include shrinks to an empty comment and each PHP include is blanked inside its tag,
    // leaving spaces. Each applies only to its own script type and only when the database option
    // is set; JavaScript is never changed.
    const QByteArray page = "<!--#include file=\"webdata.asp\"-->\n"
                            "<?php include(\"webdata.php\"); include(\"webdata.php\"); ?>\n";
    const struct
    {
        int script;
        int database;
        QByteArray expected;
    } cases[] = {
        { ASP, 1, "<!---->\r\n<?php include(\"webdata.php\"); include(\"webdata.php\"); ?>\r\n" },
        { PHP, 1, "<!--#include file=\"webdata.asp\"-->\r\n<?php   ?>\r\n" },
        { ASP, 0,
            "<!--#include file=\"webdata.asp\"-->\r\n"
            "<?php include(\"webdata.php\"); include(\"webdata.php\"); ?>\r\n" },
        { PHP, 0,
            "<!--#include file=\"webdata.asp\"-->\r\n"
            "<?php include(\"webdata.php\"); include(\"webdata.php\"); ?>\r\n" },
        { JS, 1,
            "<!--#include file=\"webdata.asp\"-->\r\n"
            "<?php include(\"webdata.php\"); include(\"webdata.php\"); ?>\r\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "script " << c.script << ", database " << c.database);
        EXPECT_EQ(rewrite(settings(c.script, 0, c.database), page), c.expected);
    }
}

TEST_F(SearchPageTest, TheResultFrameGoesUnlessTheResultsShowInIt)
{
    // With window type 2, an IFRAME tag named result, in this exact case, is cut from its start
    // through </IFRAME>. Text before the start and after the end is kept on its own lines, and
    // lines wholly inside are dropped. An end seen before any start does not count, and a frame
    // that never ends drops the rest of the page.
    const struct
    {
        const char *name;
        QByteArray page;
        QByteArray expected;
    } cases[] = {
        { "one line", "<IFRAME src=\"x\" name=\"result\"></IFRAME>text\n", "text\r\n" },
        { "text on both sides", "a<IFRAME name=\"result\" src=\"x\"></IFRAME>b\nc\n",
            "ab\r\nc\r\n" },
        { "over lines", "<p>a<IFRAME name=\"result\"\nsrc=\"x\">\nno frames\n</IFRAME>b\nc\n",
            "<p>a\r\nb\r\nc\r\n" },
        { "the end line holds only the end", "x<IFRAME name=\"result\">\n</IFRAME>\ny\n",
            "x\r\n\r\ny\r\n" },
        { "an end before the start does not count",
            "</IFRAME><IFRAME name=\"result\">\ndropped\n</IFRAME>kept\n",
            "</IFRAME>\r\nkept\r\n" },
        { "a frame that never ends drops the rest", "a<IFRAME name=\"result\">\nb\nc\n", "a\r\n" },
        { "another frame stays", "<IFRAME name=\"menu\"></IFRAME>\n",
            "<IFRAME name=\"menu\"></IFRAME>\r\n" },
        { "the markers are matched with their case",
            "<iframe name=\"result\"></iframe>x\n<IFRAME NAME=\"result\"></IFRAME>\n",
            "<iframe name=\"result\"></iframe>x\r\n<IFRAME NAME=\"result\"></IFRAME>\r\n" },
    };
    for (const int script : { JS, ASP, PHP }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", script " << script);
            EXPECT_EQ(rewrite(settings(script, 2), c.page), c.expected);
        }
    }
    // With window type 3 the frame is kept for ASP and PHP.
    const QByteArray frame = "<IFRAME src=\"x\" name=\"result\"></IFRAME>text\n";
    EXPECT_EQ(
        rewrite(settings(ASP, 3), frame), "<IFRAME src=\"x\" name=\"result\"></IFRAME>text\r\n");
    EXPECT_EQ(
        rewrite(settings(PHP, 3), frame), "<IFRAME src=\"x\" name=\"result\"></IFRAME>text\r\n");
}

TEST_F(SearchPageTest, AllChangesApplyToOneLine)
{
    const QByteArray line
        = "<form name=\"formSear\" method=\"get\"><?php include(\"webdata.php\"); ?>"
          "<IFRAME name=\"result\"></IFRAME></form>\n";
    // All three changes meet on one line: the target goes in, the include is blanked and the frame
    // is cut out, with the text on each side joined.
    EXPECT_EQ(rewrite(settings(PHP, 2, 1), line),
        "<form name=\"formSear\" target=\"main\" method=\"get\"><?php  ?></form>\r\n");
}

TEST_F(SearchPageTest, LinesEndInCarriageReturnAndLineFeed)
{
    const struct
    {
        const char *name;
        QByteArray page;
    } cases[] = {
        { "CR LF", "<html>\r\n<body>\r\n\r\n</body>\r\n" },
        { "LF", "<html>\n<body>\n\n</body>\n" },
        { "mixed", "<html>\r\n<body>\n\r\n</body>" },
    };
    // Every output line ends in CR LF, including a last line that had no line ending at all.
    for (const auto &c : cases)
        EXPECT_EQ(rewrite(settings(PHP, 0), c.page), "<html>\r\n<body>\r\n\r\n</body>\r\n")
            << c.name;
}

TEST_F(SearchPageTest, AJavaScriptPageForAnInlineFrameStaysAsCopied)
{
    const QByteArray copied = "<IFRAME name=\"result\"></IFRAME>\n<form name=\"formSear\" >\n";
    dir.write(QStringLiteral("template/search.html"), "the template\n");
    const QString output = dir.write(QStringLiteral("output/search.html"), copied);
    // JavaScript with window type 3 returns true without touching the output, so the earlier copy
    // survives even though the template differs.
    EXPECT_TRUE(RewriteSearchPage(
        settings(JS, 3), dir.file(QStringLiteral("template/search.html")), output, report()));
    EXPECT_EQ(test::readFile(output), copied);
    // Any other window type rewrites a JavaScript page too.
    EXPECT_EQ(rewrite(settings(JS, 0), copied), "\r\n<form name=\"formSear\" >\r\n");
}

TEST_F(SearchPageTest, FailuresAreShownAndReported)
{
    const QString templatePage = dir.write(QStringLiteral("template/search.asp"), "<p>\n");
    const QString missingTemplate = dir.file(QStringLiteral("template/none.asp"));
    const QString output = dir.write(QStringLiteral("output/search.asp"), "copied\n");
    const QString noFolder = dir.file(QStringLiteral("missing/search.asp"));
    const QString openFailure = QStringLiteral("Open file \"%1\" failure! Please retry later.");
    const QString createFailure
        = QStringLiteral("Create file \"%1\" for write failure! Make sure you have right to write "
                         "the file.");
    // A missing template is reported before the output is created, so when both fail only the open
    // failure is named. Each failure returns false with exactly one message.
    const struct
    {
        const char *name;
        QString from;
        QString to;
        QString message;
    } cases[] = {
        { "no template", missingTemplate, output, openFailure.arg(missingTemplate) },
        { "no output folder", templatePage, noFolder, createFailure.arg(noFolder) },
        { "both: only the template is named", missingTemplate, noFolder,
            openFailure.arg(missingTemplate) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(RewriteSearchPage(settings(ASP, 0), c.from, c.to, report()));
        EXPECT_EQ(messages, QStringList(c.message));
    }

    messages.clear();
    // A 300-byte template is written while FileSizeLimit(100) is in force. The limit is scoped to
    // the block so that later file work in the fixture is not limited.
    const QString big = dir.write(QStringLiteral("template/big.asp"), QByteArray(300, 'x'));
    {
        // A page cut short by a full disk is not reported as written.
        FileSizeLimit limit(100);
        EXPECT_FALSE(RewriteSearchPage(settings(ASP, 0), big, output, report()));
    }
    ASSERT_EQ(messages.size(), 1);
    // Only the message prefix, which names the output path, is checked.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Write file '%1' failure!").arg(output)))
        << messages[0].toStdString();
}

} // namespace
