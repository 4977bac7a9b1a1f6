/*
 * Runs the real IndexingController and index database over a folder project, a small site of files
 * written into the fixture's home. SetUp writes the files, creates the project from INI text, and
 * hands a new controller to the app before the project list is filled and the project selected. It
 * then asserts that the project is open. Each run starts indexing, waits on indexingFinished, and
 * returns the count that signal carries. pages() then opens the database file separately to read
 * what was stored. After f.restart() the same controller setup has to be done again.
 */
#include "app/IndexingController.h"
#include "platform/RunLock.h"
#include "store/IndexDatabase.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

#include <sys/time.h>

using namespace vexora;
using namespace vexora::test;

namespace {

struct Page
{
    // The stored file id, which the incremental tests compare across runs.
    qint64 id;
    QByteArray title;
};

// A folder project over a small site, indexed by the real controller and
// database; each run waits for the end of indexing.
class FolderProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site = f.home() + "/site/";
        // Of these five files the tests expect three to be indexed: index.html, docs/a.htm and
        // docs/b.txt. The project's exclusion item `*private*` keeps private/secret.html out.
        write("index.html", "<html><title>Home page</title><body>bread and cakes</body></html>");
        write("docs/a.htm", "<title>Document A</title>sourdough rye");
        write("docs/b.txt", "plain text file about spelt");
        write("private/secret.html", "<title>Secret</title>hidden");
        write("image.xyz", "not indexed at all");
        // The exclusion list gives one item, NoIncFileListItem0, so NoIncFileListItemNum is 1. The
        // site path ends with "/", as the concatenations in write() need.
        f.makeProject("folder", "[Files]\nOneFolderUrl=" + site.toUtf8()
                                        + "\nCheckReplacePath=0\n[Index]\nNoIncFileListItemNum=1\n"
                                          "NoIncFileListItem0=*private*\n"
                                          "[Index Advanced]\nAutoBuildSearch=0\n");
        // The app must know the controller before the project is selected, and f.restart() repeats
        // these same steps below.
        controller = std::make_unique<IndexingController>(*f.app);
        f.app->setIndexing(controller.get());
        f.app->projects().FillProjectList();
        f.app->projects().SelectProjectByName("folder");
        ASSERT_TRUE(f.app->ProjectOpen());
    }

    // site ends with "/", so a relative path such as "docs/a.htm" lands inside it.
    void write(const QString &relative, const QByteArray &bytes) { writeFile(site + relative, bytes); }

    // Sets a file's modification time, seconds since the epoch.
    void touch(const QString &relative, qint64 seconds)
    {
        const QByteArray path = QFile::encodeName(site + relative);
        // Access and modification times are both set to the same whole seconds.
        const timeval times[2] = {{seconds, 0}, {seconds, 0}};
        // A failing ASSERT here returns only from touch(). The calling test goes on and shows the
        // failure later.
        ASSERT_EQ(::utimes(path.constData(), times), 0);
    }

    int run(bool reIndexAll = false)
    {
        // The spy is made before the start so that a finish signalled quickly is not missed.
        QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
        EXPECT_TRUE(controller->StartIndexing(reIndexAll));
        EXPECT_TRUE(finished.wait(30000));
        EXPECT_FALSE(controller->isIndexing());
        // The first argument of the first indexingFinished is the number of files indexed. -1
        // means no signal came within 30 seconds.
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::map<QByteArray, Page> pages()
    {
        // Opens its own connection on the controller's database file on every call. Keys are paths
        // relative to the site, such as "docs/a.htm".
        IndexDatabase db;
        QString error;
        std::map<QByteArray, Page> out;
        EXPECT_TRUE(db.OpenIndexDatabase(controller->databasePath(), &error)) << error.toStdString();
        db.readPages([&](const StoredPage &p) {
            out[p.fileName] = {p.fileId, p.title};
            return true;
        }, &error);
        return out;
    }

    // Members are destroyed in reverse order, so the controller, which holds *f.app, goes before
    // the fixture.
    AppFixture f;
    QString site;
    std::unique_ptr<IndexingController> controller;
};

} // namespace

