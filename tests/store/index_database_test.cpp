/*
 * Tests the index store against a real SQLite file. It covers a template database built from the
 * schema script, page rows with their words, and lookups that decide whether a page is new,
 * changed or unchanged. It also covers field cuts that follow the character set, removal of
 * unvisited pages with compaction, bad or damaged files, a full disk, an interrupted run and the
 * upgrade of an older schema. Before each test the fixture builds a template, copies it into the
 * project folder and opens it; helpers store a page, look one up and gather one page's words
 * through readWords. Results are checked through IndexDatabase and also through RawDb, which reads
 * the file with the SQLite engine directly once the class has closed it.
 */
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "store/IndexTime.h"
#include "support/SmallDisk.h"
#include "support/TempHome.h"

#include <QFile>
#include <QThread>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <map>

using namespace vexora;
using ::testing::MatchesRegex;

namespace {

const QString kSchemaPath
    = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql");

// Returns seconds since the epoch for a local wall-clock time; tm_isdst of -1 lets mktime decide
// whether daylight time applies, so t1 reads back as "2024-05-06 07:08:09".
qint64 localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Reads the file with the plain engine, beside the class under test.
class RawDb
{
public:
    // Opens read-write without the create flag, so a path with no file gives no database and every
    // later statement fails its expectation.
    explicit RawDb(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    // The first column of every row, as text.
    QList<QByteArray> column(const char *sql, int index = 0) const
    {
        QList<QByteArray> values;
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        // Collects the chosen column of every row; a NULL value becomes an empty array, and the
        // byte count is passed so that zero bytes inside a value are kept.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
            values.append(
                text ? QByteArray(text, sqlite3_column_bytes(stmt, index)) : QByteArray());
        }
        sqlite3_finalize(stmt);
        return values;
    }
    QByteArray value(const char *sql) const
    {
        const QList<QByteArray> values = column(sql);
        return values.isEmpty() ? QByteArray("<none>") : values.first();
    }
    void exec(const char *sql) const
    {
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }

private:
    sqlite3 *m_db = nullptr;
};

// A minimal page whose title is derived from the URL, with body "body" and size 3, so each test
// sets only what it varies.
CIndexedPageData page(const QByteArray &url, qint64 time, std::vector<IndexedWord> words = {})
{
    CIndexedPageData p;
    p.url = url;
    p.lastModified = time;
    p.title = "Title of " + url;
    p.text = "body";
    p.size = 3;
    p.words = std::move(words);
    return p;
}

class IndexDatabaseTest : public ::testing::Test
{
protected:
    // kIndexDatabaseFile is the file name inside the project folder; the copy of the template is
    // what the tests open and change, and the template itself stays as built.
    void SetUp() override
    {
        schema = test::readFile(kSchemaPath);
        ASSERT_FALSE(schema.isEmpty()) << kSchemaPath.toStdString();
        templatePath = dir.file(QStringLiteral("Script/IndexData.db"));
        QDir().mkpath(dir.file(QStringLiteral("Script")));
        QDir().mkpath(dir.file(QStringLiteral("Project")));
        QString error;
        ASSERT_TRUE(CreateTemplateDatabase(templatePath, schema, &error)) << error.toStdString();
        dbPath = dir.file(QStringLiteral("Project/") + QLatin1String(kIndexDatabaseFile));
        ASSERT_TRUE(ReplaceWithTemplate(templatePath, dbPath, &error)) << error.toStdString();
        ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
    }

    // Stores a new page unless update is set, in which case fileId names the row to overwrite;
    // returns the id the store reports, or -1 if none is given.
    qint64 store(const CIndexedPageData &p, bool update = false, qint64 fileId = 0)
    {
        qint64 id = -1;
        QString error;
        EXPECT_TRUE(db.StorePage(update, fileId, p, &id, &error)) << error.toStdString();
        return id;
    }

