/*
 * Tests the search engine build end to end. BuildFixture lays out a temporary program folder with
 * tiny script sources and one template set per script type, creates an index database holding one
 * page, and points the settings at an empty output folder. Each test changes settings, calls
 * build(), then checks the returned file list, the bytes left in the output folder and what
 * arrived through the report's message, error and log callbacks. A build that returns false
 * becomes the marker "(ended early)", so one comparison checks both the outcome and the list.
 * LargeDataAdvice is checked on its own, without a build.
 */
#include "generator/BuildSearch.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;
using vexora::test::TempDir;
using vexora::test::readFile;

namespace {

// The schema is read from the source tree, so the database the fixture creates has the tables the
// build reads.
const QString kSchema = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql");

// A program folder with small script sources and one template set per script
// type, an index of one page, and an output folder.
struct BuildFixture
{
    // Holds the program's Script and Template folders, the project database and the out folder;
    // every path in the settings points inside it.
    TempDir dir;
    BuildSettings settings;
    Translator translator;
    // Filled by report.message: the tests expect exactly one entry when the build ends early and
    // none when it succeeds.
    QStringList messages;
    // Filled by report.error: problems the build reports and then works around, such as a refused
    // template name or a database that does not suit the script type.
    QStringList errors;
    // Filled by report.log; each replaced link is expected here as its ReplacedLinkLine.
    QStringList logs;
    BuildReport report;

    BuildFixture()
    {
        // The CRLF breaks are dropped when the script is wrapped: WritesTheSearchPageDataAndScript
        // expects eval(unescape("abcdef")) from these two lines.
        dir.write("Script/JS/searchfunc.js", "abc\r\ndef\r\n");
        dir.write("Script/ASP/searchfunc.js", "asp\n");
        dir.write("Script/ASP/searchfunc.asp", "Response.Write(1)\n");
        // Its text "Access" lets AspWithAccessIsBuiltWithoutTheDatabase show that this source is
        // left out of the built script.
        dir.write("Script/ASP/access/searchfuncaccess.asp", "Access\n");
        dir.write("Script/PHP/searchfunc.php", "echo 1;\n");
        // Differs from searchfunc.php's "echo 1;", so the MySQL test can tell which source the
        // script was built from.
        dir.write("Script/PHP/mysql/searchfuncmysql.php", "echo 2;\n");
        dir.write("Script/PHP/mysql/installdb.php", "<?php install(); ?>\n");
        // Appears in the output renamed to readme.txt, and only for PHP with MySQL.
        dir.write("Script/PHP/mysql/readme.dat", "Read me\n");
        // Every set gets the frame window files, a style sheet and an image in a sub-folder, so
        // each script type can be checked for which window files stay and whether sub-folders are
        // copied.
        for (const char *type : {"JS", "ASP", "PHP"}) {
            const QString set = QStringLiteral("Template/%1/Simple/").arg(QLatin1String(type));
            dir.write(set + "framesearch.html", "<frameset></frameset>\n");
            dir.write(set + "result.html", "<p>results</p>\n");
            dir.write(set + "style.css", "body{}\n");
            dir.write(set + "images/logo.svg", "<svg/>\n");
        }
        // The IFRAME named result is cut out unless the results go to an inline frame (window type
        // 3); the text "found" after it survives and marks this shipped set in later checks.
        dir.write("Template/JS/Simple/search.html",
                  "<form name=\"formSear\" action=\"search.html\">\n"
                  "<IFRAME src=\"result.html\" name=\"result\"></IFRAME>found\n");
        // The ASP page keeps this data include line; with PHP and MySQL the include's body is
        // dropped instead.
        dir.write("Template/ASP/Simple/search.asp",
                  "<form name=\"formSear\" method=\"get\">\n<!-- #include file=\"webdata.asp\" -->\n");
        dir.write("Template/PHP/Simple/search.php",
                  "<form name=\"formSear\" method=\"get\">\n<?php include(\"webdata.php\"); ?>\n");
        // The output folder exists and is empty; MakesAnOutputFolderThatIsGone points somewhere
        // that does not.
        QDir().mkpath(dir.file("out"));

        QString error;
        const QString database = dir.file("project/IndexData.db");
        QDir().mkpath(dir.file("project"));
        EXPECT_TRUE(CreateTemplateDatabase(database, readFile(kSchema), &error)) << error.toStdString();
        IndexDatabase db;
        EXPECT_TRUE(db.OpenIndexDatabase(database, &error)) << error.toStdString();
        CIndexedPageData page;
        page.url = "index.html";
        page.title = "Home";
        page.text = "Welcome home";
        page.size = 1;
        // The build writes these words and counts into webdata.js as "home,1,2" and "welcome,1,1".
        page.words = {{"home", 2}, {"welcome", 1}};
        EXPECT_TRUE(db.StorePage(false, 0, page, nullptr, &error)) << error.toStdString();
        db.CloseIndexDatabase();

        settings.scriptFolder = dir.file("Script");
        settings.templateFolder = dir.file("Template");
        settings.databasePath = database;
        // Messages quote this path as given, trailing slash included, and tests form file names by
        // appending to it.
        settings.OutputPath = dir.file("out") + "/";
        settings.OutPutTarget = "result";
        // Written into the script as ExcludedSearchWords=["and"];.
        settings.script.ExcludedSearchWords = "and";
        // The callbacks capture this, so a BuildFixture must stay where it was made; a copy would
        // still report into the original's lists.
        report.message = [this](const QString &text) { messages << text; };
        report.error = [this](const QString &text) { errors << text; };
        report.log = [this](const QString &text) { logs << text; };
    }