TEST_F(FolderProject, IndexesListedFilesThenOnlyWhatChanged)
{
    // Three files: the private page is excluded, and image.xyz is not counted among them.
    EXPECT_EQ(run(), 3);
    std::map<QByteArray, Page> first = pages();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first["index.html"].title, "Home page");
    EXPECT_EQ(first["docs/a.htm"].title, "Document A");
    EXPECT_TRUE(first.count("docs/b.txt"));
    // The message has two spaces before the count, as the log writes it.
    EXPECT_TRUE(f.app->log().text().contains("Indexing finished -  3 file(s) have been indexed"));
    // The folder is remembered (and saved) so that the next start works incrementally.
    EXPECT_EQ(f.app->options().IndexedOneFolderUrl, site.toUtf8());
    EXPECT_TRUE(readFile(f.projectsDir() + "folder/Options.ini").contains("IndexedOneFolderUrl=" + site.toUtf8()));
    // After a folder run, ReplaceURL equals the folder path.
    EXPECT_EQ(f.app->options().ReplaceURL, site.toUtf8());

    // Unchanged content with a new text but the old time is not read again; a
    // changed file keeps its FileID; a removed one goes; a new one comes.
    const qint64 old = 1700000000;
    // Gives index.html a fixed old time and indexes again, so the stored record carries that time
    // before the content changes.
    touch("index.html", old);
    EXPECT_EQ(run(), 3);
    first = pages();
    // New content under the same old time must not be read. The title stays "Home page" until the
    // re-index-all run.
    write("index.html", "<title>Home page, not read</title>");
    touch("index.html", old);
    write("docs/a.htm", "<title>Document A, changed</title>");
    // A time 100 seconds later than the stored one makes docs/a.htm count as changed.
    touch("docs/a.htm", old + 100);
    QFile::remove(site + "docs/b.txt");
    write("new.html", "<title>New page</title>");

    // A fresh app; the controller must be created and registered again as in SetUp.
    f.restart();
    controller = std::make_unique<IndexingController>(*f.app);
    f.app->setIndexing(controller.get());
    f.app->projects().FillProjectList();
    f.app->projects().SelectProjectByName("folder");
    // Still 3: index.html, docs/a.htm, and new.html in place of the removed docs/b.txt.
    EXPECT_EQ(run(), 3);
    const std::map<QByteArray, Page> second = pages();
    EXPECT_EQ(second.size(), 3u);
    EXPECT_EQ(second.at("index.html").title, "Home page");
    EXPECT_EQ(second.at("index.html").id, first["index.html"].id);
    EXPECT_EQ(second.at("docs/a.htm").title, "Document A, changed");
    EXPECT_EQ(second.at("docs/a.htm").id, first["docs/a.htm"].id);
    EXPECT_FALSE(second.count("docs/b.txt"));
    EXPECT_EQ(second.at("new.html").title, "New page");

    // Re-index all reads everything again.
    EXPECT_EQ(run(true), 3);
    // Only re-index all reads the text written above, which the earlier incremental run skipped.
    EXPECT_EQ(pages().at("index.html").title, "Home page, not read");
}

TEST_F(FolderProject, ADamagedDatabaseIsReportedAndReplaced)
{
    EXPECT_EQ(run(), 3);
    // 4096 bytes of 'x' cannot be opened as SQLite, so the next run has to rebuild the database.
    writeFile(controller->databasePath(), QByteArray(4096, 'x'));
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(pages().size(), 3u);
    // The damage is reported exactly once in a dialog, and the run still indexes all three files.
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith("Connect to database")) << f.dialogs.messages[0].text.toStdString();
}

TEST_F(FolderProject, AnIndexOfAnEarlierVersionIsMadeAgain)
{
    EXPECT_EQ(run(), 3);
    // The earlier version kept its texts escaped; an unchanged file must be read again.
    touch("index.html", 1700000000);
    EXPECT_EQ(run(), 3);
    // Changed content under an unchanged time. Only the stale version can make the run read it,
    // and the apostrophe in the title shows the new text arrived.
    write("index.html", "<title>Bob's page</title>");
    touch("index.html", 1700000000);
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(controller->databasePath()).constData(), &raw),
            SQLITE_OK);
        // Marks the database with user_version 1 as an earlier version. The result of the call is
        // not checked.
        sqlite3_exec(raw, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(pages().at("index.html").title, "Bob's page");
    EXPECT_TRUE(f.app->log().text().contains(
        "The index was made by an earlier version: every page is indexed again."));
    // An older index is only logged, with no dialog.
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST_F(FolderProject, NothingToIndexIsAMessageAndNoRun)
{
    f.app->options().OneFolderUrl.clear();
    // With no folder or website there is nothing to index. The start returns false after one
    // message.
    EXPECT_FALSE(controller->StartIndexing(false));
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text, "Enter a website or folder on the \"Files\" page first.");
    EXPECT_FALSE(controller->isIndexing());
    // A run that did not start leaves the project free.
    EXPECT_FALSE(f.app->holdsProjectRun("folder"));
}

