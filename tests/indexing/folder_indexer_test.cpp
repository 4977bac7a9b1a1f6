/*
 * Tests drive the folder indexer thread `CIndexFolderThread` over a temporary site folder and
 * check what it reports and what it stores in the index database. Each test writes files, then
 * calls the fixture's `run()`, which gathers every signal into a `Result` under a mutex. Tests
 * then compare the reported rows with the pages read back from the database. `SetUp` builds a
 * template database from the schema script, and `freshDatabase` copies that template over the
 * project's database, so each looped case starts with no pages. The `beforeOpen` hook lets a test
 * change the folder just before the indexer opens a path, to check what is read after the listing.
 */
#include "indexing/DocumentConverters.h"
#include "indexing/FolderIndexer.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>

using namespace vexora;
using namespace vexora::index::indexfolder;

namespace {

// Schema script that `SetUp` feeds to `CreateTemplateDatabase`; its directory comes from a
// build-time macro.
const QString kSchemaPath
    = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql");

// One `IndexRowUpdate` signal as received: the file path, the row number the indexer gave it and
// the action code.
struct Row
{
    QString path;
    // Row numbers count the files of one run, so the last row of a five-file walk is 5.
    int row = 0;
    int action = 0;
};

// Everything one run reported, in the order it came.
struct Result
{
    // Every `OutputText` line; a file counts as looked at only when its full path is one of these
    // lines.
    QStringList output;
    QStringList errors;
    // `Message` lines, such as the notice for a folder that does not exist.
    QStringList messages;
    std::vector<Row> rows;
    // One entry per `IndexingFinished` signal, holding the reported file count; `run()` expects
    // exactly one.
    std::vector<int> finished;

    // Collects the action codes of one path in signal order, so a file read and stored yields
    // `kIndexed`; a path that never got a row yields an empty vector.
    std::vector<int> actions(const QString &path) const
    {
        std::vector<int> seen;
        for (const Row &r : rows) {
            if (r.path == path)
                seen.push_back(r.action);
        }
        return seen;
    }
    // The paths in the order their rows were added.
    QStringList added() const
    {
        // Only `AddRow` entries are kept, so the result shows the order in which the walk reached
        // the files.
        QStringList paths;
        for (const Row &r : rows) {
            if (r.action == AddRow)
                paths << r.path;
        }
        return paths;
    }
    // Whole-line match: a path only counts if some output line is exactly that path.
    bool looked(const QString &path) const { return output.contains(path); }
    // Substring match, because error lines carry the path followed by a reason.
    bool errorAbout(const QString &path) const
    {
        for (const QString &e : errors) {
            if (e.contains(path))
                return true;
        }
        return false;
    }
};

// A file that was read and stored: added, marked as indexing, then indexed.
const std::vector<int> kIndexed { AddRow, RowIndexing, RowIndexed };
// A file whose stored entry still matches is marked indexed without the indexing step in between.
const std::vector<int> kUnchanged { AddRow, RowIndexed };
// A file whose read was started and then failed.
const std::vector<int> kFailed { AddRow, RowIndexing, RowFailure };

class FolderIndexerTest : public ::testing::Test
{
protected:
    // The template must exist and the project folder must be made before `freshDatabase` copies
    // the template into it; a failed `ASSERT` returns from `SetUp` only.
    void SetUp() override
    {
        QString error;
        templatePath = dir.file(QStringLiteral("IndexData.template.db"));
        ASSERT_TRUE(CreateTemplateDatabase(templatePath, test::readFile(kSchemaPath), &error))
            << error.toStdString();
        dbPath = dir.file(QStringLiteral("Project/") + QLatin1String(kIndexDatabaseFile));
        QDir().mkpath(dir.file(QStringLiteral("Project")));
        freshDatabase();
        site = dir.file(QStringLiteral("site"));
        QDir().mkpath(site);
    }

    // Closes the open database first so its file can be replaced; looped cases call this so no
    // page of an earlier case is left.
    void freshDatabase()
    {
        QString error;
        db.CloseIndexDatabase();
        ASSERT_TRUE(ReplaceWithTemplate(templatePath, dbPath, &error)) << error.toStdString();
        ASSERT_TRUE(db.OpenIndexDatabase(dbPath, &error)) << error.toStdString();
    }

    // A file below the site folder.
    QString write(const QString &relative, const QByteArray &bytes = "<title>T</title>body")
    {
        // Returns the full path that was written, which lets callers pass it straight to
        // `setTime`.
        return dir.write(QStringLiteral("site/") + relative, bytes);
    }
    // Absolute path joined with '/', the same form the indexer uses in its rows and output lines.
    QString path(const QString &relative) const { return site + u'/' + relative; }
    // Encoded bytes for the POSIX calls (`symlink`, `mkfifo`) that tests use to plant special
    // files.
    QByteArray bytes(const QString &relative) const { return QFile::encodeName(path(relative)); }

    // Only the folder is set; every other field keeps the `FolderIndexSettings` default.
    FolderIndexSettings settings() const
    {
        FolderIndexSettings s;
        s.folder = QFile::encodeName(site);
        return s;
    }

