/*
 * Tests the search-form helpers. ExtractSearchForm finds the first form tag named formSear on a
 * page and returns it through its closing tag. ClearFormAction empties only the action attribute
 * of that form's opening tag. SearchFormCode combines the two with include lines chosen by the
 * script type and submit mode. FormPreviewHtml, TemplateSearchPage and TemplateSetNames are
 * checked against temporary folders and the shipped template folder. Script types 0, 1 and 2
 * produce the JavaScript, ASP and PHP include lines respectively.
 */
#include "generator/SearchFormCode.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;

namespace {

TEST(SearchForm, IsRecognisedByTheNameOfItsTag)
{
    // The name must stand alone as the value of a form tag's name attribute. A letter or digit on
    // either side, another attribute, text outside the tag, or a form with no closing tag all give
    // an empty string. The returned form keeps the page's case but normalises line breaks and the
    // blank in the closing tag, and it ends at the first closing tag.
    const struct
    {
        const char *name;
        const char *page;
        const char *form; // "" when the page holds no search form
    } cases[] = {
        { "upper case, no quotes",
            "<BODY>\n<FORM NAME=formSear ACTION=search.php>\n<input name=q>\n</FORM>\n</BODY>",
            "<FORM NAME=formSear ACTION=search.php>\n<input name=q>\n</FORM>" },
        { "a letter after the name", "<form name=\"formSearch\">\n</form>\n", "" },
        { "a letter before the name", "<form name=\"myformSear\">\n</form>\n", "" },
        { "a digit after the name", "<form name='formSear2'>\n</form>\n", "" },
        { "opens and closes on one line",
            "<p>Find: <form name=\"formSear\" action=\"s.html\"><input name=q></form></p>\n",
            "<form name=\"formSear\" action=\"s.html\"><input name=q></form>" },
        { "closing tag with a blank", "<form name=\"formSear\">\n<input name=q>\n</FORM >\n",
            "<form name=\"formSear\">\n<input name=q>\n</FORM>" },
        { "tag begun on earlier lines",
            "<div>\n<form method=\"get\"\n  class=\"box\" name = \"formSear\"\n  "
            "action=\"s.php\">\n</form>\n",
            "<form method=\"get\"\n  class=\"box\" name = \"formSear\"\n  "
            "action=\"s.php\">\n</form>" },
        { "CR LF and CR line breaks", "<form name=\"formSear\">\r\n<input>\r</form>\r\n",
            "<form name=\"formSear\">\n<input>\n</form>" },
        { "named by another attribute", "<form id=\"formSear\">\n</form>\n", "" },
        { "the value of another attribute", "<form name=\"x\" title=\"formSear\">\n</form>\n", "" },
        { "outside any form tag", "<form name=\"a\"></form>\n<p>formSear</p>\n", "" },
        { "a tag closed before the name", "<form name=\"a\">formSear\n</form>\n", "" },
        { "the first search form only",
            "<form name=formSear>1</form>\n<form name=formSear>2</form>\n",
            "<form name=formSear>1</form>" },
        { "a form that never closes", "<form name=\"formSear\">\n<input name=q>\n", "" },
        { "empty page", "", "" },
    };
    // Pages are decoded from UTF-8 and compared as QString.
    for (const auto &c : cases)
        EXPECT_EQ(ExtractSearchForm(QString::fromUtf8(c.page)), QString::fromUtf8(c.form))
            << c.name;
}

TEST(SearchForm, SubmittingToItselfEmptiesTheActionOfTheFormTagOnly)
{
    // Only the opening tag's action value is emptied. Its quote style is kept, and double quotes
    // are added when there were none; spaces and line breaks around '=' stay. A data-action
    // attribute, a value reading "action", an input named action after the tag, and a value whose
    // quote never closes are all left alone.
    const struct
    {
        const char *form;
        const char *cleared;
    } cases[] = {
        { "<form name=\"formSear\" action=\"search.asp\" method=\"get\">",
            "<form name=\"formSear\" action=\"\" method=\"get\">" },
        { "<form name=formSear action=search.html method=get>",
            "<form name=formSear action=\"\" method=get>" },
        { "<FORM NAME=formSear ACTION=search.php>", "<FORM NAME=formSear ACTION=\"\">" },
        { "<form name=formSear action = 's.php' >", "<form name=formSear action = '' >" },
        { "<form name=formSear\naction=\n\"s.php\">", "<form name=formSear\naction=\n\"\">" },
        { "<form data-action=\"x\" name=formSear action=\"s\">",
            "<form data-action=\"x\" name=formSear action=\"\">" },
        { "<form name=formSear title=\"action\" action=\"s\">",
            "<form name=formSear title=\"action\" action=\"\">" },
        { "<form name=formSear>\n<input name=\"action\" value=\"x\">",
            "<form name=formSear>\n<input name=\"action\" value=\"x\">" },
        { "<form name=formSear action=\"unclosed>", "<form name=formSear action=\"unclosed>" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClearFormAction(QString::fromUtf8(c.form)), QString::fromUtf8(c.cleared))
            << c.form;
}

TEST(SearchForm, CodeForEachEngineAndSubmitMode)
{
    const QString page = QStringLiteral(
        "<body>\n<form name=\"formSear\" action=\"search.x\" method=\"get\">\n</form>\n");
    const QString form
        = QStringLiteral("<form name=\"formSear\" action=\"search.x\" method=\"get\">\n</form>");
    const QString itself
        = QStringLiteral("<form name=\"formSear\" action=\"\" method=\"get\">\n</form>\n");
    const QString js = QStringLiteral(
        "<script type=\"text/javascript\" language=\"JavaScript\" src=\"webdata.js\"> </script>\n"
        "<script type=\"text/javascript\" language=\"JavaScript\" src=\"searchfunc.js\"> "
        "</script>");
    const QString asp = QStringLiteral(
        "<!-- #include file=\"webdata.asp\" -->\n<!-- #include file=\"searchfunc.asp\" -->");
    const QString phpData = QStringLiteral("<?php include(\"webdata.php\"); ?>\n");
    const QString phpScript = QStringLiteral("<?php include(\"searchfunc.php\"); ?>");
    // The Itself result is the form with its action cleared and a trailing newline, followed by
    // the engine's include lines. For PHP with the database option, the webdata include is left
    // out.
    const struct
    {
        int type;
        bool database;
        QString itself;
    } cases[] = {
        { 0, false, itself + js },
        // "Use database" does not apply to JavaScript.
        { 0, true, itself + js },
        { 1, false, itself + asp },
        // The ASP engine is built with webdata.asp with or without the option.
        { 1, true, itself + asp },
        { 2, false, itself + phpData + phpScript },
        { 2, true, itself + phpScript },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", database " << c.database);
        // SearchPage mode returns the extracted form unchanged for every engine and option. A page
        // without a form gives an empty string even in Itself mode.
        EXPECT_EQ(SearchFormCode(page, c.type, c.database, SubmitMode::SearchPage), form);
        EXPECT_EQ(SearchFormCode(page, c.type, c.database, SubmitMode::Itself), c.itself);
        EXPECT_EQ(SearchFormCode(
                      QStringLiteral("<p>no form</p>"), c.type, c.database, SubmitMode::Itself),
            QString());
    }
}

TEST(SearchForm, TheShippedTemplatesHoldASearchForm)
{
    // The source directory is a string macro from the build, joined to the path at compile time.
    // An empty user folder is passed to TemplateSearchPage.
    const QString templates = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Template");
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const QString page = TemplateSearchPage(templates, {}, type, QStringLiteral("Simple"));
        const QString form = ExtractSearchForm(QString::fromUtf8(test::readFile(page)));
        EXPECT_TRUE(form.startsWith(QLatin1String("<form name=\"formSear\" action=\"search.")))
            << form.toStdString();
        EXPECT_TRUE(form.endsWith(QLatin1String("</form>")));
        EXPECT_TRUE(form.contains(QLatin1String("name=\"q\"")));
    }
}