TEST_F(FolderProject, ARunHoldsTheProjectFromItsStartToItsEnd)
{
    // Another run (a scheduled one, say) holds the project: nothing starts.
    RunLock other;
    const QString lockFile = f.projectsDir() + "folder/Run.lock";
    // A second RunLock on the project's Run.lock stands for another process's run.
    ASSERT_EQ(other.acquire(lockFile, nullptr), RunLock::Result::Acquired);
    EXPECT_FALSE(controller->StartIndexing(false));
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text, "folder: Another run of Vexora is indexing, building or uploading "
                                          "this project now. Try again when it has finished.");
    // The refused start leaves no database file behind.
    EXPECT_FALSE(QFile::exists(controller->databasePath()));
    other.release();

    QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    EXPECT_TRUE(f.app->holdsProjectRun("folder"));
    // While the run lasts, the lock file is held, so another acquire returns Busy.
    EXPECT_EQ(other.acquire(lockFile, nullptr), RunLock::Result::Busy);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(f.app->holdsProjectRun("folder"));
    // The lock is released at the end, so it can be taken again.
    EXPECT_EQ(other.acquire(lockFile, nullptr), RunLock::Result::Acquired);
}

TEST_F(FolderProject, StoppingEndsTheRunEarlyAndStillReports)
{
    // 300 extra pages of 2000 bytes each make 303 files in all, enough that a stop issued right
    // after the start comes before the end.
    for (int i = 0; i < 300; ++i)
        write(QStringLiteral("many/page%1.html").arg(i), "<title>Many</title>" + QByteArray(2000, 'w'));
    QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    controller->StopIndexing();
    ASSERT_TRUE(finished.wait(30000));
    // Fewer than 303 shows the run ended early, yet indexingFinished still carried a count.
    EXPECT_LT(finished.first().first().toInt(), 303);
    EXPECT_FALSE(controller->isIndexing());
}

TEST_F(FolderProject, DocumentsAreIndexedInOrderWithTheirProperties)
{
    // Every kind of document, read by several parsers at once; the bad ones
    // fail alone and the run goes on.
    const QDir fixtures(QStringLiteral(VEXORA_TEST_SOURCE_DIR "/tests/fixtures/documents"));
    for (const QString &name : fixtures.entryList(QDir::Files))
        write("docs/" + name, readFile(fixtures.filePath(name)));
    // Enables GetDocProperty for this run.
    f.app->options().GetDocProperty = 1;

    const int indexed = run();
    const std::map<QByteArray, Page> stored = pages();
    std::string names;
    for (const auto &entry : stored)
        names += entry.first.toStdString() + ' ';
    // Sixteen stored; the three that failed have rows of their own and count too.
    EXPECT_EQ(stored.size(), 16u) << names;
    EXPECT_EQ(indexed, 19);
    const std::map<QByteArray, QByteArray> titles = {
        { "docs/sample.pdf", "Baker's Guide to Sourdough" },
        { "docs/japanese.pdf", "パン屋の手帖" },
        { "docs/sample.doc", "sample" },
        { "docs/sample.rtf", "sample" },
        { "docs/sample.xls", "sample" },
        { "docs/sample.ppt", "sample" },
        { "docs/sample.docx", "Candle Workshop Handbook" },
        { "docs/sample.xlsx", "Aviary Census" },
        { "docs/sample.pptx", "Lighthouse Keeping" },
        { "docs/sample.odt", "Thistle Garden Diary" },
        { "docs/sample.ods", "Pebble Collection" },
        { "docs/sample.odp", "Moth Survey" },
        { "docs/sample.epub", "The Brambleloft Chronicles" },
    };
    for (const auto &[file, title] : titles) {
        ASSERT_TRUE(stored.count(file)) << file.toStdString();
        EXPECT_EQ(stored.at(file).title, title) << file.toStdString();
    }
    for (const char *failed : { "docs/locked.pdf", "docs/fake.doc", "docs/fake.docx" })
        EXPECT_FALSE(stored.count(failed)) << failed;
    // Stored in the order of the walk (files by name), whichever parser finished first.
    qint64 last = 0;
    for (const auto &[file, page] : stored) {
        if (!file.startsWith("docs/"))
            continue;
        EXPECT_GT(page.id, last) << file.toStdString();
        last = page.id;
    }
    const QString log = f.app->log().text();
    EXPECT_TRUE(log.contains("You have no permission to read text from the PDF file")) << log.toStdString();
    EXPECT_TRUE(log.contains("fake.doc is not a Word Document.")) << log.toStdString();
    EXPECT_TRUE(log.contains("fake.docx: not a ZIP archive")) << log.toStdString();

    // The words of the documents are in the index.
    IndexDatabase db;
    QString error;
    ASSERT_TRUE(db.OpenIndexDatabase(controller->databasePath(), &error));
    std::set<QByteArray> words;
    db.readWords([&](const StoredWord &w) {
        words.insert(w.word);
        return true;
    }, &error);
    // One word from each document that parsed. The last check names a word that must not appear in
    // the index.
    for (const char *word : { "quillberry", "marzipanic", "zephyrine", "plumquartz", "glassowl",
                              "glimmerwick", "copperfinch", "velvetorb", "thistlecrumb", "pebblevine",
                              "lanternmoth", "brambleloft", "yuzukomori" })
        EXPECT_TRUE(words.count(word)) << word;
    EXPECT_FALSE(words.count("lockwhistle"));
}