    // Runs one indexing pass to its end on the indexer's own thread and returns what it signalled.
    // The optional `onRow` is called for each row on that thread, so it can act before the indexer
    // goes on, for example by requesting a stop.
    Result run(FolderIndexSettings s,
        const std::function<void(CIndexFolderThread &, const Row &)> &onRow = {})
    {
        Result r;
        std::mutex mutex;
        // The thread gets `db`, `translator` and `converter` from the fixture; `converter` stays
        // null unless a test points it at its own converters.
        CIndexFolderThread thread(std::move(s), db, translator, converter);
        if (beforeOpen)
            thread.setBeforeOpen(beforeOpen);
        // Without a context object the slots run on the indexer's own thread.
        QObject::connect(&thread, &CIndexFolderThread::OutputText, [&](const QString &t) {
            // These handlers run on the indexer's thread while this thread waits, so each append
            // is locked.
            std::lock_guard lock(mutex);
            r.output << t;
        });
        QObject::connect(&thread, &CIndexFolderThread::ErrorText, [&](const QString &t) {
            std::lock_guard lock(mutex);
            r.errors << t;
        });
        QObject::connect(&thread, &CIndexFolderThread::Message, [&](const QString &t) {
            std::lock_guard lock(mutex);
            r.messages << t;
        });
        QObject::connect(
            &thread, &CIndexFolderThread::IndexRowUpdate, [&](const QString &p, int row, int action) {
                // The entry is built and recorded under the lock, but `onRow` is called after the
                // lock is released, so a slow callback (like the one opening a second database
                // connection) does not hold the mutex.
                const Row entry { p, row, action };
                {
                    std::lock_guard lock(mutex);
                    r.rows.push_back(entry);
                }
                if (onRow)
                    onRow(thread, entry);
            });
        QObject::connect(&thread, &CIndexFolderThread::IndexingFinished, [&](int count) {
            std::lock_guard lock(mutex);
            r.finished.push_back(count);
        });
        thread.start();
        // Sixty seconds at most; a run stuck past that is a test failure, not a hang of the whole
        // suite.
        if (!thread.wait(QDeadlineTimer(60000))) {
            ADD_FAILURE() << "the indexer did not end";
            // A reader stuck on a named pipe goes on once a writer comes and goes.
            for (const QString &fifo : fifos) {
                // Opening a named pipe for writing with `O_NONBLOCK` succeeds only when a reader
                // is waiting; closing it at once gives that reader end of file, so a blocked read
                // returns.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            // After the pipes are released the thread is waited for without a limit.
            thread.wait();
        }
        // What the thread's handlers wrote is read under their lock too.
        std::lock_guard lock(mutex);
        // Every run is expected to end with the stop flag set, whether the walk ended by itself or
        // a callback asked for the stop.
        EXPECT_TRUE(thread.stopRequested());
        EXPECT_EQ(r.finished.size(), 1u);
        // No transaction may be left open once the thread has ended.
        EXPECT_FALSE(db.inTransaction());
        return r;
    }

    // Reads every stored page into a map keyed by the stored file name (the address). A key seen
    // twice is reported as a failure, and `std::map` orders keys byte by byte, which the
    // folder-list test relies on.
    std::map<QByteArray, StoredPage> pages()
    {
        std::map<QByteArray, StoredPage> all;
        QString error;
        EXPECT_TRUE(db.readPages(
            [&](const StoredPage &p) {
                EXPECT_TRUE(all.emplace(p.fileName, p).second) << "twice: " << p.fileName.constData();
                return true;
            },
            &error))
            << error.toStdString();
        return all;
    }

    test::TempDir dir;
    QString templatePath;
    QString dbPath;
    IndexDatabase db;
    Translator translator;
    QString site;
    // Named pipes planted by a test, released by `run()` if the indexer is still stuck at the
    // deadline.
    QStringList fifos;
    DocumentConverter *converter = nullptr;
    // Called by the indexer with the encoded path it is about to open; null means no hook is
    // installed.
    std::function<void(const QByteArray &)> beforeOpen;
};

// Sets both access and modification time to the same seconds-since-epoch value; the file must
// exist.
void setTime(const QString &file, qint64 time)
{
    const utimbuf times { time, time };
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
}

TEST(FolderUrlTest, SingleAndListMode)
{
    struct Case
    {
        const char *path;
        const char *folder;
        bool single;
        const char *url;
        const char *expected;
    };
    // A relative result whose first part holds a colon gets `./` in front, while
    // `d/javascript:y.htm` keeps its form because its first part has no colon.
    const Case cases[] = {
        { "C:\\site\\docs\\a.htm", "C:\\site\\", true, "", "docs/a.htm" },
        { "/srv/site/docs/a.htm", "/srv/site/", true, "", "docs/a.htm" },
        // What is left after the folder loses its leading blanks and separators.
        { "/srv/site/ \\/a.htm", "/srv/site/", true, "", "a.htm" },
        { "/srv/site/a b\\c.htm", "/srv/site/", true, "", "a b/c.htm" },
        // The folder is removed only in its exact letter case; what is left is
        // relative, so its colon must not make it a scheme.
        { "C:\\Site\\a.htm", "C:\\site\\", true, "", "./C:/Site/a.htm" },
        { "/srv/site/javascript:x=1;y.htm", "/srv/site/", true, "", "./javascript:x=1;y.htm" },
        { "/srv/site/d/javascript:y.htm", "/srv/site/", true, "", "d/javascript:y.htm" },
        { "/srv/b/mailto:x.htm", "/srv/b/", false, "", "./mailto:x.htm" },
        { "C:\\site\\docs\\a.htm", "C:\\site\\", false, "http://www.example.com/",
            "http://www.example.com/docs/a.htm" },
        { "/srv/b/x/y.htm", "/srv/b/", false, "http://b.example.com/sub/",
            "http://b.example.com/sub/x/y.htm" },
        { "/srv/b/x.htm", "/srv/b/", false, "file:\\\\host\\share\\", "file://host/share/x.htm" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderUrl(c.path, c.folder, c.single, c.url), QByteArray(c.expected)) << c.path;
}

// Files of a folder are taken before its sub-folders, and names order byte by byte. So `Z/z.htm`
// comes before `sub/a.htm`, and `a.txt`, `b.htm`, `pic.gif` come first. `c.zip` is never looked
// at, leaving five files.
TEST_F(FolderIndexerTest, WalksFilesBeforeFoldersAndStoresPages)
{
    write(QStringLiteral("b.htm"), "<title>Bee</title><meta name=\"keywords\" content=\"k1\">Buzz");
    write(QStringLiteral("a.txt"), "plain words");
    write(QStringLiteral("c.zip"), "PK");
    write(QStringLiteral("pic.gif"), "GIF89a");
    write(QStringLiteral("sub/a.htm"), "<title>Sub</title>inner");
    write(QStringLiteral("Z/z.htm"), "<title>Zed</title>");

    const Result r = run(settings());
    EXPECT_EQ(r.added(),
        (QStringList { path(QStringLiteral("a.txt")), path(QStringLiteral("b.htm")),
            path(QStringLiteral("pic.gif")), path(QStringLiteral("Z/z.htm")),
            path(QStringLiteral("sub/a.htm")) }));
    EXPECT_EQ(r.finished, std::vector<int> { 5 });
    EXPECT_FALSE(r.looked(path(QStringLiteral("c.zip"))));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
    // Every added file, the picture included, goes through the full indexing sequence.
    for (const QString &p : r.added())
        EXPECT_EQ(r.actions(p), kIndexed) << p.toStdString();
    // Each file is announced with the translated word and then its path.
    const qsizetype at = r.output.indexOf(path(QStringLiteral("b.htm")));
    // Greater than zero, so that `at - 1` is a valid index for the line before the path.
    ASSERT_GT(at, 0);
    EXPECT_EQ(r.output[at - 1], QStringLiteral("Indexing..."));
    // Row numbers count the files of the run.
    EXPECT_EQ(r.rows.back().row, 5);

    // Stored keys are paths relative to the site folder, with '/' for the sub-folders.
    const auto stored = pages();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.at("b.htm").title, "Bee");
    EXPECT_EQ(stored.at("b.htm").keywords, "k1");
    EXPECT_EQ(stored.at("b.htm").size, 1);
    EXPECT_EQ(stored.at("b.htm").visited, 1);
    // A text file without a title is stored under its base name, `a`; the picture below keeps its
    // full name.
    EXPECT_EQ(stored.at("a.txt").title, "a");
    EXPECT_EQ(stored.at("sub/a.htm").title, "Sub");
    EXPECT_EQ(stored.at("Z/z.htm").title, "Zed");
    EXPECT_EQ(stored.at("pic.gif").title, "pic.gif");
}

// `IndexNoType` 0 skips the extension-less `README` whatever `IndexNoTypeAs` says. With 1,
// `HtmlPage` reads its title tag and `TextDocument` falls back to the file name. `x.htm` is always
// indexed, so the count is 1 or 2.
TEST_F(FolderIndexerTest, FileWithoutExtension)
{
    write(QStringLiteral("README"), "<title>Read me</title>hello");
    write(QStringLiteral("x.htm"));
    struct Case
    {
        int indexNoType;
        int indexNoTypeAs;
        const char *title; // nullptr: skipped
    };
    for (const Case &c : { Case { 0, 0, nullptr }, Case { 0, 1, nullptr },
             Case { 1, HtmlPage, "Read me" }, Case { 1, TextDocument, "README" } }) {
        SCOPED_TRACE(testing::Message() << c.indexNoType << "/" << c.indexNoTypeAs);
        FolderIndexSettings s = settings();
        s.IndexNoType = c.indexNoType;
        s.IndexNoTypeAs = c.indexNoTypeAs;
        // Fresh database per case, so a `README` stored by an earlier case cannot satisfy a later
        // check.
        freshDatabase();
        const Result r = run(s);
        const auto stored = pages();
        if (!c.title) {
            EXPECT_FALSE(r.looked(path(QStringLiteral("README"))));
            EXPECT_EQ(r.finished, std::vector<int> { 1 });
            EXPECT_EQ(stored.count("README"), 0u);
        } else {
            EXPECT_EQ(r.actions(path(QStringLiteral("README"))), kIndexed);
            EXPECT_EQ(r.finished, std::vector<int> { 2 });
            ASSERT_EQ(stored.count("README"), 1u);
            EXPECT_EQ(stored.at("README").title, c.title);
        }
    }
}

// With the limit on, the walk stops after ten files in all, sub-folders included. For the twelve
// files, `f11`, `f12` and `sub/s.htm` are never looked at. For the mixed set, five top files plus
// five in `s1` reach ten, so `s2/c1.htm` is not looked at. With the limit off, all thirteen files
// are taken.
TEST_F(FolderIndexerTest, FileLimitPerFolderEntry)
{
    struct Case
    {
        const char *name;
        QStringList files;
        int restrict;
        QStringList expected;
    };
    QStringList twelve;
    // Zero-padded to two digits (`f01` to `f12`) so that byte order of the names equals numeric
    // order and `mid(0, 10)` names the first ten walked.
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("f%1.htm").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList mixed { QStringLiteral("a1.htm"), QStringLiteral("a2.htm"),
        QStringLiteral("a3.htm"), QStringLiteral("a4.htm"), QStringLiteral("a5.htm"),
        QStringLiteral("s1/b1.htm"), QStringLiteral("s1/b2.htm"), QStringLiteral("s1/b3.htm"),
        QStringLiteral("s1/b4.htm"), QStringLiteral("s1/b5.htm"), QStringLiteral("s2/c1.htm") };
    const Case cases[] = {
        { "eleventh file not looked at", twelve + QStringList { QStringLiteral("sub/s.htm") }, 1,
            twelve.mid(0, 10) },
        { "limit reached in a sub-folder", mixed, 1, mixed.mid(0, 10) },
        { "no limit", twelve + QStringList { QStringLiteral("sub/s.htm") }, 0,
            twelve + QStringList { QStringLiteral("sub/s.htm") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty site folder, so files from the previous case do not count
        // against the limit.
        QDir(site).removeRecursively();
        freshDatabase();
        for (const QString &f : c.files)
            write(f);
        FolderIndexSettings s = settings();
        s.RestrictNumOfIndexFiles = c.restrict;
        s.NumOfRestrictIndexFiles = 10;
        const Result r = run(s);
        QStringList expected;
        for (const QString &f : c.expected)
            expected << path(f);
        EXPECT_EQ(r.added(), expected);
        EXPECT_EQ(r.finished, std::vector<int> { int(c.expected.size()) });
        for (const QString &f : c.files) {
            if (!c.expected.contains(f)) {
                EXPECT_FALSE(r.looked(path(f))) << f.toStdString();
            }
        }
    }
}

TEST_F(FolderIndexerTest, NoIndexPatternsSkipFoldersAndFiles)
{
    write(QStringLiteral("a.htm"));
    write(QStringLiteral("secret.htm"));
    write(QStringLiteral("private/p.htm"));
    write(QStringLiteral("private/deeper/q.htm"));
    write(QStringLiteral("public/r.htm"));
    write(QStringLiteral("public/secret.htm"));
    FolderIndexSettings s = settings();
    // The first pattern matches only the folder itself, not the files below it.
    s.noIndexList = { "*/PRIVATE/$", "*/PUBLIC/secret.htm" };
    const Result r = run(s);
    EXPECT_EQ(r.added(),
        (QStringList { path(QStringLiteral("a.htm")), path(QStringLiteral("secret.htm")),
            path(QStringLiteral("public/r.htm")) }));
    // The skipped folder is not even listed: no output line names anything below it.
    for (const QString &line : r.output)
        EXPECT_FALSE(line.contains(QStringLiteral("/private/"))) << line.toStdString();
    EXPECT_EQ(r.finished, std::vector<int> { 3 });
}

// A file counts as unchanged by its modification time alone. The first run stores both files; the
// second gives `same.htm` new content under its old time and `changed.htm` a later time. Both keep
// their `fileId`, so a changed file is updated in place.
TEST_F(FolderIndexerTest, UnchangedFileIsNotReadAgain)
{
    const qint64 old = QDateTime(QDate(2020, 5, 17), QTime(10, 30, 0)).toSecsSinceEpoch();
    // The fixed time is built in local time; only its equality between the two runs matters.
    setTime(write(QStringLiteral("same.htm"), "<title>Old</title>first"), old);
    setTime(write(QStringLiteral("changed.htm"), "<title>Was</title>before"), old);
    run(settings());
    const qint64 sameId = pages().at("same.htm").fileId;
    const qint64 changedId = pages().at("changed.htm").fileId;

    // New content under the same time is not noticed; a new time is.
    setTime(write(QStringLiteral("same.htm"), "<title>New</title>second"), old);
    // Sixty seconds later is enough for the stored time to differ.
    setTime(write(QStringLiteral("changed.htm"), "<title>Now</title>after"), old + 60);
    QString error;
    // Clears the visited marks first, so `visited == 1` afterwards proves each file was seen again
    // in the second run.
    ASSERT_TRUE(db.ResetVisited(&error)) << error.toStdString();
    const Result r = run(settings());
    EXPECT_EQ(r.actions(path(QStringLiteral("same.htm"))), kUnchanged);
    EXPECT_EQ(r.actions(path(QStringLiteral("changed.htm"))), kIndexed);
    EXPECT_EQ(r.finished, std::vector<int> { 2 });

    const auto stored = pages();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at("same.htm").title, "Old");
    EXPECT_EQ(stored.at("same.htm").fileId, sameId);
    EXPECT_EQ(stored.at("same.htm").visited, 1);
    EXPECT_EQ(stored.at("changed.htm").title, "Now");
    EXPECT_EQ(stored.at("changed.htm").fileId, changedId);
    EXPECT_EQ(stored.at("changed.htm").visited, 1);
}

// `requestStop` is called from the row callback on the indexer's thread when `2.htm` is added.
// That file is still finished and stored, no later file is looked at, and the count reports the
// two files taken.
TEST_F(FolderIndexerTest, StopEndsBeforeTheNextFileAndReportsTheCount)
{
    for (const char *name : { "1.htm", "2.htm", "3.htm", "sub/4.htm" })
        write(QString::fromLatin1(name));
    const QString second = path(QStringLiteral("2.htm"));
    // The request comes while the second file is being taken in: no file after
    // it is looked at, and what was taken in is still stored.
    const Result r = run(settings(), [&](CIndexFolderThread &thread, const Row &row) {
        if (row.path == second && row.action == AddRow)
            thread.requestStop();
    });
    EXPECT_EQ(r.added(), (QStringList { path(QStringLiteral("1.htm")), second }));
    EXPECT_FALSE(r.looked(path(QStringLiteral("3.htm"))));
    EXPECT_FALSE(r.looked(path(QStringLiteral("sub/4.htm"))));
    EXPECT_EQ(r.finished, std::vector<int> { 2 });
    EXPECT_EQ(pages().size(), 2u); // committed before the end
}

// With two pages per commit, a read-only second connection counts the stored rows each time a page
// is marked indexed. It sees 0 after page 1 and 2 after page 2, which shows the commit comes
// before that page's indexed row. Then it sees 2, 4, 4; the last page is committed when the run
// ends, giving five stored pages.
TEST_F(FolderIndexerTest, CommitsEveryFewPages)
{
    for (int i = 1; i <= 5; ++i)
        write(QStringLiteral("p%1.htm").arg(i));
    FolderIndexSettings s = settings();
    s.pagesPerCommit = 2;
    std::vector<int> visibleAtStart;
    const Result r = run(s, [&](CIndexFolderThread &, const Row &row) {
        if (row.action != RowIndexed)
            return;
        // What a second connection sees once a page is stored: the pages of the
        // finished transactions.
        sqlite3 *other = nullptr;
        // A failed `ASSERT` here returns only from the callback, and the indexer goes on.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &other,
                      SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM IndexData", -1, &stmt, nullptr);
        visibleAtStart.push_back(
            stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1);
        sqlite3_finalize(stmt);
        sqlite3_close_v2(other);
    });
    EXPECT_EQ(visibleAtStart, (std::vector<int> { 0, 2, 2, 4, 4 }));
    EXPECT_EQ(r.finished, std::vector<int> { 5 });
    EXPECT_EQ(pages().size(), 5u);
}

// In list mode, each entry is walked under its own address with its own limit of two files. `one`
// gives `a` and `b` but not `c`. `missing` gives a message. `two/docs/` gives `d.htm` under its
// address, and `two` gives `docs/d.htm` and `e.htm` under its own. That is five files in all.
TEST_F(FolderIndexerTest, FolderListUsesEachEntrysAddressAndLimit)
{
    dir.write(QStringLiteral("one/a.htm"), "<title>A</title>");
    dir.write(QStringLiteral("one/b.htm"), "<title>B</title>");
    dir.write(QStringLiteral("one/c.htm"), "<title>C</title>");
    dir.write(QStringLiteral("two/docs/d.htm"), "<title>D</title>");
    dir.write(QStringLiteral("two/e.htm"), "<title>E</title>");
    FolderIndexSettings s;
    s.IndexSiteNumMode = 1;
    s.folders = { { QFile::encodeName(dir.file(QStringLiteral("one"))), "http://a.example.com/" },
        { QFile::encodeName(dir.file(QStringLiteral("missing"))), "http://m.example.com/" },
        // An entry inside an earlier one is walked again under its own address.
        { QFile::encodeName(dir.file(QStringLiteral("two/docs/"))), "http://docs.example.com/" },
        { QFile::encodeName(dir.file(QStringLiteral("two"))), "http://b.example.com/x/" } };
    s.RestrictNumOfIndexFiles = 1;
    s.NumOfRestrictIndexFiles = 2;
    const Result r = run(s);
    // The message shows the missing folder with a trailing '/'.
    EXPECT_EQ(r.messages,
        QStringList { QStringLiteral("The path %1/ is not exist!")
                          .arg(dir.file(QStringLiteral("missing"))) });
    EXPECT_EQ(r.finished, std::vector<int> { 5 });
    const auto stored = pages();
    std::vector<QByteArray> urls;
    for (const auto &entry : stored)
        urls.push_back(entry.first);
    EXPECT_EQ(urls,
        (std::vector<QByteArray> { "http://a.example.com/a.htm", "http://a.example.com/b.htm",
            "http://b.example.com/x/docs/d.htm", "http://b.example.com/x/e.htm",
            "http://docs.example.com/d.htm" }));
    // The same file walked under two entries is stored twice, once per address, with the same
    // title.
    EXPECT_EQ(stored.at("http://b.example.com/x/docs/d.htm").title, "D");
}

// A missing single folder gives one message, a count of zero and no rows at all.
TEST_F(FolderIndexerTest, MissingFolderIsReported)
{
    FolderIndexSettings s = settings();
    s.folder = QFile::encodeName(dir.file(QStringLiteral("nowhere")));
    const Result r = run(s);
    EXPECT_EQ(r.messages,
        QStringList { QStringLiteral("The path %1/ is not exist!")
                          .arg(dir.file(QStringLiteral("nowhere"))) });
    EXPECT_EQ(r.finished, std::vector<int> { 0 });
    EXPECT_TRUE(r.rows.empty());
}

// Files a real site folder may hold by mistake: each one gets an error line or
// a failed row of its own, and the walk goes on to the last file.
TEST_F(FolderIndexerTest, BadFilesFailAloneAndTheRunGoesOn)
{
    // A fixed seed gives the same bytes on every run; values run from 1 to 255, so unlike
    // `nul.htm` this file holds no zero byte.
    std::mt19937 random(7);
    QByteArray binary;
    for (int i = 0; i < 20000; ++i)
        binary += char(1 + random() % 255);
    write(QStringLiteral("binary.htm"), binary);
    // The explicit length 32 keeps the zero byte and `hidden` after it; without a length,
    // construction from a C string would stop at the zero.
    write(QStringLiteral("nul.htm"), QByteArray("<title>Before</title>seen\0hidden", 32));
    write(QStringLiteral("empty.htm"), QByteArray());
    write(QStringLiteral("it's \"q\".htm"), "<title>Quote</title>");
    write(QStringLiteral("a b.htm"), "<title>Blank</title>");
    write(QStringLiteral("line\nbreak.htm"), "<title>Newline</title>");
    write(QStringLiteral("z_last.htm"), "<title>Last</title>");
    // A broken link, a named pipe and a link to an endless device must each fail on their own. The
    // pipe is registered so `run()` can release a read that blocks on it.
    ASSERT_EQ(::symlink("no-such-target.htm", bytes(QStringLiteral("broken.htm")).constData()), 0);
    ASSERT_EQ(::mkfifo(bytes(QStringLiteral("pipe.htm")).constData(), 0644), 0);
    fifos << path(QStringLiteral("pipe.htm"));
    ASSERT_EQ(::symlink("/dev/zero", bytes(QStringLiteral("zero.htm")).constData()), 0);
    // A name made of bytes that do not decode in the file name encoding, created with raw POSIX
    // calls rather than through Qt.
    const QByteArray badName = QFile::encodeName(site) + "/bad\xff\xfe.htm";
    const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "<title>Bad</title>", 18), 18);
    ::close(fd);