    PageLookup find(const QByteArray &url, qint64 time)
    {
        QString error;
        // The third argument is false here; with true, a stored unchanged page is reported as New,
        // as one test checks.
        const PageLookup found = db.FindPageRecord(url, time, false, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return found;
    }

    // Walks every stored word and keeps those of one page; the visitor returns true to keep the
    // walk going.
    std::map<QByteArray, int> wordsOf(qint64 fileId)
    {
        std::map<QByteArray, int> words;
        QString error;
        EXPECT_TRUE(db.readWords(
            [&](const StoredWord &w) {
                if (w.fileId == fileId)
                    words[w.word] = w.count;
                return true;
            },
            &error));
        return words;
    }

    test::TempDir dir;
    QByteArray schema;
    QString templatePath;
    QString dbPath;
    IndexDatabase db;
    // A fixed local time used as the modification time of most pages.
    const qint64 t1 = localTime(2024, 5, 6, 7, 8, 9);
};

TEST_F(IndexDatabaseTest, TemplateCarriesVersionTablesAndIndexes)
{
    db.CloseIndexDatabase();
    RawDb raw(templatePath);
    EXPECT_EQ(raw.value("PRAGMA user_version"), QByteArray::number(kIndexSchemaVersion));
    const QList<QByteArray> columns = raw.column("SELECT name FROM pragma_table_info('IndexData')");
    EXPECT_EQ(columns,
        (QList<QByteArray> { "FileID", "FileName", "LastModified", "Title", "Keywords",
            "Description", "Text", "Size", "Links", "Visited" }));
    EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('PageCrawl')"),
        (QList<QByteArray> { "FileID", "ETag", "LastModifiedHeader", "FoundLinks" }));
    EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('WordList')"),
        (QList<QByteArray> { "Word", "FileID", "Count" }));
    // The lookups of indexing and the word order of the build use indexes, not scans.
    const auto plan = [&](const char *sql) { return raw.column(sql, 3).join(';').toStdString(); };
    EXPECT_THAT(plan("EXPLAIN QUERY PLAN SELECT FileID, LastModified FROM IndexData "
                     "WHERE FileName = 'x' ORDER BY FileID LIMIT 1"),
        MatchesRegex("SEARCH IndexData USING INDEX IndexData_FileName \\(FileName=\\?\\)"));
    EXPECT_THAT(plan("EXPLAIN QUERY PLAN DELETE FROM WordList WHERE FileID = 3"),
        MatchesRegex("SEARCH WordList USING (COVERING )?INDEX WordList_FileID .*"));
    // The builder's walk over the words reads the index alone.
    EXPECT_THAT(plan("EXPLAIN QUERY PLAN SELECT Word, FileID, Count FROM WordList ORDER BY Word, FileID"),
        MatchesRegex("SCAN WordList USING COVERING INDEX WordList_Word"));
    EXPECT_EQ(raw.value("SELECT count(*) FROM IndexData"), "0");

    // A broken schema text leaves no file behind.
    const QString broken = dir.file(QStringLiteral("broken.db"));
    QString error;
    // An unparsable script makes creation fail with an error that names the database.
    EXPECT_FALSE(CreateTemplateDatabase(broken, "CREATE TABLE (", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Create database \""))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(broken));
}

TEST_F(IndexDatabaseTest, StoresAPageWithItsWordsAndReadsItBack)
{
    CIndexedPageData p = page("http://127.0.0.1/a.html", t1, { { "alpha", 2 }, { "beta", 1 } });
    p.keywords = "k1, k2";
    p.description = "about a";
    p.links = { "a", "b" };
    // Ids are given out in sequence, so the next page gets id + 1.
    const qint64 id = store(p);
    EXPECT_GT(id, 0);
    EXPECT_EQ(store(page("http://127.0.0.1/b.html", t1)), id + 1);

    std::vector<StoredPage> pages;
    QString error;
    ASSERT_TRUE(db.readPages(
        [&](const StoredPage &s) {
            pages.push_back(s);
            return true;
        },
        &error));
    ASSERT_EQ(pages.size(), 2u);
    const StoredPage &s = pages[0];
    EXPECT_EQ(s.fileId, id);
    EXPECT_EQ(s.fileName, p.url);
    // The stored time comes back as local wall-clock text.
    EXPECT_EQ(s.lastModified, "2024-05-06 07:08:09");
    EXPECT_EQ(s.title, p.title);
    EXPECT_EQ(s.keywords, p.keywords);
    EXPECT_EQ(s.description, p.description);
    EXPECT_EQ(s.text, "body");
    EXPECT_EQ(s.size, 3);
    EXPECT_EQ(s.links, (QList<QByteArray> { "a", "b" }));
    // A freshly stored page counts as visited.
    EXPECT_EQ(s.visited, 1);
    EXPECT_EQ(pages[1].links, QList<QByteArray>());
    EXPECT_EQ(wordsOf(id), (std::map<QByteArray, int> { { "alpha", 2 }, { "beta", 1 } }));

    db.CloseIndexDatabase();
    RawDb raw(dbPath);
    // Links are kept as one text with each link followed by "||"; an empty link list is stored as
    // an empty text.
    EXPECT_EQ(raw.value("SELECT Links FROM IndexData ORDER BY FileID"), "a||b||");
    EXPECT_EQ(raw.value("SELECT Links FROM IndexData WHERE FileID = 2"), "");
}

TEST(IndexLinks, SplitsTheColumnIntoLinks)
{
    EXPECT_EQ(splitLinks("a||b||"), (QList<QByteArray> { "a", "b" }));
    EXPECT_EQ(splitLinks(""), QList<QByteArray>());
    EXPECT_EQ(splitLinks("a||b"), (QList<QByteArray> { "a", "b" }));
    // joinLinks writes each link followed by "||", empty links included: "x|y" + "||" + "" + "||"
    // gives "x|y||||". splitLinks drops the empty piece at the end, with or without a final
    // separator.
    EXPECT_EQ(joinLinks({ "x|y", "" }), "x|y||||");
}