// A window that shows rows slowly falls behind a fast indexer: the rows then
// come in short slices between which the event loop turns, all of them, in order.
TEST_F(FolderProject, ProgressThatFallsBehindIsShownInSlicesAndInOrder)
{
    constexpr int kPages = 3000;
    for (int i = 0; i < kPages; ++i)
        write(QStringLiteral("many/p%1.html").arg(i, 4, 10, QLatin1Char('0')), "<title>t</title>word");
    // Keeps the rows so rows() can be inspected after the run.
    controller->indexFiles().setKeepRows(true);
    // The event loop's turns, counted by a timer that asks for every one.
    int turns = 0;
    QTimer counter;
    // A zero-interval timer fires on each turn of the event loop, so turns counts those turns.
    counter.setInterval(0);
    QObject::connect(&counter, &QTimer::timeout, [&] { ++turns; });
    std::vector<int> turnOfRow;
    QObject::connect(&controller->indexFiles(), &IndexFilesModel::rowInserted, [&](int) {
        // Each row records the turn it arrived in. The 0.5 ms sleep makes 3003 rows take at least
        // 1.5 s, so the view falls behind the indexer.
        turnOfRow.push_back(turns);
        QThread::usleep(500);
    });
    counter.start();
    // 3000 generated pages plus the 3 indexed files of SetUp.
    EXPECT_EQ(run(), kPages + 3);
    counter.stop();

    ASSERT_EQ(turnOfRow.size(), size_t(kPages + 3));
    size_t longest = 0;
    // Finds the longest stretch of rows recorded in the same turn. Turns [0,0,1,1,1,2] give 3:
    // rows 2 to 4 came without the loop turning between them.
    for (size_t i = 0, start = 0; i < turnOfRow.size(); ++i) {
        if (turnOfRow[i] != turnOfRow[start])
            start = i;
        longest = std::max(longest, i - start + 1);
    }
    // Shown whole, a batch would hold hundreds of rows.
    EXPECT_LT(longest, 100u);
    const std::vector<IndexFilesModel::Row> &rows = controller->indexFiles().rows();
    ASSERT_EQ(rows.size(), size_t(kPages + 3));
    QStringList many;
    for (const IndexFilesModel::Row &row : rows) {
        // Every row ends in state 2.
        EXPECT_EQ(row.state, 2) << row.page.toStdString();
        if (row.page.contains(QLatin1String("/many/")))
            many << row.page;
    }
    ASSERT_EQ(many.size(), kPages);
    QStringList sorted = many;
    sorted.sort();
    // The many/ rows must already be in sorted name order, which is the order of the walk.
    EXPECT_EQ(many, sorted);
}
