/*
 * Checks WriteWebDataFile, which reads an index database's word rows and page records and writes
 * them as one JavaScript, ASP or PHP data file, and FormatDate, which renders a calendar date in
 * one of kDateFormatCount formats. Each fixture test gets a fresh database made from the schema
 * script and fills it through IndexDatabase::StorePage or raw SQL. It then calls write(), which
 * first clears the captured log, error, message and progress lists, so every assertion sees only
 * that run's reports. Outputs are compared as exact bytes, so any change in quoting, spacing or
 * record order in the writer fails here.
 */
#include "generator/WebData.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "support/FileLimits.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <vector>

using namespace vexora;
using namespace vexora::build;

namespace {

// Schema script that SetUp passes to CreateTemplateDatabase; VEXORA_TEST_SOURCE_DIR must expand to
// a string literal, since the path is joined by literal concatenation.
const QString kSchemaPath
    = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql");

// Gives the epoch seconds of local noon on the date. Noon keeps the calendar day the same when the
// zone offset or a daylight-saving change moves the clock a few hours, and tm_isdst = -1 lets
// mktime work out whether daylight saving applies.
qint64 localTime(int year, int month, int day)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Fills only the date fields and never calls mktime, so out-of-range values such as month 13 or
// day 0 reach FormatDate as they are; the invalid-date cases rely on that.
std::tm calendarDate(int year, int month, int day)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    return tm;
}

// Builds a page whose title and text contain its URL, with one-character keywords and description.
// The ranking length closing its record is therefore the text length plus 4 * (title length + 2);
// for one.html that is 16 + 4 * 12 = 64.
CIndexedPageData page(const QByteArray &url, std::vector<IndexedWord> words = {})
{
    CIndexedPageData p;
    p.url = url;
    p.lastModified = localTime(2006, 3, 25);
    p.title = "T " + url;
    p.keywords = "k";
    p.description = "d";
    p.text = "body of " + url;
    p.size = 2;
    p.words = std::move(words);
    return p;
}

// The home page of the one-page example.
CIndexedPageData homePage()
{
    CIndexedPageData p;
    p.url = "index.html";
    p.lastModified = localTime(2006, 3, 25);
    p.title = "Home";
    p.description = "Welcome";
    p.text = "Welcome to our site";
    p.size = 5120;
    // Gives the word row "home,1,2": the word, then the FileID and count of each page that holds
    // it.
    p.words = { { "home", 2 } };
    return p;
}

// The record ends with the page's length for ranking: its text and four times its
// title, keywords and description, in characters (19 + 4 * 11).
const QByteArray kHomeRecord
    = R"((1,"index.html","25 Mar 2006","Home","","Welcome","Welcome to our site",5120,63))";

// Each test owns a temporary folder, so the database and output file never carry over between
// tests; the reports and the ok flag stay in members so a test can inspect them after write().
class WebDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbPath = dir.file(QLatin1String(kIndexDatabaseFile));
        outPath = dir.file(QStringLiteral("webdata.js"));
        QString error;
        // An ASSERT failure in SetUp stops the test before its body runs.
        ASSERT_TRUE(CreateTemplateDatabase(dbPath, test::readFile(kSchemaPath), &error))
            << error.toStdString();
    }

    // Stores every page in one transaction and closes the database before returning, so the writer
    // under test opens a file that no other connection holds. An ASSERT failure here returns only
    // from this helper, and the test body goes on.
    void store(const std::vector<CIndexedPageData> &pages)
    {
        IndexDatabase db;
        QString error;
        ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
        ASSERT_TRUE(db.beginTransaction(&error)) << error.toStdString();
        for (const CIndexedPageData &p : pages) {
            qint64 id = 0;
            // The first stored page gets FileID 1, the next 2 and so on, as the expected records
            // show.
            ASSERT_TRUE(db.StorePage(false, 0, p, &id, &error)) << error.toStdString();
        }
        ASSERT_TRUE(db.commitTransaction(&error)) << error.toStdString();
        db.CloseIndexDatabase();
    }

    // Changes the database through a separate sqlite3 connection to make states StorePage does not
    // produce, such as a NULL date or a removed row. sqlite3_exec runs each statement of a
    // multi-statement string in turn and stops at the first one that fails.
    void sql(const char *statement)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(
                      QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        // EXPECT rather than ASSERT, so the connection is still closed when a statement fails.
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db) << "\n"
            << statement;
        sqlite3_close_v2(db);
    }

    // Writes the file and returns its bytes; what was reported is kept.
    QByteArray write(const WebDataSettings &settings, bool expectOk = true)
    {
        // Cleared first so the reports compared afterwards belong to this run alone.
        logs.clear();
        errors.clear();
        messages.clear();
        progress.clear();
        BuildReport report;
        report.log = [this](const QString &text) { logs.append(text); };
        report.error = [this](const QString &text) { errors.append(text); };
        report.message = [this](const QString &text) { messages.append(text); };
        report.progress = [this](int percent) { progress.push_back(percent); };
        // Removing the old output makes the bytes read back come from this run.
        QFile::remove(outPath);
        ok = WriteWebDataFile(settings, dbPath, outPath, translator, report);
        EXPECT_EQ(ok, expectOk) << errors.join('|').toStdString()
                                << messages.join('|').toStdString();
        // On success, neither an error nor a message may have been reported.
        if (expectOk) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        }
        return test::readFile(outPath);
    }

    test::TempDir dir;
    QString dbPath;
    QString outPath;
    Translator translator;
    bool ok = false;
    QStringList logs;
    QStringList errors;
    QStringList messages;
    std::vector<int> progress;
};