    // A deep tree and folder links that lead back up.
    QString deep;
    // Two hundred nested folders; the address stored for the deep file is the relative path
    // shortened by `cutShortText`, as the expectation below computes.
    for (int i = 0; i < 200; ++i)
        deep += QStringLiteral("d/");
    write(deep + QStringLiteral("deep.htm"), "<title>Deep</title>");
    write(QStringLiteral("loop/x.htm"), "<title>X</title>");
    // `up` leads to the site folder and `self` to `loop` itself; following either would reach the
    // same files again.
    ASSERT_EQ(::symlink("..", bytes(QStringLiteral("loop/up")).constData()), 0);
    ASSERT_EQ(::symlink(".", bytes(QStringLiteral("loop/self")).constData()), 0);

    const Result r = run(settings());

    struct Expect
    {
        QString path;
        QByteArray url;
        // The `errorLine` field says whether some error line must name this file.
        const char *title; // stored with this title; nullptr: not stored
        bool errorLine;
    };
    const std::vector<Expect> expectations {
        { path(QStringLiteral("binary.htm")), "binary.htm", "binary.htm", false },
        { path(QStringLiteral("nul.htm")), "nul.htm", "Before", false },
        { path(QStringLiteral("empty.htm")), "empty.htm", "empty.htm", false },
        { path(QStringLiteral("it's \"q\".htm")), "it's \"q\".htm", "Quote", false },
        { path(QStringLiteral("a b.htm")), "a b.htm", "Blank", false },
        { path(QStringLiteral("line\nbreak.htm")), "line\nbreak.htm", "Newline", false },
        { path(QStringLiteral("z_last.htm")), "z_last.htm", "Last", false },
        { path(deep + QStringLiteral("deep.htm")),
            cutShortText(
                (deep + QStringLiteral("deep.htm")).toUtf8(), CodePage(kWesternCharsetRow)),
            "Deep", false },
        { path(QStringLiteral("loop/x.htm")), "loop/x.htm", "X", false },
        { path(QStringLiteral("broken.htm")), "broken.htm", nullptr, true },
        { path(QStringLiteral("pipe.htm")), "pipe.htm", nullptr, true },
        { path(QStringLiteral("zero.htm")), "zero.htm", nullptr, true },
        { QFile::decodeName(badName), "bad\xff\xfe.htm", nullptr, true },
    };
    const auto stored = pages();
    for (const Expect &e : expectations) {
        SCOPED_TRACE(e.path.toStdString());
        EXPECT_EQ(r.errorAbout(e.path), e.errorLine) << r.errors.join(u'\n').toStdString();
        if (e.title) {
            EXPECT_EQ(r.actions(e.path), kIndexed);
            ASSERT_EQ(stored.count(e.url), 1u);
            EXPECT_EQ(stored.at(e.url).title, e.title);
        } else {
            EXPECT_EQ(stored.count(e.url), 0u);
            const std::vector<int> actions = r.actions(e.path);
            // A file that fails either never gets a row or runs the whole failed sequence.
            EXPECT_TRUE(actions.empty() || actions == kFailed);
        }
    }
    // The part after a zero byte is not read; the empty file still counts.
    EXPECT_TRUE(stored.at("nul.htm").text.contains("seen"));
    EXPECT_FALSE(stored.at("nul.htm").text.contains("hidden"));
    EXPECT_EQ(stored.at("empty.htm").size, 1);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join(u'\n').toStdString();
    // Every file once: the links back up are not walked.
    EXPECT_EQ(stored.size(), 9u);
    // Qt cannot name this file to remove it with the folder.
    EXPECT_EQ(::unlink(badName.constData()), 0);
    QStringList added = r.added();
    // `removeDuplicates` returns how many entries it dropped; zero means no path was added twice
    // through the links.
    EXPECT_EQ(added.removeDuplicates(), 0);
    // The nine stored files and the one whose name cannot be opened.
    EXPECT_EQ(r.finished, std::vector<int> { 10 });
}

} // namespace