    // BuildSearchEngine lists the files it wrote; on failure the marker is appended to whatever it
    // listed, so comparing with the marker alone also proves nothing was listed.
    QStringList build()
    {
        QStringList files;
        if (!BuildSearchEngine(settings, translator, report, &files))
            files << "(ended early)";
        return files;
    }
    // Both take names relative to the output folder.
    QString out(const QString &name) const { return dir.file("out/" + name); }
    bool exists(const QString &name) const { return QFileInfo::exists(out(name)); }
};

} // namespace

// Each row gives script type (0 JavaScript, 1 ASP, 2 PHP), database use and type, window type, and
// the exact list in the order the build reports it. Window type 2 adds framesearch.html and
// result.html, type 3 adds result.html; only PHP with database type 1 adds installdb.php and
// config.php.
TEST(BuildSearch, ListsWhatEachScriptTypeAndWindowTypeLeaves)
{
    const struct
    {
        int scriptType, useDatabase, databaseType, windowType;
        QStringList files;
    } cases[] = {
            {0, 0, 0, 0, {"search.html", "webdata.js", "searchfunc.js"}},
            {0, 0, 0, 1, {"search.html", "webdata.js", "searchfunc.js"}},
            {0, 0, 0, 2, {"framesearch.html", "result.html", "search.html", "webdata.js", "searchfunc.js"}},
            {0, 0, 0, 3, {"result.html", "search.html", "webdata.js", "searchfunc.js"}},
            {1, 0, 0, 0, {"search.asp", "webdata.asp", "searchfunc.asp"}},
            {2, 0, 0, 3, {"result.html", "search.php", "webdata.php", "searchfunc.php"}},
            {2, 1, 1, 0,
             {"search.php", "webdata.php", "installdb.php", "config.php", "searchfunc.php"}},
            // A database that does not suit the script type is built without it.
            {2, 1, 0, 0, {"search.php", "webdata.php", "searchfunc.php"}},
            {0, 1, 1, 0, {"search.html", "webdata.js", "searchfunc.js"}},
    };
    for (const auto &c : cases) {
        // A fresh fixture per row, so the files of one row cannot satisfy the checks of the next.
        BuildFixture f;
        f.settings.ScriptType = c.scriptType;
        f.settings.UseDatabaseSearch = c.useDatabase;
        f.settings.DatabaseType = c.databaseType;
        f.settings.OutputWindowType = c.windowType;
        const std::string label = QStringLiteral("type %1 db %2/%3 window %4")
                                          .arg(c.scriptType).arg(c.useDatabase).arg(c.databaseType)
                                          .arg(c.windowType).toStdString();
        EXPECT_EQ(f.build(), c.files) << label;
        // A successful build shows no message, whatever files it leaves.
        EXPECT_TRUE(f.messages.isEmpty()) << label << f.messages.join('|').toStdString();
        // The window files that are not listed are not left behind either.
        EXPECT_EQ(f.exists("framesearch.html"), c.files.contains("framesearch.html")) << label;
        EXPECT_EQ(f.exists("result.html"), c.files.contains("result.html")) << label;
        // The template's other files are copied, sub-folders included.
        EXPECT_EQ(readFile(f.out("images/logo.svg")), "<svg/>\n") << label;
        // readme.txt exists exactly in the rows that list config.php.
        EXPECT_EQ(f.exists("readme.txt"), c.files.contains("config.php")) << label;
        for (const QString &file : c.files)
            EXPECT_TRUE(f.exists(file)) << label << file.toStdString();
    }
}