TEST_F(IndexDatabaseTest, CutsLongFieldsAndSkipsOverlongWords)
{
    struct Case
    {
        const char *name;
        int length;
        int stored;
    };
    // Fields up to 255 bytes are kept whole, and anything longer is cut to 254, so 256 and 300
    // both end at 254.
    const Case shortCases[] = { { "254 stays", 254, 254 }, { "255 stays", 255, 255 },
        { "256 cut", 256, 254 }, { "300 cut", 300, 254 } };
    for (const Case &c : shortCases) {
        SCOPED_TRACE(c.name);
        CIndexedPageData p = page("u" + QByteArray::number(c.length), t1);
        p.title = QByteArray(c.length, 't');
        p.keywords = QByteArray(c.length, 'k');
        p.description = QByteArray(c.length, 'd');
        store(p);
        p.url = "http://127.0.0.1/" + QByteArray(c.length - 17, 'u');
        store(p);
    }
    CIndexedPageData body = page("body", t1);
    // One byte over the body limit is cut back to kMaxBodyText, and exactly the limit stays; both
    // rows read as 400000 bytes.
    body.text = QByteArray(kMaxBodyText + 1, 'x');
    store(body);
    body.url = "body2";
    body.text = QByteArray(kMaxBodyText, 'x');
    store(body);

    db.CloseIndexDatabase();
    RawDb raw(dbPath);
    EXPECT_EQ(raw.column("SELECT length(Title) || ',' || length(Keywords) || ',' || "
                         "length(Description) FROM IndexData WHERE FileName LIKE 'u%' "
                         "ORDER BY FileID"),
        (QList<QByteArray> { "254,254,254", "255,255,255", "254,254,254", "254,254,254" }));
    EXPECT_EQ(raw.column("SELECT length(FileName) FROM IndexData WHERE FileName LIKE 'http%' "
                         "ORDER BY FileID"),
        (QList<QByteArray> { "254", "255", "254", "254" }));
    EXPECT_EQ(raw.column("SELECT length(Text) FROM IndexData WHERE FileName LIKE 'body%'"),
        (QList<QByteArray> { "400000", "400000" }));
}