// The site is reached through a link to it. A link to a file inside is stored under the link's own
// name. A link to a file or folder outside is refused with an error line naming the link's path
// and its resolved target, unless `followLinksOutside` is set, in which case it is walked.
TEST_F(FolderIndexerTest, LinksAreFollowedOnlyInsideTheIndexedFolder)
{
    write(QStringLiteral("inside.htm"), "<title>Inside</title>");
    dir.write(QStringLiteral("outside/secret.htm"), "<title>Secret</title>root:x:0:0");
    ASSERT_EQ(::symlink("inside.htm", bytes(QStringLiteral("alias.htm")).constData()), 0);
    ASSERT_EQ(::symlink("../outside/secret.htm", bytes(QStringLiteral("out.htm")).constData()), 0);
    ASSERT_EQ(::symlink("../outside", bytes(QStringLiteral("outdir")).constData()), 0);
    // The folder itself may be reached through a link.
    const QString viaLink = dir.file(QStringLiteral("site-link"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(site).constData(), QFile::encodeName(viaLink).constData()), 0);
    // Canonical paths resolve any link in the temporary directory itself, matching the resolved
    // target the error line names.
    const QString secret
        = QFileInfo(dir.file(QStringLiteral("outside/secret.htm"))).canonicalFilePath();
    const QString outside = QFileInfo(dir.file(QStringLiteral("outside"))).canonicalFilePath();

    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "outside allowed" : "inside only");
        freshDatabase();
        FolderIndexSettings s = settings();
        s.folder = QFile::encodeName(viaLink);
        s.followLinksOutside = allowed;
        const Result r = run(s);
        // A set, because only which addresses were stored matters here, not their order.
        std::set<QByteArray> stored;
        for (const auto &[url, page] : pages())
            stored.insert(url);
        if (allowed) {
            EXPECT_EQ(stored,
                (std::set<QByteArray> {
                    "alias.htm", "inside.htm", "out.htm", "outdir/secret.htm" }));
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(stored, (std::set<QByteArray> { "alias.htm", "inside.htm" }));
            EXPECT_EQ(r.errors,
                QStringList({ viaLink + "/out.htm: a link to " + secret
                        + ", outside the indexed folder; skipped",
                    viaLink + "/outdir: a link to " + outside
                        + ", outside the indexed folder; skipped" }));
        }
    }
}