TEST(BuildSearch, WritesTheSearchPageDataAndScript)
{
    BuildFixture f;
    // The defaults build JavaScript with window type 0: three files. In the page the IFRAME
    // element is cut while its trailing "found" stays, and each LF becomes CRLF.
    ASSERT_EQ(f.build().size(), 3);
    // The result frame is cut out of the page unless the results go there.
    EXPECT_EQ(readFile(f.out("search.html")), "<form name=\"formSear\" action=\"search.html\">\r\nfound\r\n");
    EXPECT_TRUE(readFile(f.out("webdata.js")).startsWith("arrHitInfo=[\"home,1,2\",\"welcome,1,1\"]"));
    const QByteArray script = readFile(f.out("searchfunc.js"));
    // The two source lines become one escaped call, followed by an empty line.
    EXPECT_TRUE(script.contains("eval(unescape(\"abcdef\"));\r\n\r\n")) << script.constData();
    EXPECT_TRUE(script.contains("ExcludedSearchWords=[\"and\"];")) << script.constData();

    // With an inline frame the page stays as the template has it.
    BuildFixture inlineFrame;
    inlineFrame.settings.OutputWindowType = 3;
    inlineFrame.build();
    // Byte for byte equal, LF line ends included: with window type 3 this page is not rewritten at
    // all.
    EXPECT_EQ(readFile(inlineFrame.out("search.html")),
              readFile(inlineFrame.dir.file("Template/JS/Simple/search.html")));
}

TEST(BuildSearch, TakesTheUsersOwnTemplateSetBeforeTheShippedOne)
{
    BuildFixture f;
    // The user's folder holds only the set Mine; Simple exists only in the shipped Template
    // folder.
    f.settings.userTemplateFolder = f.dir.file("user/Template");
    f.dir.write("user/Template/JS/Mine/search.html", "<form name=\"formSear\">mine\n");
    f.settings.SelTemplateName = "Mine";
    f.build();
    // A user set is rewritten like a shipped one, LF becoming CRLF.
    EXPECT_EQ(readFile(f.out("search.html")), "<form name=\"formSear\">mine\r\n");
    // A set the user does not have comes from the shipped templates.
    f.settings.SelTemplateName = "Simple";
    f.build();
    EXPECT_TRUE(readFile(f.out("search.html")).contains("found"));
}

TEST(BuildSearch, AspWithAccessIsBuiltWithoutTheDatabase)
{
    BuildFixture f;
    f.settings.ScriptType = 1;
    f.settings.UseDatabaseSearch = 1;
    // Database type 0 with ASP is the Access case: reported once as an error, after which the
    // build goes on with data files.
    f.settings.DatabaseType = 0;
    // Window type 1 gives the page's form target="_blank", as the expected search.asp shows.
    f.settings.OutputWindowType = 1;
    EXPECT_EQ(f.build(), QStringList({"search.asp", "webdata.asp", "searchfunc.asp"}));
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("Access")) << f.errors[0].toStdString();
    // No Access database file is produced.
    EXPECT_FALSE(f.exists("IndexData.mdb"));
    // The page keeps its data include, and the script reads the data file.
    EXPECT_EQ(readFile(f.out("search.asp")),
              "<form name=\"formSear\" target=\"_blank\" method=\"get\">\r\n"
              "<!-- #include file=\"webdata.asp\" -->\r\n");
    const QByteArray script = readFile(f.out("searchfunc.asp"));
    // The script is the plain ASP source followed by the closing %>.
    EXPECT_TRUE(script.contains("Response.Write(1)\r\n%>")) << script.constData();
    EXPECT_FALSE(script.contains("Access"));
    EXPECT_FALSE(script.contains("ItemsPerPage=0\r\n"));
}