TEST(SearchForm, PreviewLeavesOutTheJavaScriptIncludesOnly)
{
    const QString code
        = QStringLiteral("<form name=formSear></form>\n<script src=\"webdata.js\"> </script>\n"
                         "<SCRIPT type=x SRC='searchfunc.js'></SCRIPT >\n<script>var a;</script>");
    // For type 0, the two script tags loading webdata.js and searchfunc.js are removed whatever
    // their case, quoting or closing-tag spacing, and the newlines after them stay. Other script
    // tags remain. For type 2, the code is only wrapped in the HTML skeleton.
    EXPECT_EQ(FormPreviewHtml(code, 0),
        QStringLiteral("<HTML><HEAD></HEAD><BODY><form name=formSear></form>\n\n\n<script>var "
                       "a;</script></BODY></HTML>"));
    EXPECT_EQ(FormPreviewHtml(code, 2),
        QStringLiteral("<HTML><HEAD></HEAD><BODY>") + code + QStringLiteral("</BODY></HTML>"));
}

TEST(TemplateSets, TheUsersSetOfTheSameNameWins)
{
    // For type 2, the PHP folders of both roots are listed once each and sorted without regard to
    // case, so apple precedes Dark, and the user copy of Simple is the one found. Type 0 lists
    // only the JS folder.
    test::TempDir dir;
    dir.write(QStringLiteral("shipped/PHP/Simple/search.php"), "shipped");
    dir.write(QStringLiteral("shipped/PHP/Dark/search.php"), "dark");
    dir.write(QStringLiteral("shipped/JS/Other/search.html"), "js");
    dir.write(QStringLiteral("user/PHP/Simple/search.php"), "mine");
    dir.write(QStringLiteral("user/PHP/apple/search.php"), "apple");
    const QString shipped = dir.file(QStringLiteral("shipped"));
    const QString user = dir.file(QStringLiteral("user"));
    EXPECT_EQ(TemplateSetNames(shipped, user, 2), (QStringList { "apple", "Dark", "Simple" }));
    EXPECT_EQ(
        test::readFile(TemplateSearchPage(shipped, user, 2, QStringLiteral("Simple"))), "mine");
    EXPECT_EQ(test::readFile(TemplateSearchPage(shipped, user, 2, QStringLiteral("Dark"))), "dark");
    EXPECT_EQ(TemplateSetNames(shipped, user, 0), QStringList { "Other" });
}

} // namespace