// Another user who can write into the folder swaps what the listing saw for a
// link (or a pipe) just before the indexer opens it. What is read is decided
// on the opened file: a link out reads nothing and fails that file with an
// error line; a link inside, or any link when the project allows links out,
// is read.
TEST_F(FolderIndexerTest, ASwapAfterTheListingReadsNothingOutside)
{
    // Sample ODF and PDF files from the test sources, which the external converters can read.
    const QString fixtures = QStringLiteral(VEXORA_TEST_SOURCE_DIR "/tests/fixtures/documents/");
    const QString outside = dir.file(QStringLiteral("outside"));
    const QByteArray outsideBytes = QFile::encodeName(outside);
    dir.write(QStringLiteral("outside/secret.htm"), "<title>Secret</title>root:x:0:0 topsecret");
    dir.write(QStringLiteral("outside/inner.htm"), "<title>Secret</title>topsecret inner");
    dir.write(QStringLiteral("outside/x.htm"), "<title>Secret</title>topsecret x");
    dir.write(QStringLiteral("outside/secret.odt"), test::readFile(fixtures + "sample.odt"));
    dir.write(QStringLiteral("outside/secret.pdf"), test::readFile(fixtures + "sample.pdf"));
    // Refused-link error lines name this resolved path; an empty result would mean the folder does
    // not exist.
    const QByteArray outsideReal = QFile::encodeName(QFileInfo(outside).canonicalFilePath());
    ASSERT_FALSE(outsideReal.isEmpty());
    const QString temp = dir.file(QStringLiteral("temp"));
    QDir().mkpath(temp);
    // Converters run external tools from the test resources; the fixture's `converter` points at
    // them for every run below, and `programs` outlives all those runs.
    ProgramConverters programs(
        { QStringLiteral(VEXORA_TEST_RESOURCES "/Tools"), 120, kUtf8CharsetRow }, translator);
    converter = &programs;

    enum Plant { Link, Pipe };
    struct Case
    {
        const char *name;
        const char *when; // the file (or folder, with "/") about to be opened when the swap comes
        const char *swap; // what is swapped
        Plant plant;
        QByteArray linkTo; // the link planted there
        bool allowOutside;
        const char *file; // the file whose row tells
        QByteArray refused; // the error line's target of a refused link; empty: see read
        const char *read; // a word stored for the file when it is read
    };
    // Each swap of a page, a converted document or a folder for a link out must read nothing when
    // links out are off. A pipe must fail the file without blocking. A link inside, or any link
    // once links out are allowed, is read and stores a word from its target.
    const Case cases[] = {
        { "a page swapped for a link out", "page.htm", "page.htm", Link, "../outside/secret.htm",
            false, "page.htm", outsideReal + "/secret.htm", nullptr },
        { "a page swapped for an absolute link out", "page.htm", "page.htm", Link,
            outsideBytes + "/secret.htm", false, "page.htm", outsideReal + "/secret.htm", nullptr },
        { "a folder on the file's path swapped for a link out", "sub/inner.htm", "sub", Link,
            "../outside", false, "sub/inner.htm", outsideReal + "/inner.htm", nullptr },
        { "an ODF text swapped for a link out", "report.odt", "report.odt", Link,
            "../outside/secret.odt", false, "report.odt", outsideReal + "/secret.odt", nullptr },
        { "a PDF swapped for a link out", "manual.pdf", "manual.pdf", Link, "../outside/secret.pdf",
            false, "manual.pdf", outsideReal + "/secret.pdf", nullptr },
        { "a sub-folder swapped for a link out before it is listed", "folder/", "folder", Link,
            "../outside", false, nullptr, outsideReal, nullptr },
        { "a page swapped for a named pipe", "page.htm", "page.htm", Pipe, {}, false, "page.htm",
            {}, nullptr },
        { "a page swapped for a link inside", "page.htm", "page.htm", Link, "sub/inner.htm", false,
            "page.htm", {}, "harmless" },
        { "links out allowed: a page", "page.htm", "page.htm", Link, "../outside/secret.htm", true,
            "page.htm", {}, "topsecret" },
        { "links out allowed: a PDF", "manual.pdf", "manual.pdf", Link, "../outside/secret.pdf",
            true, "manual.pdf", {}, "quillberry" },
        { "links out allowed: an ODF text", "report.odt", "report.odt", Link,
            "../outside/secret.odt", true, "report.odt", {}, "thistlecrumb" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(site).removeRecursively();
        // The aside folder from the previous case is removed as well, so the `rename` into it does
        // not meet an old `swapped` entry.
        QDir(site + QStringLiteral(".gone")).removeRecursively();
        freshDatabase();
        write(QStringLiteral("page.htm"), "<title>Page</title>harmless page");
        write(QStringLiteral("sub/inner.htm"), "<title>Inner</title>harmless inner");
        write(QStringLiteral("folder/x.htm"), "<title>X</title>harmless x");
        write(QStringLiteral("report.odt"), test::readFile(fixtures + "sample.odt"));
        write(QStringLiteral("manual.pdf"), test::readFile(fixtures + "sample.pdf"));

        // `beforeOpen` compares the exact bytes it is given, so a folder case like `folder/` only
        // matches when the indexer opens that folder's path with its trailing '/'.
        const QByteArray when = QFile::encodeName(path(QString::fromLatin1(c.when)));
        std::atomic<int> planted { 0 };
        // Runs on the indexer's thread just before it opens a path. The lambda captures this
        // case's locals by reference, which is why it is cleared after the run.
        beforeOpen = [&](const QByteArray &opening) {
            if (opening != when)
                return;
            // Moved aside, not removed: what the listing saw is gone all the same.
            const QByteArray target = bytes(QString::fromLatin1(c.swap));
            // The aside folder sits next to the site folder, not inside it, so the moved item is
            // never walked.
            const QByteArray aside = QFile::encodeName(site) + ".gone";
            ::mkdir(aside.constData(), 0700);
            // A failed `ASSERT` returns from the hook only; `planted` then stays 0 and the check
            // after the run fails.
            ASSERT_EQ(::rename(target.constData(), (aside + "/swapped").constData()), 0);
            if (c.plant == Link)
                ASSERT_EQ(::symlink(c.linkTo.constData(), target.constData()), 0)
                    << std::strerror(errno);
            else
                ASSERT_EQ(::mkfifo(target.constData(), 0644), 0);
            // Atomic because it is changed on the indexer's thread and read here after the run.
            ++planted;
        };
        FolderIndexSettings s = settings();
        s.followLinksOutside = c.allowOutside;
        s.pageText.TempDir = temp;
        const Result r = run(s);
        // Cleared before this case's locals go out of scope, so no later run can call a hook
        // holding dangling references.
        beforeOpen = nullptr;
        // Exactly one swap per case: the hook must have matched its path once.
        EXPECT_EQ(planted.load(), 1);

        const auto stored = pages();
        const QString file = c.file ? path(QString::fromLatin1(c.file)) : QString();
        const QByteArray url = c.file ? QByteArray(c.file) : QByteArray();
        // The error line must give the path the walk reached and the resolved target. For the
        // folder case there is no file, so the swapped folder's own path is named.
        if (!c.refused.isEmpty()) {
            const QString named = c.file ? file : path(QString::fromLatin1(c.swap));
            EXPECT_TRUE(r.errors.contains(named + QStringLiteral(": a link to ")
                + QFile::decodeName(c.refused)
                + QStringLiteral(", outside the indexed folder; skipped")))
                << r.errors.join(u'\n').toStdString();
        }
        // Read cases: a word only the target holds must be stored under the original file's
        // address.
        if (c.read) {
            ASSERT_EQ(stored.count(url), 1u) << r.errors.join(u'\n').toStdString();
            EXPECT_TRUE(stored.at(url).text.contains(c.read)) << stored.at(url).text.toStdString();
            EXPECT_EQ(r.actions(file), kIndexed);
        } else {
            // Nothing outside reached the index; the file failed with an error line.
            for (const auto &[stored_url, page] : stored) {
                EXPECT_FALSE(page.text.contains("topsecret")) << stored_url.toStdString();
            }
            // A refused or failed file has no page, a failed row sequence and an error line naming
            // it.
            if (c.file) {
                EXPECT_EQ(stored.count(url), 0u);
                EXPECT_EQ(r.actions(file), kFailed);
                EXPECT_TRUE(r.errorAbout(file)) << r.errors.join(u'\n').toStdString();
            } else {
                // A refused folder is not listed, so the file inside it is never looked at.
                EXPECT_FALSE(r.looked(path(QStringLiteral("folder/x.htm"))));
            }
        }
        // The rest of the folder is indexed as ever.
        EXPECT_EQ(stored.count("page.htm") + stored.count("sub/inner.htm")
                + stored.count("report.odt") + stored.count("manual.pdf")
                + stored.count("folder/x.htm"),
            c.read ? 5u : 4u)
            << r.errors.join(u'\n').toStdString();
        // The converters' copies are gone.
        EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}