TEST(BuildSearch, PhpWithMySqlDropsTheDataIncludeAndProtectsThePassword)
{
    BuildFixture f;
    f.settings.ScriptType = 2;
    f.settings.UseDatabaseSearch = 1;
    f.settings.DatabaseType = 1;
    // The password must reach config.php and no file others can read.
    f.settings.mySql.MySQLPassword = "s3cret";
    f.build();
    // Only "<?php  ?>", with its two spaces, is left of the include, since the data comes from the
    // database.
    EXPECT_EQ(readFile(f.out("search.php")), "<form name=\"formSear\" method=\"get\">\r\n<?php  ?>\r\n");
    // installdb.php is copied as it is, keeping its LF line end, unlike pages and scripts.
    EXPECT_EQ(readFile(f.out("installdb.php")), "<?php install(); ?>\n");
    EXPECT_EQ(readFile(f.out("readme.txt")), "Read me\n");
    EXPECT_TRUE(readFile(f.out("config.php")).contains("$password=\"s3cret\";"));
    // Neither group nor others may read config.php, since it holds the password.
    EXPECT_EQ(QFileInfo(f.out("config.php")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QByteArray script = readFile(f.out("searchfunc.php"));
    // The script is built from the mysql sub-folder's source, followed by the closing ?>.
    EXPECT_TRUE(script.contains("echo 2;\r\n?>")) << script.constData();
}

TEST(BuildSearch, ClearsTheFilesOfAnEarlierBuildOfAnotherType)
{
    BuildFixture f;
    // Files of PHP and ASP builds, an Access database among them, stand in the output folder
    // before a JavaScript build.
    for (const char *old : {"search.php", "webdata.php", "searchfunc.php", "config.php", "installdb.php",
                            "readme.txt", "searchfunc.asp", "IndexData.mdb"})
        f.dir.write(QStringLiteral("out/") + old, "old");
    // A file the build does not make must survive the clearing.
    f.dir.write("out/mine.html", "kept");
    EXPECT_EQ(f.build().size(), 3);
    for (const char *old : {"search.php", "webdata.php", "searchfunc.php", "config.php", "installdb.php",
                            "readme.txt", "searchfunc.asp", "IndexData.mdb"})
        EXPECT_FALSE(f.exists(old)) << old;
    EXPECT_EQ(readFile(f.out("mine.html")), "kept");
}

// Another user who can write into a shared output folder plants links where
// the build writes: none is written through, each is replaced and logged.
TEST(BuildSearch, LinksPlantedInTheOutputFolderAreReplacedNotFollowed)
{
    // Each row plants dangling links at the names its build writes, on top of the three links to
    // existing targets made below.
    const struct
    {
        const char *name;
        int scriptType, useDatabase, databaseType, splitData, windowType;
        QStringList danglingLinks; // led to names that do not exist: the writers meet them
    } cases[] = {
        { "JavaScript, data in parts", 0, 0, 0, 2, 2,
            { "searchfunc.js", "webdata.js", "webdata-w0.js" } },
        { "JavaScript, one data file", 0, 0, 0, 1, 0, { "webdata.js" } },
        { "PHP with MySQL", 2, 1, 1, 0, 0,
            { "searchfunc.php", "webdata.php", "config.php", "installdb.php", "readme.txt" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        f.settings.ScriptType = c.scriptType;
        f.settings.UseDatabaseSearch = c.useDatabase;
        f.settings.DatabaseType = c.databaseType;
        f.settings.OutputSplitData = c.splitData;
        f.settings.OutputWindowType = c.windowType;
        f.settings.webData.SelCodePage = 16; // the result page is rewritten for its character set
        // A file outside the output folder whose content must not change.
        const QString profile = f.dir.write("home/.profile", "the owner's profile\n");
        f.dir.write("home/.config/keep", "kept\n");
        // style.css and result.html lead to the profile, images to a folder; writing or copying
        // through them would change the profile or fill .config.
        QStringList planted = { "style.css", "images", "result.html" };
        ASSERT_TRUE(QFile::link(profile, f.out("style.css")));
        ASSERT_TRUE(QFile::link(f.dir.file("home/.config"), f.out("images")));
        ASSERT_TRUE(QFile::link(profile, f.out("result.html")));
        // A writer that followed one of these links would create home/made-<name>, which the
        // listing of home below rules out.
        for (const QString &name : c.danglingLinks) {
            ASSERT_TRUE(QFile::link(f.dir.file("home/made-" + name), f.out(name)));
            planted << name;
        }

        const QStringList files = f.build();
        ASSERT_FALSE(files.contains("(ended early)")) << f.messages.join('|').toStdString();

        EXPECT_EQ(readFile(profile), "the owner's profile\n");
        // Only the two original entries may be in home: nothing was created through a dangling
        // link.
        EXPECT_EQ(QDir(f.dir.file("home"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({ ".config", ".profile" }));
        // The template's images were not copied into the folder that link led to.
        EXPECT_EQ(QDir(f.dir.file("home/.config")).entryList(QDir::Files), QStringList({ "keep" }));
        EXPECT_EQ(readFile(f.out("style.css")), "body{}\n");
        EXPECT_EQ(readFile(f.out("images/logo.svg")), "<svg/>\n");
        // Every planted name, dangling or not, ends up as a real file or folder, and each
        // replacement has its own log line.
        for (const QString &name : planted) {
            EXPECT_FALSE(QFileInfo(f.out(name)).isSymLink()) << name.toStdString();
            EXPECT_TRUE(f.logs.contains(ReplacedLinkLine(f.translator, f.out(name))))
                << name.toStdString() << "\n"
                << f.logs.join('\n').toStdString();
        }
        for (const QString &file : files)
            EXPECT_FALSE(QFileInfo(f.out(file)).isSymLink()) << file.toStdString();
        // Replacing a link is logged, not reported as an error.
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('|').toStdString();
    }
}

TEST(BuildSearch, ATemplateNameThatIsNoNameIsRefusedForTheDefaultSet)
{
    // Parent steps, an absolute path, a hidden name, a backslash, ".." alone and the empty name
    // must all be refused.
    for (const char *name :
        { "../../evil", "Simple/../../../evil", "/elsewhere", ".hidden", "a\\b", "..", "" }) {
        SCOPED_TRACE(name);
        BuildFixture f;
        // What such a name would reach from the JavaScript sets' folder.
        f.dir.write("evil/search.html", "<form name=\"formSear\">not a set of the program\n");
        f.dir.write("evil/stolen.txt", "copied from elsewhere\n");
        f.settings.SelTemplateName = name;
        // A refused name does not end the build: the default set is used and the usual three files
        // are written.
        ASSERT_EQ(f.build().size(), 3);
        // Exactly one error, quoting the refused name as given.
        EXPECT_EQ(
            f.errors, QStringList(TemplateNameRefused(f.translator, QString::fromUtf8(name))));
        EXPECT_TRUE(readFile(f.out("search.html")).contains("found"));
        EXPECT_FALSE(f.exists("stolen.txt"));
    }
}

TEST(BuildSearch, SplitDataIsListedAndGoesWhenOneFileIsChosen)
{
    // Runs for JavaScript (0) and PHP (2).
    for (const int type : { 0, 2 }) {
        BuildFixture f;
        const QString ext = type == 0 ? "js" : "php";
        f.settings.ScriptType = type;
        // 2 asks for the data in parts; 1, below, for one file.
        f.settings.OutputSplitData = 2;
        const QStringList split = f.build();
        // The split build writes the main file and at least the parts w0, p0 and t0, each listed
        // and present.
        for (const QString &name : { "webdata." + ext, "webdata-w0." + ext, "webdata-p0." + ext, "webdata-t0." + ext })
            EXPECT_TRUE(split.contains(name) && f.exists(name)) << name.toStdString();
        // A stray part of an earlier, larger build goes too; other files stay.
        f.dir.write("out/webdata-w7." + ext, "old");
        // Starts with webdata but is no data part, so the switch to one file must keep it.
        f.dir.write("out/webdata-notes.txt", "kept");
        f.settings.OutputSplitData = 1;
        const QStringList one = f.build();
        EXPECT_TRUE(one.contains("webdata." + ext));
        // entryList sorts by name, and '-' comes before '.', so the notes file is listed first.
        const QStringList left = QDir(f.out("")).entryList({ "webdata*" }, QDir::Files);
        // The stray w7 part and every part of the split build are gone.
        EXPECT_EQ(left, QStringList({ "webdata-notes.txt", "webdata." + ext }));
    }
}

TEST(BuildSearch, EndsEarlyWithAMessageAndKeepsThePreviousBuild)
{
    // Each row breaks one precondition; the build must stop with that single message before
    // writing anything.
    const struct
    {
        const char *what;
        std::function<void(BuildFixture &)> breakIt;
        const char *message;
    } cases[] = {
            {"missing source", [](BuildFixture &f) { QFile::remove(f.dir.file("Script/JS/searchfunc.js")); },
             "The system file is damaged!\nYou must reinstall this software."},
            {"missing PHP installer",
             [](BuildFixture &f) {
                 f.settings.ScriptType = 2;
                 // This row changes only the script type to PHP, and the missing installdb.php
                 // still stops the build.
                 QFile::remove(f.dir.file("Script/PHP/mysql/installdb.php"));
             },
             "The system file is damaged!\nYou must reinstall this software."},
            {"output folder that cannot be made",
             [](BuildFixture &f) {
                 f.dir.write("plain-file", "x");
                 // A path below a plain file cannot become a folder; the message carries the
                 // system's reason, "Not a directory".
                 f.settings.OutputPath = f.dir.file("plain-file/out") + "/";
             },
             "The output folder \"%OUT%\" cannot be created: Not a directory"},
            {"missing template",
             [](BuildFixture &f) { f.settings.SelTemplateName = "Fancy"; },
             "Current selected template file is not existed!\nPlease open 'Options' dialog and select "
             "'Template' to select another template name to continue."},
    };
    for (const auto &c : cases) {
        BuildFixture f;
        // A page from an earlier build that must be left as it is.
        f.dir.write("out/search.html", "previous");
        c.breakIt(f);
        EXPECT_EQ(f.build(), QStringList({"(ended early)"})) << c.what;
        ASSERT_EQ(f.messages.size(), 1) << c.what;
        // %OUT% stands for the output path as the settings give it, trailing slash included.
        EXPECT_EQ(f.messages[0], QString::fromUtf8(c.message).replace("%OUT%", f.settings.OutputPath))
                << c.what;
        EXPECT_EQ(readFile(f.out("search.html")), "previous") << c.what;
        // No data file either: the failure is found before any writing.
        EXPECT_FALSE(f.exists("webdata.js")) << c.what;
    }
}

TEST(BuildSearch, MakesAnOutputFolderThatIsGone)
{
    BuildFixture f;
    // Two folder levels are missing and the build makes both.
    f.settings.OutputPath = f.dir.file("new/deeper") + "/";
    EXPECT_NE(f.build(), QStringList({"(ended early)"}));
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(f.settings.OutputPath + "search.html"));
    EXPECT_TRUE(QFile::exists(f.settings.OutputPath + "webdata.js"));
}

TEST(BuildSearch, AFileThatCannotBeClearedEndsTheBuildWithAMessage)
{
    // A non-empty folder where a data file should be cannot be deleted, not even by root.
    BuildFixture f;
    // A file cannot be removed when its name is taken by a folder that is not empty.
    f.dir.write("out/webdata.js/keep", "x");
    EXPECT_EQ(f.build(), QStringList({"(ended early)"}));
    ASSERT_EQ(f.messages.size(), 1);
    // The message begins with the full path of the file that could not be deleted.
    EXPECT_TRUE(f.messages[0].startsWith("Delete file '" + f.out("webdata.js") + "' failure!"))
            << f.messages[0].toStdString();
}

TEST(BuildSearch, PagesDeclareTheProjectsCharacterSet)
{
    // Code page numbers and the charset names expected for them: 8 gb2312, 16 iso-8859-1, 31
    // utf-8.
    const struct
    {
        int selCodePage;
        const char *meta;
    } cases[] = {
            {8, "<meta charset=\"gb2312\">"},
            {16, "<meta charset=\"iso-8859-1\">"},
            {31, "<meta charset=\"utf-8\">"}, // already right: left alone
    };
    for (const auto &c : cases) {
        BuildFixture f;
        // The page declares utf-8 both ways and also mentions it in its text; only the
        // declarations may change.
        f.dir.write("Template/JS/Simple/search.html",
                    "<meta charset=\"utf-8\">\n<META http-equiv=\"Content-Type\" content=\"text/html; "
                    "charset=UTF-8\">\n<form name=\"formSear\">\nutf-8 in the text stays\n");
        f.dir.write("Template/JS/Simple/result.html", "<meta charset='utf-8'>\n");
        f.settings.webData.SelCodePage = c.selCodePage;
        // Window type 3 keeps result.html, so four files are built and its meta tag is checked
        // too.
        f.settings.OutputWindowType = 3;
        ASSERT_EQ(f.build().size(), 4) << c.meta;
        const QByteArray page = readFile(f.out("search.html"));
        // The first 15 characters are <meta charset=" and the last two the closing quote and >, so
        // "<meta charset=\"gb2312\">" gives gb2312.
        const QByteArray name = QByteArray(c.meta).mid(15).chopped(2);
        // This page keeps its LF line ends; its first line is the rewritten meta tag.
        EXPECT_TRUE(page.startsWith(QByteArray(c.meta) + "\n<META http-equiv=\"Content-Type\" content=\"text/html; charset="))
                << page.constData();
        // For code page 31 the http-equiv charset is already right and keeps its capitals, UTF-8;
        // otherwise it takes the expected name.
        EXPECT_TRUE(page.contains("charset=" + (c.selCodePage == 31 ? QByteArray("UTF-8") : name) + "\">"))
                << page.constData();
        EXPECT_TRUE(page.contains("utf-8 in the text stays"));
        // A single-quoted meta tag in another page is rewritten too, its quotes kept.
        EXPECT_EQ(readFile(f.out("result.html")), "<meta charset='" + name + "'>\n");
    }
}

// A PHP page sends its own Content-Type header, which outranks the meta tag.
TEST(BuildSearch, PhpPageSendsTheProjectsCharacterSet)
{
    const struct
    {
        int selCodePage;
        const char *name;
    } cases[] = {
            {8, "gb2312"},
            {27, "shift-jis"},
            {31, "utf-8"},
    };
    for (const auto &c : cases) {
        BuildFixture f;
        // The Content-Type headers differ in case and spacing; the echo and the X-Note header
        // mention utf-8 but are no Content-Type, so they must stay.
        f.dir.write("Template/PHP/Simple/search.php",
                    "<?php header('Content-Type: text/html; charset=utf-8'); ?>\n"
                    "<?php include(\"webdata.php\"); ?>\n<meta charset=\"utf-8\">\n"
                    "<?php HEADER( \"content-type:text/html;CHARSET=UTF-8\" ); ?>\n"
                    "<?php echo 'charset=utf-8'; header('X-Note: utf-8'); ?>\n"
                    "<form name=\"formSear\" method=\"get\">\n");
        f.settings.ScriptType = 2;
        f.settings.webData.SelCodePage = c.selCodePage;
        ASSERT_EQ(f.build().size(), 3) << c.name;
        const QByteArray name(c.name);
        // When the character set already matches, CHARSET=UTF-8 stays in capitals as written.
        const QByteArray upper = c.selCodePage == 31 ? QByteArray("UTF-8") : name;
        // Each Content-Type header and the meta tag carry the name, the include stays, and line
        // ends become CRLF.
        EXPECT_EQ(readFile(f.out("search.php")),
                  "<?php header('Content-Type: text/html; charset=" + name + "'); ?>\r\n"
                  "<?php include(\"webdata.php\"); ?>\r\n<meta charset=\"" + name + "\">\r\n"
                  "<?php HEADER( \"content-type:text/html;CHARSET=" + upper + "\" ); ?>\r\n"
                  "<?php echo 'charset=utf-8'; header('X-Note: utf-8'); ?>\r\n"
                  "<form name=\"formSear\" method=\"get\">\r\n")
                << c.name;
    }
}

// From the table: JavaScript gets no advice up to 10 MB, then PHP, and above 40 MB PHP with MySQL;
// ASP and PHP without a database get none up to 40 MB; PHP with a database gets none even at 500
// MB. With one data file chosen, the advice says the file is loaded whole.
TEST(BuildSearch, ASiteTooLargeForItsEngineIsToldTheBetterChoice)
{
    // Sizes are in bytes and the advice shows whole megabytes, so 10 * kMb + 1 prints as 10 MB yet
    // already exceeds the JavaScript limit.
    constexpr qint64 kMb = 1024 * 1024;
    const struct
    {
        // descripMeta 1 means summaries come from the description meta tag, so the page texts are
        // not in the data file.
        int scriptType, useDatabase, descripMeta;
        qint64 bytes;
        const char *advice; // the start of the line; empty when the engine suits the size
        // 0 leaves the default; 1 says the owner chose one data file.
        int splitData = 0;
    } cases[] = {
        // One file by the owner's choice where the split form would serve.
        { 0, 0, 1, 11 * kMb, "The data file webdata.js is 11 MB, and it is loaded whole for every search. Choose "
                             "\"In parts, loaded as each search needs them\" for Search data on the Advanced page "
                             "of Output.", 1 },
        { 2, 0, 1, 92 * kMb, "The data file webdata.js is 92 MB, and it is loaded whole for every search.", 1 },
        { 1, 0, 1, 41 * kMb, "The data file webdata.js is 41 MB, and the server loads all of it for each search.", 1 },
        { 0, 0, 1, 10 * kMb, "" },
        { 0, 0, 1, 10 * kMb + 1, "The data file webdata.js is 10 MB, and every visitor's browser loads all of it "
                                 "before the first search. For a site of this size choose PHP on the Script page." },
        { 0, 0, 1, 40 * kMb + 1, "The data file webdata.js is 40 MB, and every visitor's browser loads all of it "
                                 "before the first search. For a site of this size choose PHP with a MySQL "
                                 "database on the Script page." },
        { 1, 0, 1, 40 * kMb, "" },
        { 1, 0, 1, 41 * kMb, "The data file webdata.js is 41 MB, and the server loads all of it for each search." },
        { 2, 0, 1, 40 * kMb, "" },
        { 2, 0, 1, 92 * kMb, "The data file webdata.js is 92 MB, and PHP needs about 230 MB to load it for each "
                             "search, beyond its usual memory limit of 128 MB. For a site of this size choose PHP "
                             "with a MySQL database on the Script page." },
        { 2, 1, 0, 500 * kMb, "" },
        // The page texts in the data file are the first thing to leave out.
        { 0, 0, 0, 20 * kMb, "The data file webdata.js is 20 MB, and every visitor's browser loads all of it "
                             "before the first search. For a site of this size choose PHP on the Script page. Or "
                             "tick \"Output description meta tag as summary of search results\" on the Script page "
                             "to leave the page texts out of it." },
    };
    const Translator translator;
    for (const auto &c : cases) {
        BuildSettings settings;
        settings.ScriptType = c.scriptType;
        settings.UseDatabaseSearch = c.useDatabase;
        // Database type 1 in every row, so useDatabase 1 means PHP with MySQL.
        settings.DatabaseType = 1;
        settings.webData.OutDescripMeta = c.descripMeta;
        settings.OutputSplitData = c.splitData;
        // Needs only the settings, the data file's name and size, and the translator.
        const QString advice = LargeDataAdvice(settings, "webdata.js", c.bytes, translator);
        SCOPED_TRACE(c.advice);
        // An empty expectation means no advice at all.
        if (*c.advice == 0)
            EXPECT_TRUE(advice.isEmpty()) << advice.toStdString();
        else
            EXPECT_TRUE(advice.startsWith(c.advice)) << advice.toStdString();
        // The tip about the description meta tag appears exactly when there is advice and the page
        // texts are in the data file.
        EXPECT_EQ(advice.contains("Output description meta tag"), *c.advice && c.descripMeta == 0);
    }
}