TEST_F(IndexDatabaseTest, CutsFallWhereCharactersOfTheProjectsSetEnd)
{
    struct Case
    {
        const char *name;
        int row;
        QByteArray title;
        int stored;
    };
    // A cut at 254 bytes that would split a character backs off to that character's first byte.
    // For example, 253 'a's plus a two-byte UTF-8 sequence plus 'x' make 256 bytes; a cut at 254
    // would keep only the first byte of the pair, so 253 remain. 255 bytes fit whole. A Shift_JIS
    // pair that ends exactly at byte 254 is kept, and under the western set any byte may end the
    // cut.
    const QByteArray a253(253, 'a');
    const Case cases[] = {
        { "utf-8, 255 bytes stay whole", 31, a253 + "\xC3\xA9", 255 },
        { "utf-8, a character across 254", 31, a253 + "\xC3\xA9x", 253 },
        { "utf-8, four bytes across 254", 31, QByteArray(251, 'a') + "\xF0\x9F\x98\x80x", 251 },
        // Shift_JIS: the second byte of this character is "\".
        { "shift_jis across 254", 27, a253 + "\x95\x5Cx", 253 },
        { "shift_jis ending at 254", 27, QByteArray(252, 'a') + "\x95\x5Cxy", 254 },
        { "western, any byte", 16, a253 + "\xC3\xA9x", 254 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The number selects the character set row named by the case, and the store cuts by it.
        db.setCharacterSet(c.row);
        CIndexedPageData p = page(c.name, t1);
        p.title = c.title;
        // A character of two bytes across the end of the body.
        p.text = QByteArray(kMaxBodyText - 1, 'x') + (c.row == 27 ? "\x95\x5C" : "\xC3\xA9");
        store(p);
    }
    db.CloseIndexDatabase();
    RawDb raw(dbPath);
    for (const Case &c : cases) {
        const QByteArray where = " FROM IndexData WHERE FileName = '" + QByteArray(c.name) + "'";
        // Casting to BLOB makes length count bytes rather than characters.
        EXPECT_EQ(raw.value(("SELECT length(CAST(Title AS BLOB))" + where).constData()),
            QByteArray::number(c.stored))
            << c.name;
        EXPECT_EQ(raw.value(("SELECT length(CAST(Text AS BLOB))" + where).constData()),
            QByteArray::number(c.row == 16 ? kMaxBodyText : kMaxBodyText - 1))
            << c.name;
    }
}

TEST_F(IndexDatabaseTest, WordRowsKeepTheirLimits)
{
    std::vector<IndexedWord> words;
    // 60,000 distinct words with counts 1 to 7, plus edge cases. A 49-byte word is stored, while a
    // 50-byte word and an empty word are skipped. Counts above 32000 are capped at 32000. That
    // gives 60,003 rows.
    for (int i = 0; i < 60000; ++i)
        words.push_back({ "w" + QByteArray::number(i), 1 + i % 7 });
    words.push_back({ QByteArray(49, 'a'), 5 });
    words.push_back({ QByteArray(50, 'b'), 5 });
    words.push_back({ QByteArray(), 5 });
    words.push_back({ "many", 40000 });
    words.push_back({ "limit", 32000 });
    QString error;
    // The page and all of its words go in one transaction.
    ASSERT_TRUE(db.beginTransaction(&error)) << error.toStdString();
    const qint64 id = store(page("big", t1, words));
    ASSERT_TRUE(db.commitTransaction(&error)) << error.toStdString();

    const std::map<QByteArray, int> stored = wordsOf(id);
    EXPECT_EQ(stored.size(), 60003u);
    EXPECT_EQ(stored.count(QByteArray(49, 'a')), 1u);
    EXPECT_EQ(stored.count(QByteArray(50, 'b')), 0u);
    EXPECT_EQ(stored.count(QByteArray()), 0u);
    EXPECT_EQ(stored.at("many"), 32000);
    EXPECT_EQ(stored.at("limit"), 32000);
    // Words are stored many to a statement: each keeps its own count.
    for (int i : { 0, 63, 64, 100, 59999 })
        EXPECT_EQ(stored.at("w" + QByteArray::number(i)), 1 + i % 7) << i;

    // The build reads words in byte order.
    QByteArray previous;
    bool ordered = true;
    ASSERT_TRUE(db.readWords(
        [&](const StoredWord &w) {
            // Each word must sort at or after the one before it, comparing bytes.
            ordered = ordered && previous <= w.word;
            previous = w.word;
            return true;
        },
        &error));
    EXPECT_TRUE(ordered);
}

TEST_F(IndexDatabaseTest, LooksUpPagesAndKeepsTheIdOfAChangedPage)
{
    const QByteArray url = "file:///site/a.html";
    EXPECT_EQ(find(url, t1).state, PageState::New);
    const qint64 id = store(page(url, t1, { { "old", 1 }, { "both", 1 } }));
    const qint64 other = store(page("file:///site/b.html", t1, { { "both", 7 } }));

    EXPECT_EQ(find(url, t1).state, PageState::Unchanged);
    EXPECT_EQ(find(url, t1).fileId, id);
    // Any different modification time, even one second later, counts as changed.
    EXPECT_EQ(find(url, t1 + 1).state, PageState::Changed);
    QString error;
    EXPECT_EQ(db.FindPageRecord(url, t1, true, &error).state, PageState::New);

    const PageLookup changed = find(url, t1 + 60);
    ASSERT_EQ(changed.state, PageState::Changed);
    // Stored as an update of the found row, the page keeps its id and its old words are replaced,
    // not merged: "old" goes, "both" takes the new count, and the other page's "both" is
    // untouched.
    EXPECT_EQ(store(page(url, t1 + 60, { { "new", 4 }, { "both", 2 } }), true, changed.fileId), id);
    EXPECT_EQ(find(url, t1 + 60).state, PageState::Unchanged);
    EXPECT_EQ(wordsOf(id), (std::map<QByteArray, int> { { "both", 2 }, { "new", 4 } }));
    EXPECT_EQ(wordsOf(other), (std::map<QByteArray, int> { { "both", 7 } }));

    // A row that is gone cannot be overwritten.
    qint64 storedId = 0;
    // Updating id 999, which was never stored, fails with the update error.
    EXPECT_FALSE(db.StorePage(true, 999, page(url, t1), &storedId, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Update record in database failure!\n")))
        << error.toStdString();
}

TEST_F(IndexDatabaseTest, UnknownTimesAlwaysCountAsChanged)
{
    // 2001-01-01 01:01:01 local is the unknown time and is invalid, as is a time in 1899; one
    // second later is valid.
    const qint64 unknown = localTime(2001, 1, 1, 1, 1, 1);
    EXPECT_FALSE(IsValidTimestamp(unknown));
    EXPECT_TRUE(IsValidTimestamp(unknown + 1));
    EXPECT_TRUE(IsValidTimestamp(t1));
    EXPECT_FALSE(IsValidTimestamp(localTime(1899, 12, 31, 12, 0, 0)));

    // An invalid time on either side of the comparison makes the page count as changed, even when
    // both times are equal.
    store(page("same-unknown", unknown));
    EXPECT_EQ(find("same-unknown", unknown).state, PageState::Changed);
    store(page("stored-unknown", unknown));
    EXPECT_EQ(find("stored-unknown", t1).state, PageState::Changed);
    store(page("now-unknown", t1));
    EXPECT_EQ(find("now-unknown", unknown).state, PageState::Changed);
}

TEST_F(IndexDatabaseTest, UrlsAreDataNotSql)
{
    // URLs holding double quotes, single quotes and SQL text must be stored and found like any
    // other URL.
    const QByteArray tricky[] = { "http://127.0.0.1/a\".html", "http://127.0.0.1/it's.html",
        "x\" OR \"1\"=\"1", "x' OR '1'='1", "a\"; DROP TABLE WordList; --" };
    for (const QByteArray &url : tricky)
        EXPECT_EQ(find(url, t1).state, PageState::New) << url.toStdString();
    std::map<QByteArray, qint64> ids;
    for (const QByteArray &url : tricky)
        ids[url] = store(page(url, t1, { { "w", 1 } }));
    for (const QByteArray &url : tricky) {
        const PageLookup found = find(url, t1);
        EXPECT_EQ(found.state, PageState::Unchanged) << url.toStdString();
        EXPECT_EQ(found.fileId, ids[url]) << url.toStdString();
    }
    // The word table is still there and holds the page's one word.
    EXPECT_EQ(wordsOf(ids[tricky[0]]).size(), 1u);
}

TEST_F(IndexDatabaseTest, LongUrlIsFoundAgainByItsStoredForm)
{
    // A 317-byte URL is stored cut to 254 bytes; the lookup cuts the URL it is asked for in the
    // same way, so the full URL still finds its row.
    const QByteArray url = "http://127.0.0.1/" + QByteArray(300, 'p');
    const qint64 id = store(page(url, t1));
    const PageLookup found = find(url, t1);
    EXPECT_EQ(found.state, PageState::Unchanged);
    EXPECT_EQ(found.fileId, id);
}

TEST_F(IndexDatabaseTest, RemovesUnvisitedPagesAndCompactsOnlyWhenAsked)
{
    const qint64 kept = store(page("kept", t1, { { "k", 1 } }));
    const qint64 gone = store(page("gone", t1, { { "g", 1 } }));
    CIndexedPageData big = page("big", t1);
    // A 300,000-byte body makes the shrink after compaction measurable.
    big.text = QByteArray(300000, 'z');
    const qint64 bigId = store(big);

    // The next run: reset, then only "kept" is met again.
    QString error;
    // Reset marks every page unvisited, and marking then restores only "kept".
    ASSERT_TRUE(db.ResetVisited(&error)) << error.toStdString();
    ASSERT_TRUE(db.MarkVisited(kept, &error)) << error.toStdString();
    // A compaction killed half-way left its file behind.
    const QString tempPath = dir.file(QStringLiteral("Project/") + QLatin1String(kCompactTempFile));
    // A temporary compaction file left in the project folder must be removed by the next
    // compaction.
    test::writeFile(tempPath, "left over");
    const qint64 sizeBefore = QFileInfo(dbPath).size();

    QStringList output, errors, messages;
    const IndexDatabaseReport report { [&](const QString &t) { output << t; },
        [&](const QString &t) { errors << t; }, [&](const QString &t) { messages << t; } };
    Translator english;
    // With compaction asked for, the unvisited pages go, the file is compacted, one progress line
    // is reported and the database is left closed.
    EXPECT_TRUE(db.RemoveUnvisitedAndCompact(true, english, report));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(output, QStringList { QStringLiteral("Compress the indexed data...") });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath));
    EXPECT_LT(QFileInfo(dbPath).size(), sizeBefore);

    ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
    EXPECT_EQ(find("kept", t1).fileId, kept);
    EXPECT_EQ(find("gone", t1).state, PageState::New);
    EXPECT_TRUE(wordsOf(gone).empty());
    // Identifiers are never given out again, so no old word can join a new page.
    EXPECT_GT(store(page("later", t1)), bigId);

    // Without AutoCompressDB the unvisited rows stay; the run still ends closed.
    ASSERT_TRUE(db.ResetVisited(&error));
    // Without compaction nothing is removed and no progress line is added, yet the database still
    // ends closed.
    EXPECT_TRUE(db.RemoveUnvisitedAndCompact(false, english, report));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(output.size(), 1);
    RawDb raw(dbPath);
    // After the reset both "kept" and "later" are unvisited, hence 2.
    EXPECT_EQ(raw.value("SELECT count(*) FROM IndexData WHERE Visited = 0"), "2");
}

TEST_F(IndexDatabaseTest, CompressLineFollowsTheInterfaceLanguage)
{
    const QString language = dir.write(
        QStringLiteral("Svenska.ini"), "[String]\nCompress the indexed data=Komprimerar index\n");
    Translator svenska;
    svenska.setLanguageFile(language);
    QStringList output;
    EXPECT_TRUE(db.RemoveUnvisitedAndCompact(
        true, svenska, { [&](const QString &t) { output << t; }, nullptr, nullptr }));
    EXPECT_EQ(output, QStringList { QStringLiteral("Komprimerar index...") });
}

TEST_F(IndexDatabaseTest, CompactDatabaseRefusesMissingSourceAndExistingTarget)
{
    db.CloseIndexDatabase();
    const QString target = dir.file(QStringLiteral("copy.db"));
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(CompactDatabase(dir.file(QStringLiteral("none.db")), target, &error));
    // A missing source fails without a message, and the stale error text is cleared.
    EXPECT_TRUE(error.isEmpty());
    test::writeFile(target, "x");
    // An existing target is refused without a message and is not overwritten.
    EXPECT_FALSE(CompactDatabase(dbPath, target, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(test::readFile(target), "x");

    // A source that is no database is an engine failure with its message.
    const QString notDb = dir.write(QStringLiteral("text.db"), QByteArray(8192, 'n'));
    EXPECT_FALSE(CompactDatabase(notDb, dir.file(QStringLiteral("out.db")), &error));
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Automatically compact access database failure!\n")))
        << error.toStdString();
    // A failed compaction leaves no target file.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("out.db"))));
}

TEST_F(IndexDatabaseTest, BadFilesAreReportedAndReplacedByTheTemplate)
{
    store(page("p", t1));
    db.CloseIndexDatabase();

    // A database with a damaged page: overwrite the middle of a multi-page file.
    const QString damaged = dir.file(QStringLiteral("damaged.db"));
    {
        // Five 100,000-byte pages make the file span many 4096-byte pages; the filler closes
        // cleanly at the end of the block.
        ASSERT_TRUE(ReplaceWithTemplate(templatePath, damaged, nullptr));
        IndexDatabase filler;
        ASSERT_TRUE(filler.OpenIndexDatabase(damaged, nullptr));
        CIndexedPageData p = page("fill", t1);
        p.text = QByteArray(100000, 'f');
        for (int i = 0; i < 5; ++i) {
            p.url = "fill" + QByteArray::number(i);
            filler.StorePage(false, 0, p, nullptr, nullptr);
        }
    }
    {
        // Damage comes after the clean close, as it would on a disk: later than
        // the file time's granularity, so the file no longer matches its note.
        QThread::msleep(20);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4096); // the second page: the first page of IndexData's tree
        f.write(QByteArray(4096 * 3, '\xA5'));
    }
    const QString foreign = dir.file(QStringLiteral("foreign.db"));
    {
        sqlite3 *raw = nullptr;
        // A valid SQLite file with none of the index's tables.
        sqlite3_open(QFile::encodeName(foreign).constData(), &raw);
        sqlite3_exec(raw, "CREATE TABLE Other (x)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    const QString newer = dir.file(QStringLiteral("newer.db"));
    ASSERT_TRUE(ReplaceWithTemplate(templatePath, newer, nullptr));
    // A schema version above the one this code knows.
    RawDb(newer).exec("PRAGMA user_version = 99");

    struct Case
    {
        const char *name;
        QString path;
        const char *prefix;
    };
    const QString connect = QStringLiteral("Connect to database \"%1\" failure!\n");
    const QString recordset = QStringLiteral("Create Recordset Instance failure!\n");
    // Files that cannot be opened or that fail the check give the connect error with the path.
    // Files that open but lack the expected tables or version give the recordset error. An empty
    // file opens as an empty database, so it falls in the second group.
    const Case cases[] = {
        { "missing", dir.file(QStringLiteral("missing.db")), "connect" },
        { "text file", dir.write(QStringLiteral("text.db"), QByteArray(8192, 't')), "connect" },
        { "empty file", dir.write(QStringLiteral("empty.db"), QByteArray()), "recordset" },
        { "damaged", damaged, "connect" },
        { "other tables", foreign, "recordset" },
        { "newer schema", newer, "recordset" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IndexDatabase bad;
        QString error;
        EXPECT_FALSE(bad.OpenIndexDatabase(c.path, &error));
        EXPECT_FALSE(bad.isOpen());
        const QString expected
            = QLatin1String(c.prefix) == QLatin1String("connect") ? connect.arg(c.path) : recordset;
        EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
        // Each message must carry a reason after its prefix.
        EXPECT_GT(error.size(), expected.size()) << "no reason given";

        // A missing file is only reported; the rest are replaced by the template and must then
        // open empty.
        if (QLatin1String(c.name) == QLatin1String("missing"))
            continue;
        ASSERT_TRUE(ReplaceWithTemplate(templatePath, c.path, &error)) << error.toStdString();
        EXPECT_TRUE(bad.OpenIndexDatabase(c.path, &error)) << error.toStdString();
        EXPECT_EQ(bad.FindPageRecord("p", t1, false, nullptr).state, PageState::New);
    }
}

TEST_F(IndexDatabaseTest, AKilledRunKeepsItsCommittedPagesAndTheNextRunContinues)
{
    db.CloseIndexDatabase();
    // The indexing run is done in a child process, so it can end without closing the database, as
    // a killed process would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The indexing run: one committed batch, then a large batch that spills
        // into the file, and the process dies before its commit.
        IndexDatabase run;
        // Ten pages go in a first transaction, which is committed.
        bool ok = run.OpenIndexDatabase(dbPath, nullptr) && run.beginTransaction(nullptr);
        for (int i = 0; ok && i < 10; ++i)
            ok = run.StorePage(false, 0, page("done" + QByteArray::number(i), t1, { { "d", 1 } }),
                nullptr, nullptr);
        ok = ok && run.commitTransaction(nullptr) && run.beginTransaction(nullptr);
        CIndexedPageData p = page("lost", t1, { { "l", 1 } });
        // 4000 pages of 8000 bytes each, about 32 MB of uncommitted text.
        p.text = QByteArray(8000, 'l');
        for (int i = 0; ok && i < 4000; ++i) {
            p.url = "lost" + QByteArray::number(i);
            ok = run.StorePage(false, 0, p, nullptr, nullptr);
        }
        // _exit skips destructors, so the database is never closed; closing would commit the open
        // batch, as ClosingCommitsAnOpenBatch shows. The status is 0 only if every store
        // succeeded.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the killed run failed before its end";
    // The journal left behind shows that the second batch was cut off in the middle of its
    // transaction.
    EXPECT_TRUE(QFileInfo::exists(dbPath + QStringLiteral("-journal")))
        << "the run did not leave its journal, so nothing was interrupted";

    QString error;
    // Opening rolls the interrupted batch back: the ten committed pages remain and none of the
    // lost ones do.
    ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
    EXPECT_EQ(find("done9", t1).state, PageState::Unchanged);
    EXPECT_EQ(find("lost0", t1).state, PageState::New);
    int pages = 0;
    ASSERT_TRUE(db.readPages([&](const StoredPage &) { return ++pages, true; }, &error));
    EXPECT_EQ(pages, 10);
    // The next run goes on from there.
    ASSERT_TRUE(db.ResetVisited(&error)) << error.toStdString();
    EXPECT_GT(store(page("lost0", t1)), 0);
    db.CloseIndexDatabase();
    // integrity_check returns the single row "ok" for a sound file.
    EXPECT_EQ(RawDb(dbPath).value("PRAGMA integrity_check"), "ok");
}

TEST_F(IndexDatabaseTest, ClosingCommitsAnOpenBatch)
{
    QString error;
    ASSERT_TRUE(db.beginTransaction(&error));
    EXPECT_TRUE(db.inTransaction());
    store(page("batched", t1));
    // Closing with a batch open commits it, so the page is found after reopening.
    db.CloseIndexDatabase();
    ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(find("batched", t1).state, PageState::Unchanged);
}

} // namespace

TEST_F(IndexDatabaseTest, KeepsACrawledPagesValidatorsAndUpgradesAnIndexOfTheLastVersion)
{
    CIndexedPageData crawled = page("a.html", t1, { { "alpha", 2 } });
    crawled.etag = "\"v1\"";
    crawled.lastModifiedHeader = "Tue, 01 Dec 2026 10:00:00 GMT";
    // The length of ten is given explicitly because the data holds a zero byte that would
    // otherwise end the array.
    crawled.foundLinks = QByteArray("\x00\x01packed\xff", 10);
    const qint64 id = store(crawled);
    store(page("plain.html", t1));
    QString error;
    // findCrawledPage returns nothing for an unknown URL, without an error; a page stored without
    // crawl data comes back with empty fields.
    std::optional<CrawledPage> found = db.findCrawledPage("a.html", &error);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fileId, id);
    EXPECT_EQ(found->etag, crawled.etag);
    EXPECT_EQ(found->lastModifiedHeader, crawled.lastModifiedHeader);
    EXPECT_EQ(found->foundLinks, crawled.foundLinks) << "the packed links are bytes, not text";
    found = db.findCrawledPage("plain.html", &error);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->etag.isEmpty() && found->foundLinks.isEmpty());
    EXPECT_FALSE(db.findCrawledPage("missing.html", &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Stored again without them (a server that stopped sending validators),
    // the page has none left to be asked with.
    store(page("a.html", t1), true, id);
    found = db.findCrawledPage("a.html", &error);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->etag.isEmpty() && found->lastModifiedHeader.isEmpty() && found->foundLinks.isEmpty());

    EXPECT_TRUE(db.readInfo("CrawlOptions").isEmpty());
    EXPECT_TRUE(db.writeInfo("CrawlOptions", "one", &error)) << error.toStdString();
    // Writing the same key again replaces its value.
    EXPECT_TRUE(db.writeInfo("CrawlOptions", "two", &error));
    EXPECT_EQ(db.readInfo("CrawlOptions"), "two");
    db.CloseIndexDatabase();

    // The last version's index had none of this: it opens with its pages and
    // words, and keeps what a crawl stores from then on.
    const QString older = dir.write(QStringLiteral("older.db"), QByteArray());
    {
        RawDb raw(older);
        // Builds the older schema by hand, with no PageCrawl or IndexInfo tables and user_version
        // 2.
        raw.exec("CREATE TABLE IndexData (FileID INTEGER PRIMARY KEY AUTOINCREMENT, FileName TEXT NOT NULL DEFAULT '', "
                 "LastModified TEXT, Title TEXT NOT NULL DEFAULT '', Keywords TEXT NOT NULL DEFAULT '', "
                 "Description TEXT NOT NULL DEFAULT '', Text TEXT NOT NULL DEFAULT '', "
                 "Size INTEGER NOT NULL DEFAULT 0, Links TEXT NOT NULL DEFAULT '', "
                 "Visited INTEGER NOT NULL DEFAULT 0); "
                 "CREATE INDEX IndexData_FileName ON IndexData (FileName); "
                 "CREATE TABLE WordList (Word TEXT NOT NULL, FileID INTEGER NOT NULL, Count INTEGER NOT NULL DEFAULT 0); "
                 "CREATE INDEX WordList_FileID ON WordList (FileID); "
                 "CREATE TRIGGER IndexData_DeleteWords AFTER DELETE ON IndexData "
                 "BEGIN DELETE FROM WordList WHERE FileID = old.FileID; END; "
                 "INSERT INTO IndexData (FileName, Title, Visited) VALUES ('old.html', 'Old', 1); "
                 "INSERT INTO WordList VALUES ('kept', 1, 3); "
                 "PRAGMA user_version = 2;");
    }
    IndexDatabase upgraded;
    // Opening upgrades the file in place; the old page is still found, with empty crawl fields.
    ASSERT_TRUE(upgraded.OpenIndexDatabase(older, &error)) << error.toStdString();
    found = upgraded.findCrawledPage("old.html", &error);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->etag.isEmpty());
    // Updating old.html's row with the crawled page stores its validators under a.html.
    EXPECT_TRUE(upgraded.StorePage(true, found->fileId, crawled, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(upgraded.findCrawledPage("a.html", &error)->etag, crawled.etag);
    EXPECT_TRUE(upgraded.writeInfo("CrawlOptions", "x", &error)) << error.toStdString();
    upgraded.CloseIndexDatabase();
    // The version stored in the file now equals the current one.
    EXPECT_EQ(IndexSchemaVersion(older), kIndexSchemaVersion);
    // Its tables are then those a new index has.
    for (const char *sql : { "SELECT name || type || \"notnull\" || ifnull(dflt_value, '') FROM pragma_table_info('PageCrawl')",
                             "SELECT name || type FROM pragma_table_info('IndexInfo')",
                             "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name" })
        EXPECT_EQ(RawDb(older).column(sql), RawDb(templatePath).column(sql)) << sql;
    // A page removed from the index takes what the crawl kept of it along.
    RawDb(older).exec("DELETE FROM IndexData");
    // The delete trigger empties PageCrawl of the removed pages' rows.
    EXPECT_EQ(RawDb(older).value("SELECT count(*) FROM PageCrawl"), "0");
}

TEST_F(IndexDatabaseTest, ADiskThatFillsUpLeavesWholePagesAndNamesTheFault)
{
    // A 1 MB disk; the test is skipped where one cannot be made.
    test::SmallDisk disk(1024 * 1024);
    if (!disk.usable())
        GTEST_SKIP() << disk.whyNot();
    const QString path = disk.file(QLatin1String(kIndexDatabaseFile));
    QString error;
    ASSERT_TRUE(ReplaceWithTemplate(templatePath, path, &error)) << error.toStdString();
    IndexDatabase full;
    ASSERT_TRUE(full.OpenIndexDatabase(path, &error)) << error.toStdString();
    EXPECT_EQ(full.fault(), IndexFault::None);
    // Pages with many words, a batch at a time, until the disk is full.
    int stored = 0;
    bool failed = false;
    ASSERT_TRUE(full.beginTransaction(&error)) << error.toStdString();
    // Up to 2000 pages of 200 unique words each, committed every 20 pages, until a store or a
    // commit fails.
    for (int i = 0; i < 2000 && !failed; ++i) {
        std::vector<IndexedWord> words;
        for (int w = 0; w < 200; ++w)
            words.push_back({ "w" + QByteArray::number(i) + "x" + QByteArray::number(w), 1 });
        CIndexedPageData p = page("page" + QByteArray::number(i), t1, words);
        error.clear();
        if (full.StorePage(false, 0, p, nullptr, &error))
            ++stored;
        else
            failed = true;
        // i % 20 == 19 commits after each twentieth page and opens the next batch.
        if (!failed && i % 20 == 19 && !(full.commitTransaction(&error) && full.beginTransaction(&error)))
            failed = true;
    }
    ASSERT_TRUE(failed) << "the disk never filled up";
    EXPECT_GT(stored, 0);
    // The failure is recorded as a full disk.
    EXPECT_EQ(full.fault(), IndexFault::Full) << error.toStdString();
    // Pages that still come, with the batch rolled back by the failure: a
    // small row may still fit where its words do not.
    for (int i = 0; i < 50; ++i) {
        std::vector<IndexedWord> words;
        for (int w = 0; w < 500; ++w)
            words.push_back({ "late" + QByteArray::number(i) + "x" + QByteArray::number(w), 1 });
        // Return values are ignored: these stores may succeed or fail, and what counts is that
        // nothing partial remains.
        full.StorePage(false, 0, page("late" + QByteArray::number(i), t1, words), nullptr, nullptr);
    }
    full.CloseIndexDatabase();
    // What went in is whole: no page row without its words.
    RawDb raw(path);
    // Every page here had words, so a page row with no word rows would be half a page.
    EXPECT_EQ(raw.value("SELECT count(*) FROM IndexData WHERE FileID NOT IN (SELECT FileID FROM WordList)"), "0");
    EXPECT_EQ(raw.value("PRAGMA quick_check"), "ok");
}

TEST_F(IndexDatabaseTest, DamageThatKeepsSizeAndTimeIsFoundByAnIndexingRun)
{
    CIndexedPageData p = page("fill", t1, { { "word", 1 } });
    p.text = QByteArray(100000, 'f');
    for (int i = 0; i < 5; ++i) {
        p.url = "fill" + QByteArray::number(i);
        store(p);
    }
    db.CloseIndexDatabase();
    // Damage that keeps the file's size and time, as a failing disk leaves it.
    struct stat before {};
    // Size and times are taken before the damage so they can be restored after it.
    ASSERT_EQ(::stat(QFile::encodeName(dbPath).constData(), &before), 0);
    {
        QFile f(dbPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(4096);
        f.write(QByteArray(4096 * 3, '\xA5'));
    }
    const timespec times[2] = { before.st_atim, before.st_mtim };
    // Putting the access and modification times back hides the write from a check based on size
    // and time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dbPath).constData(), times, 0), 0);
    ASSERT_EQ(QFileInfo(dbPath).size(), qint64(before.st_size));

    // A reader that trusts the clean close opens it, and learns of the damage
    // as it reads: a fault that fails what it does.
    IndexDatabase reader;
    QString error;
    // A plain open does not read the whole file, so it succeeds.
    ASSERT_TRUE(reader.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
    // Reading runs into the damage, fails, and records it as a fault.
    EXPECT_FALSE(reader.readPages([](const StoredPage &) { return true; }, &error));
    EXPECT_EQ(reader.fault(), IndexFault::Damaged) << error.toStdString();
    reader.CloseIndexDatabase();

    // An indexing run reads it through and refuses it.
    IndexDatabase run;
    // With Check::Always the open reads the file through and refuses it with the connect error.
    EXPECT_FALSE(run.OpenIndexDatabase(dbPath, &error, IndexDatabase::Check::Always));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Connect to database \"%1\" failure!\n").arg(dbPath)))
        << error.toStdString();
    EXPECT_EQ(run.fault(), IndexFault::Damaged);
}