// SelCodePage is a row number. The ASP cases show row 31 giving codepage 65001, row 8 giving 936
// and row 16 giving 1252, while rows outside the table (42, -1) fall back to 65001.
WebDataSettings settingsFor(int scriptType, int selCodePage = 31)
{
    WebDataSettings settings;
    settings.ScriptType = scriptType;
    settings.SelCodePage = selCodePage;
    return settings;
}

// The same one-page index in each script type. JavaScript is the core; ASP wraps that exact body
// in a codepage directive and a server-side script element; PHP uses array() with a comma after
// the last record.
TEST_F(WebDataTest, OnePageIndexInEveryScriptType)
{
    store({ homePage() });
    const QByteArray aspScript = R"(<script LANGUAGE="JavaScript" RUNAT="Server">)";
    const QByteArray jsBody
        = R"(arrHitInfo=["home,1,2"]; arrFiles=new Array();arrFiles[0]=new Array)"
        + kHomeRecord + ";";
    const struct
    {
        const char *name;
        WebDataSettings settings;
        QByteArray expected;
    } cases[] = {
        { "JavaScript", settingsFor(0), jsBody },
        { "ASP utf-8", settingsFor(1, 31),
            "<% @language=vbscript codepage=65001%>" + aspScript + jsBody + "</script>" },
        { "ASP gb2312", settingsFor(1, 8),
            "<% @language=vbscript codepage=936%>" + aspScript + jsBody + "</script>" },
        { "ASP Western", settingsFor(1, 16),
            "<% @language=vbscript codepage=1252%>" + aspScript + jsBody + "</script>" },
        { "ASP row past the table", settingsFor(1, 42),
            "<% @language=vbscript codepage=65001%>" + aspScript + jsBody + "</script>" },
        { "ASP negative row", settingsFor(1, -1),
            "<% @language=vbscript codepage=65001%>" + aspScript + jsBody + "</script>" },
        { "PHP", settingsFor(2),
            R"(<?php $arrHitInfo=array("home,1,2"); $arrFiles=array(array)" + kHomeRecord
                + ",); ?>" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = write(c.settings);
        EXPECT_EQ(bytes, c.expected);
        // The whole file is one line, whatever the script type.
        EXPECT_FALSE(bytes.contains('\r') || bytes.contains('\n'));
        EXPECT_EQ(logs, QStringList({ "Output word list...", "Output pages list..." }));
    }
}

// Word rows are grouped per exact word, so "Web" and "web" stay apart and sort with the capital
// first; each row lists FileID and count pairs in FileID order. Records keep their FileID as the
// first field but take their array index from their position. After FileID 2 is deleted,
// three.html is arrFiles[1] yet starts with 3, and the removed page's pair is gone from the "a"
// row.
TEST_F(WebDataTest, WordRowsJoinPerExactWordAndRecordsAreNumberedByPosition)
{
    store({
        page("one.html", { { "a", 1 }, { "b", 1 }, { "Web", 3 } }),
        page("gone.html", { { "a", 9 } }),
        page("three.html", { { "a", 5 }, { "web", 2 } }),
    });
    // The removed page leaves a gap in the FileIDs; the words of page 3 refer to it by
    // FileID, its record is the second element.
    sql("DELETE FROM IndexData WHERE FileID = 2");

    const QByteArray words = R"("Web,1,3","a,1,1,3,5","b,1,1","web,3,2")";
    const QByteArray one
        = R"(1,"one.html","25 Mar 2006","T one.html","k","d","body of one.html",2,64)";
    const QByteArray three
        = R"(3,"three.html","25 Mar 2006","T three.html","k","d","body of three.html",2,74)";
    EXPECT_EQ(write(settingsFor(0)),
        "arrHitInfo=[" + words + "]; arrFiles=new Array();arrFiles[0]=new Array(" + one
            + ");arrFiles[1]=new Array(" + three + ");");
    EXPECT_EQ(write(settingsFor(2)),
        "<?php $arrHitInfo=array(" + words + "); $arrFiles=array(array(" + one + "),array(" + three
            + "),); ?>");
}

TEST_F(WebDataTest, DatesAndTextFollowTheOptions)
{
    store({ page("a.html"), page("b.html"), page("c.html"), page("d.html") });
    // NULL and empty dates both come out as an empty field; a stored text date is reformatted like
    // any other.
    sql("UPDATE IndexData SET LastModified = NULL WHERE FileID = 2;"
        "UPDATE IndexData SET LastModified = '' WHERE FileID = 3;"
        "UPDATE IndexData SET LastModified = '2009-01-05 08:09:10' WHERE FileID = 4;");
    // Builds the expected JavaScript record of page(name). FileID is number + 1 because no row is
    // deleted, and 54 is the ranking length 14 + 4 * 10 shared by all four six-character names.
    const auto record = [](int number, const char *name, const char *date, const char *text) {
        return QByteArray("arrFiles[") + QByteArray::number(number) + "]=new Array("
            + QByteArray::number(number + 1) + ",\"" + name + "\",\"" + date + "\",\"T " + name
            + "\",\"k\",\"d\",\"" + text + "\",2,54);";
    };

    WebDataSettings isoDates = settingsFor(0);
    // Format 10 writes year-month-day with a two-digit month and day.
    isoDates.OutputDateFormat = 10;
    EXPECT_EQ(write(isoDates),
        "arrHitInfo=[]; arrFiles=new Array();"
            + record(0, "a.html", "2006-03-25", "body of a.html")
            + record(1, "b.html", "", "body of b.html") + record(2, "c.html", "", "body of c.html")
            + record(3, "d.html", "2009-01-05", "body of d.html"));

    // A record without its text keeps the length of the text.
    WebDataSettings noText = settingsFor(0);
    // OutDescripMeta 1 empties the text field of every record, and format 1 spells out the month.
    noText.OutDescripMeta = 1;
    noText.OutputDateFormat = 1;
    EXPECT_EQ(write(noText),
        "arrHitInfo=[]; arrFiles=new Array();" + record(0, "a.html", "March 25, 2006", "")
            + record(1, "b.html", "", "") + record(2, "c.html", "", "")
            + record(3, "d.html", "January 5, 2009", ""));

    WebDataSettings badFormat = settingsFor(0);
    // 20 is one past the last format, so every date field is empty but the records are otherwise
    // whole.
    badFormat.OutputDateFormat = 20;
    EXPECT_EQ(write(badFormat),
        "arrHitInfo=[]; arrFiles=new Array();" + record(0, "a.html", "", "body of a.html")
            + record(1, "b.html", "", "body of b.html") + record(2, "c.html", "", "body of c.html")
            + record(3, "d.html", "", "body of d.html"));
}

// Even with no rows, the progress callback gets exactly 0 and 100 for each script type.
TEST_F(WebDataTest, EmptyIndexGivesEmptyArrays)
{
    const struct
    {
        int scriptType;
        QByteArray expected;
    } cases[] = {
        { 0, "arrHitInfo=[]; arrFiles=new Array();" },
        { 1,
            R"(<% @language=vbscript codepage=65001%><script LANGUAGE="JavaScript" RUNAT="Server">)"
            "arrHitInfo=[]; arrFiles=new Array();</script>" },
        { 2, "<?php $arrHitInfo=array(); $arrFiles=array(); ?>" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scriptType);
        EXPECT_EQ(write(settingsFor(c.scriptType)), c.expected);
        EXPECT_EQ(progress, std::vector<int>({ 0, 100 }));
    }
}

// Seven pages of the same 37 words fill the word table with 7 * 37 rows but give 37 output rows;
// the page list then has 7 records.
TEST_F(WebDataTest, ProgressRisesThroughEachListAndEndsAt100)
{
    std::vector<CIndexedPageData> pages;
    for (int i = 0; i < 7; ++i) {
        std::vector<IndexedWord> words;
        for (int w = 0; w < 37; ++w)
            words.emplace_back("w" + QByteArray::number(w), i + 1);
        pages.push_back(page("p" + QByteArray::number(i) + ".html", std::move(words)));
    }
    store(pages);
    write(settingsFor(0));

    // 259 word rows, then 7 page rows: each list goes from 0 to 100 and every value
    // sent differs from the one before.
    ASSERT_GE(progress.size(), 4u);
    // The search starts after the first value so that the word list's own starting 0 is skipped;
    // the second 0 opens the page list.
    const auto pagesStart = std::find(progress.begin() + 1, progress.end(), 0);
    ASSERT_NE(pagesStart, progress.end());
    const std::vector<int> wordPart(progress.begin(), pagesStart);
    const std::vector<int> pagePart(pagesStart, progress.end());
    for (const std::vector<int> *part : { &wordPart, &pagePart }) {
        EXPECT_EQ(part->front(), 0);
        EXPECT_EQ(part->back(), 100);
        // With std::less_equal, is_sorted fails wherever a value is less than or equal to the one
        // before it, so this demands strictly rising values with no repeats.
        EXPECT_TRUE(std::is_sorted(part->begin(), part->end(), std::less_equal<int>()))
            << ::testing::PrintToString(*part);
    }
    // 259 rows are more than enough to reach every percent from 0 to 100 once.
    EXPECT_EQ(wordPart.size(), 101u) << ::testing::PrintToString(wordPart);
    // Each page sends the truncated row * 100 / 7: row 1 gives 14, row 4 gives 57 and row 7 gives
    // 100.
    EXPECT_EQ(pagePart, std::vector<int>({ 0, 14, 28, 42, 57, 71, 85, 100 }));
}

// A user name and password are taken out of the address in the URL field. Scheme, host, port, path
// and query stay, and an "@" inside the query is not treated as user information.
TEST_F(WebDataTest, AUserAndPasswordInAPageAddressAreNotPublished)
{
    store({ page("http://alice:pw@site.example/a.html"),
        page("https://bob@site.example:8080/b.html"), page("http://site.example/c.html?x=a@b") });
    for (const int type : { 0, 2 }) {
        SCOPED_TRACE(type);
        // The checks below quote the address first, which matches only a field that starts with
        // the address. Only the URL field does, since titles start with "T " and texts with "body
        // of ".
        const QByteArray bytes = write(settingsFor(type));
        EXPECT_TRUE(bytes.contains(R"("http://site.example/a.html")")) << bytes.constData();
        EXPECT_TRUE(bytes.contains(R"("https://site.example:8080/b.html")")) << bytes.constData();
        EXPECT_TRUE(bytes.contains(R"("http://site.example/c.html?x=a@b")")) << bytes.constData();
        // The test pages' titles and texts name their addresses; the addresses themselves are
        // clean.
        EXPECT_FALSE(bytes.contains("\"http://alice") || bytes.contains("\"https://bob"))
            << bytes.constData();
    }
}

TEST_F(WebDataTest, LogLinesAreTranslated)
{
    store({ homePage() });
    // The language file's [String] section maps each log key to its translation; the writer
    // appends "..." to the translated text.
    translator.setLanguageFile(dir.write(QStringLiteral("Deutsch.ini"),
        "[String]\nOutput word list=Wortliste ausgeben\nOutput pages list=Seitenliste ausgeben\n"));
    write(settingsFor(0));
    EXPECT_EQ(logs, QStringList({ "Wortliste ausgeben...", "Seitenliste ausgeben..." }));
}

TEST_F(WebDataTest, FileThatCannotBeOpenedIsAMessage)
{
    store({ homePage() });
    // The output folder does not exist, so the file cannot be created. This is reported through
    // message, not error; no log line is sent and no file appears.
    outPath = dir.file(QStringLiteral("missing/webdata.js"));
    write(settingsFor(0), false);
    EXPECT_EQ(messages, QStringList({ "Open file " + outPath + " for write failure!" }));
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outPath));
}

// The output file is opened and its head written before the database is opened, so a failed
// connection leaves only the PHP head, one log line and no progress.
TEST_F(WebDataTest, DatabaseThatCannotBeOpenedLeavesTheHead)
{
    const struct
    {
        const char *name;
        QByteArray content; // empty: no file
    } cases[] = {
        { "not SQLite", "this is not a database, only some text that fills a page" },
        { "missing", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath);
        // An empty content leaves no file at all, which tests a missing database.
        if (!c.content.isEmpty())
            test::writeFile(dbPath, c.content);
        EXPECT_EQ(write(settingsFor(2), false), "<?php $arrHitInfo=array(");
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("Connect to database \"" + dbPath + "\" failure!\n"))
            << messages[0].toStdString();
        EXPECT_EQ(logs, QStringList({ "Output word list..." }));
        EXPECT_TRUE(progress.empty());
    }
}

// abs() of the smallest 64-bit integer raises SQLite's integer overflow error, so reading the row
// whose Size is -1 fails while the first row reads fine. The INSTEAD OF triggers let INSERT and
// UPDATE on the IndexData view run without error and without effect.
TEST_F(WebDataTest, ReadErrorWhileWalkingIsAnErrorLine)
{
    // A page table whose Size turns into an arithmetic error on the second row: the
    // store opens it like any index, and the failure comes in the middle of the walk.
    sql("ALTER TABLE IndexData RENAME TO PageRows;"
        "CREATE VIEW IndexData AS SELECT FileID, FileName, LastModified, Title, Keywords, "
        "Description, Text, CASE WHEN Size < 0 THEN abs(-9223372036854775807 - 1) ELSE Size END "
        "AS Size, Links, Visited FROM PageRows;"
        "CREATE TRIGGER IndexDataInsert INSTEAD OF INSERT ON IndexData BEGIN SELECT 1; END;"
        "CREATE TRIGGER IndexDataUpdate INSTEAD OF UPDATE ON IndexData BEGIN SELECT 1; END;"
        "INSERT INTO PageRows (FileName, LastModified, Size) VALUES "
        "('a.html', '2006-03-25 12:00:00', 1), ('b.html', '2006-03-25 12:00:00', -1);"
        "INSERT INTO WordList VALUES ('a', 1, 1), ('b', 2, 1);");

    const QByteArray bytes = write(settingsFor(0), false);
    // A read failure in the middle of the walk is an error, not a message, and exactly one is
    // sent.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Read record from database failure!\n"))
        << errors[0].toStdString();
    EXPECT_TRUE(messages.isEmpty());
    // The file stops after the first record, without anything that looks like an end.
    EXPECT_EQ(bytes,
        R"(arrHitInfo=["a,1,1","b,2,1"]; arrFiles=new Array();)"
        R"(arrFiles[0]=new Array(1,"a.html","25 Mar 2006","","","","",1,256);)");
    EXPECT_EQ(logs, QStringList({ "Output word list...", "Output pages list..." }));
    // Progress may have started, but it must not reach 100 once the walk fails.
    EXPECT_TRUE(progress.empty() || progress.back() != 100) << ::testing::PrintToString(progress);
}

// The output file already holds an earlier build's data, and a 20-byte write limit makes the new
// write fail.
TEST_F(WebDataTest, FullDiskIsAnErrorLineAndTheOldFileStays)
{
    store({ homePage() });
    test::writeFile(outPath, "the data of the last build");
    BuildReport report;
    QStringList reported;
    // Only the error callback is set here.
    report.error = [&](const QString &text) { reported.append(text); };
    bool written = true;
    {
        // The limit lives in its own scope so it is lifted before the old file is read back.
        test::FileSizeLimit limit(20);
        written = WriteWebDataFile(settingsFor(0), dbPath, outPath, translator, report);
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith("Write file " + outPath + " failure!\n"))
        << reported[0].toStdString();
    // The failed write leaves the earlier content unchanged.
    EXPECT_EQ(test::readFile(outPath), "the data of the last build");
}

// Expected text of all kDateFormatCount formats, indexed by format number, for one date with a
// two-digit day and month and one with a one-digit day and month.
TEST(FormatDate, TheTwentyFormats)
{
    const struct
    {
        const char *march25of2006;
        const char *january5of2009;
    } expected[kDateFormatCount] = {
        { "25 Mar 2006", "5 Jan 2009" },
        { "March 25, 2006", "January 5, 2009" },
        { "25-Mar-2006", "5-Jan-2009" },
        { "25 March 2006", "5 January 2009" },
        { "25-March-2006", "5-January-2009" },
        { "3-25-2006", "1-5-2009" },
        { "25-3-2006", "5-1-2009" },
        { "25-03-2006", "05-01-2009" },
        { "25.3.2006", "5.1.2009" },
        { "2006-3-25", "2009-1-5" },
        { "2006-03-25", "2009-01-05" },
        { "25-Mar-06", "5-Jan-09" },
        { "3-25-06", "1-5-09" },
        { "03-25-06", "01-05-09" },
        { "25-3-06", "5-1-09" },
        { "25-03-06", "05-01-09" },
        { "25.3.06", "5.1.09" },
        { "25.03.06", "05.01.09" },
        { "06-3-25", "09-1-5" },
        { "06-03-25", "09-01-05" },
    };
    for (int i = 0; i < kDateFormatCount; ++i) {
        EXPECT_EQ(FormatDate(i, calendarDate(2006, 3, 25)), expected[i].march25of2006) << i;
        EXPECT_EQ(FormatDate(i, calendarDate(2009, 1, 5)), expected[i].january5of2009) << i;
    }
    // Every month name, and a two-digit month without and with "#".
    const char *months[] = { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };
    // Format 3 gives the full month name and format 0 its first three letters, checked for all
    // twelve months.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(
            FormatDate(3, calendarDate(2010, m, 1)), QByteArray("1 ") + months[m - 1] + " 2010");
        EXPECT_EQ(FormatDate(0, calendarDate(2010, m, 1)),
            QByteArray("1 ") + QByteArray(months[m - 1]).left(3) + " 2010");
    }
    // A two-digit month and day in the numeric formats 5 and 13.
    EXPECT_EQ(FormatDate(5, calendarDate(2000, 12, 31)), "12-31-2000");
    EXPECT_EQ(FormatDate(13, calendarDate(2000, 12, 31)), "12-31-00");
}

// FormatDate gives an empty string for a format outside 0 to 19 and for a date that does not
// exist. That covers month 13 or 0, 31 April, day 0, 29 February in 2007 and 1900 (but not in 2008
// and 2000, under the century leap-year rules) and any day before 1 January 1900.
TEST(FormatDate, EmptyForAnUnknownFormatOrAnInvalidDate)
{
    const struct
    {
        int format;
        std::tm date;
        const char *expected;
    } cases[] = {
        { -1, calendarDate(2006, 3, 25), "" },
        { 20, calendarDate(2006, 3, 25), "" },
        { 10, calendarDate(2006, 13, 1), "" },
        { 10, calendarDate(2006, 0, 1), "" },
        { 10, calendarDate(2006, 4, 31), "" },
        { 10, calendarDate(2006, 3, 0), "" },
        { 10, calendarDate(2007, 2, 29), "" },
        { 10, calendarDate(2008, 2, 29), "2008-02-29" },
        { 10, calendarDate(1900, 2, 29), "" },
        { 10, calendarDate(2000, 2, 29), "2000-02-29" },
        { 10, calendarDate(1899, 12, 31), "" },
        { 10, calendarDate(1900, 1, 1), "1900-01-01" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDate(c.format, c.date), c.expected)
            << c.format << " " << c.date.tm_year + 1900 << "-" << c.date.tm_mon + 1 << "-"
            << c.date.tm_mday;
}

} // namespace
