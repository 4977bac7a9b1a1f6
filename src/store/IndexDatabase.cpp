/*
 * Keeps a site's search index in an SQLite file: page rows in IndexData, their words in WordList,
 * crawl headers and found links in PageCrawl, and named values in IndexInfo. OpenIndexDatabase
 * opens an existing file, checks it, upgrades an older schema, switches to WAL and prepares the
 * Statements that StorePage, FindPageRecord, MarkVisited and findCrawledPage reuse. Between
 * ResetVisited and the end of a run, visit flags are gathered in m_visited and written at once by
 * writeVisited, which CloseIndexDatabase and RemoveUnvisitedAndCompact call. Closing commits,
 * rebuilds the word indexes and leaves a clean-close mark that lets the next open skip the full
 * check. The first classified SQLite error of a connection is kept in m_fault.
 */
#include "store/IndexDatabase.h"

#include "platform/FileSystem.h"
#include "platform/Translator.h"
#include "store/IndexTime.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace vexora {

namespace {

// Word rows go in this many to a statement: one step stores a run of a page's
// words instead of a single word.
constexpr int kWordsPerInsert = 64;

// Builds one INSERT with a (?,?,?) group per row: rows = 3 gives "VALUES (?,?,?),(?,?,?),(?,?,?)"
// with 9 parameters, and rows of 1 or less gives a single group.
QByteArray wordInsertSql(int rows)
{
    QByteArray sql = "INSERT INTO WordList (Word, FileID, Count) VALUES (?,?,?)";
    for (int i = 1; i < rows; ++i)
        sql += ",(?,?,?)";
    return sql;
}

// Both statements use IF NOT EXISTS, so the text can run on every open, after a bulk load and at
// close without failing when the indexes are already there.
constexpr char kCreateWordIndexes[]
    = "CREATE INDEX IF NOT EXISTS WordList_Word ON WordList (Word, FileID, Count); "
      "CREATE INDEX IF NOT EXISTS WordList_FileID ON WordList (FileID)";


// Puts detail into the %1 of a UTF-8 format text.
QString arg(const char *format, const QString &detail)
{
    return QString::fromUtf8(format).arg(detail);
}

QString lastError(sqlite3 *db)
{
    // sqlite3_open_v2 leaves the handle null only when it could not allocate one, so there is no
    // handle to ask for a message.
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// Runs SQL without parameters (fixed text only).
bool execute(sqlite3 *db, const char *sql, QString *detail)
{
    char *message = nullptr;
    // sqlite3_exec runs the statements of the text in turn and stops at the first that fails; its
    // message is freed with sqlite3_free, and when it gives none the connection's last error is
    // used.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (detail)
        *detail = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

QByteArray nativePath(const QString &path)
{
    // The same encoded form serves SQLite, stat and rename, so every path reaches the file system
    // in its own encoding.
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

sqlite3 *openFile(const QString &path, int flags, QString *detail)
{
    // Returns a handle with extended result codes on, which noteFault reduces to their primary
    // code; on failure any partly made handle is closed and null is returned with the message in
    // detail.
    sqlite3 *db = nullptr;
    // A connection is used by one thread at a time (the class says so), so
    // SQLite need not lock around every call.
    const int rc = sqlite3_open_v2(nativePath(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        return db;
    }
    if (detail)
        *detail = lastError(db);
    sqlite3_close_v2(db);
    return nullptr;
}

void removeJournals(const QString &databasePath)
{
    // Deletes the rollback journal, WAL, shared-memory file and clean-close mark beside a path;
    // files that are absent are skipped. Removing the mark makes the next open check the whole
    // file.
    for (const char *suffix : { "-journal", "-wal", "-shm", kClosedMarkSuffix })
        QFile::remove(databasePath + QLatin1String(suffix));
}

// Size and modification time of a file, to tell whether anything touched it.
QByteArray fileStamp(const QString &path)
{
    // The stamp reads "size seconds nanoseconds", for example "4096 17 5"; a file that cannot be
    // stat'ed gives an empty stamp, which takeClosedCleanly never accepts.
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec))
           + ' ' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

// After a clean close the file's stamp is noted beside it; the next open that
// finds the same stamp, and no journal, skips reading the whole file through.
void noteClosedCleanly(const QString &databasePath)
{
    const QByteArray stamp = fileStamp(databasePath);
    // No mark is written while a WAL or journal remains beside the file, since the main file's
    // stamp alone would not show what they hold.
    if (stamp.isEmpty() || QFileInfo::exists(databasePath + QLatin1String("-wal"))
        || QFileInfo::exists(databasePath + QLatin1String("-journal")))
        return;
    QFile mark(databasePath + QLatin1String(kClosedMarkSuffix));
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(stamp);
}

// Whether the file is as the last clean close left it. The note is used once:
// a run that is killed leaves none, so the next open checks the file.
bool takeClosedCleanly(const QString &databasePath)
{
    const QString markPath = databasePath + QLatin1String(kClosedMarkSuffix);
    QFile mark(markPath);
    if (!mark.open(QIODevice::ReadOnly))
        return false;
    // Three 64-bit decimals and two spaces take at most 62 bytes, so 64 bytes hold any stamp this
    // file writes.
    const QByteArray noted = mark.read(64);
    mark.close();
    // The mark is removed before it is compared, so it counts for one open whatever the outcome.
    QFile::remove(markPath);
    return !noted.isEmpty() && noted == fileStamp(databasePath)
           && !QFileInfo::exists(databasePath + QLatin1String("-wal"))
           && !QFileInfo::exists(databasePath + QLatin1String("-journal"));
}

// Flushes a finished file to the disk before it replaces another by rename.
bool syncFile(const QString &path)
{
    // fsync needs an open handle; false when the file cannot be opened or the sync fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(file.handle()) == 0;
}

// Brings an index of version 2 up to this program's: the tables version 3
// added, all in one transaction.
bool upgradeSchema(sqlite3 *db, QString *detail)
{
    // The trigger drops a page's PageCrawl row when its IndexData row is deleted, as the
    // unvisited-row DELETE does. If any statement fails, sqlite3_exec stops with the transaction
    // open.
    if (execute(db,
                "BEGIN; "
                "CREATE TABLE PageCrawl (FileID INTEGER PRIMARY KEY, ETag TEXT NOT NULL DEFAULT '', "
                "LastModifiedHeader TEXT NOT NULL DEFAULT '', FoundLinks BLOB); "
                "CREATE TRIGGER IndexData_DeleteCrawl AFTER DELETE ON IndexData "
                "BEGIN DELETE FROM PageCrawl WHERE FileID = old.FileID; END; "
                "CREATE TABLE IndexInfo (Name TEXT PRIMARY KEY, Value TEXT NOT NULL DEFAULT ''); "
                "PRAGMA user_version = 3; "
                "COMMIT",
                detail))
        return true;
    // Undoes the tables and version set so far; its own failure is ignored, as when BEGIN itself
    // failed and there is nothing to roll back.
    execute(db, "ROLLBACK", nullptr);
    return false;
}

} // namespace

QByteArray cutShortText(const QByteArray &text, const CodePage &codePage)
{
    // Text longer than kMaxShortText is cut to the length codePage.wholeCharPrefix gives for a
    // limit of kMaxShortText - 1 bytes; shorter text is returned as it is.
    return text.size() > kMaxShortText
        ? text.left(codePage.wholeCharPrefix(text, kMaxShortText - 1))
        : text;
}

QByteArray cutBodyText(const QByteArray &text, const CodePage &codePage)
{
    // Body text over kMaxBodyText is cut through wholeCharPrefix with kMaxBodyText itself as the
    // limit.
    return text.size() > kMaxBodyText ? text.left(codePage.wholeCharPrefix(text, kMaxBodyText))
                                      : text;
}

QByteArray joinLinks(const QList<QByteArray> &links)
{
    // Every link is followed by "||": ["a", "b"] gives "a||b||", and an empty list gives an empty
    // column.
    QByteArray column;
    for (const QByteArray &link : links) {
        column += link;
        column += "||";
    }
    return column;
}

QList<QByteArray> splitLinks(const QByteArray &column)
{
    // "a||b||" traces as: "||" at 1 gives "a" and from = 3, "||" at 4 gives "b" and from = 6, then
    // from equals the size and nothing is added. "a||b" gives "a" and then the tail "b"; "||||"
    // gives two empty links.
    QList<QByteArray> links;
    qsizetype from = 0;
    for (qsizetype at; (at = column.indexOf("||", from)) >= 0; from = at + 2)
        links.append(column.mid(from, at - from));
    if (from < column.size()) // a last link without its "||"
        links.append(column.mid(from));
    return links;
}

// Prepared once per open and reused through reset and bind. They are released before the
// connection closes, since sqlite3_close refuses a connection with statements still prepared.
struct IndexDatabase::Statements
{
    SqliteStatement findPage;
    SqliteStatement markVisited;
    SqliteStatement insertPage;
    SqliteStatement updatePage;
    SqliteStatement deleteWords;
    SqliteStatement insertWord;
    SqliteStatement insertWords;
    SqliteStatement findCrawled;
    SqliteStatement storeCrawl;
    SqliteStatement deleteCrawl;

    bool prepare(sqlite3 *db, QString *detail)
    {
        // The && chain stops at the first statement that fails to prepare, with its message in
        // detail. findPage and findCrawled take the lowest FileID when several rows share a
        // FileName. The LEFT JOIN still returns a page that has no PageCrawl row, and INSERT OR
        // REPLACE keeps one PageCrawl row per FileID.
        return findPage.prepare(db,
                   "SELECT FileID, LastModified FROM IndexData WHERE FileName = ?1 "
                   "ORDER BY FileID LIMIT 1",
                   detail)
            && markVisited.prepare(db, "UPDATE IndexData SET Visited = 1 WHERE FileID = ?1", detail)
            && insertPage.prepare(db,
                "INSERT INTO IndexData (FileName, LastModified, Title, Keywords, "
                "Description, Text, Size, Links, Visited) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                detail)
            && updatePage.prepare(db,
                "UPDATE IndexData SET FileName = ?1, LastModified = ?2, Title = ?3, "
                "Keywords = ?4, Description = ?5, Text = ?6, Size = ?7, Links = ?8, "
                "Visited = ?9 WHERE FileID = ?10",
                detail)
            && deleteWords.prepare(db, "DELETE FROM WordList WHERE FileID = ?1", detail)
            && insertWord.prepare(
                db, "INSERT INTO WordList (Word, FileID, Count) VALUES (?1, ?2, ?3)", detail)
            && insertWords.prepare(db, wordInsertSql(kWordsPerInsert).constData(), detail)
            && findCrawled.prepare(db,
                "SELECT p.FileID, c.ETag, c.LastModifiedHeader, c.FoundLinks FROM IndexData p "
                "LEFT JOIN PageCrawl c ON c.FileID = p.FileID WHERE p.FileName = ?1 ORDER BY p.FileID LIMIT 1",
                detail)
            && storeCrawl.prepare(db,
                "INSERT OR REPLACE INTO PageCrawl (FileID, ETag, LastModifiedHeader, FoundLinks) "
                "VALUES (?1, ?2, ?3, ?4)",
                detail)
            && deleteCrawl.prepare(db, "DELETE FROM PageCrawl WHERE FileID = ?1", detail);
    }
};

IndexDatabase::IndexDatabase() = default;

IndexDatabase::~IndexDatabase()
{
    // Closing here writes pending visit flags and the clean-close mark when the object goes away.
    CloseIndexDatabase();
}

bool IndexDatabase::reportOpenFailure(const char *format, const QString &detail, QString *error)
{
    // Fills the error and closes the half-opened connection, returning false so the open can
    // return the call directly.
    if (error)
        *error = QString::fromUtf8(format).arg(detail);
    CloseIndexDatabase();
    return false;
}

int IndexSchemaVersion(const QString &path)
{
    QString detail;
    sqlite3 *db = openFile(path, SQLITE_OPEN_READONLY, &detail);
    if (!db)
        return 0;
    int version = 0;
    {
        // Kept in its own block so the statement is finalized before sqlite3_close.
        SqliteStatement statement;
        if (statement.prepare(db, "PRAGMA user_version", &detail) && statement.step() == SQLITE_ROW)
            version = int(statement.int64(0));
    }
    sqlite3_close(db);
    return version;
}

QString IndexDatabase::failure()
{
    // Must be called right after the failing call, before another call replaces the connection's
    // error; it records the fault class and returns the message.
    noteFault(sqlite3_extended_errcode(m_db));
    return lastError(m_db);
}

bool IndexDatabase::run(const char *sql, QString *detail)
{
    if (execute(m_db, sql, detail))
        return true;
    noteFault(sqlite3_extended_errcode(m_db));
    return false;
}

void IndexDatabase::noteFault(int code)
{
    IndexFault found = IndexFault::None;
    // The low byte of an extended code is its primary code, so any SQLITE_IOERR_ variant counts as
    // Io. Codes outside these cases, such as a constraint failure, leave the fault as it is.
    switch (code & 0xff) {
    case SQLITE_FULL:
        found = IndexFault::Full;
        break;
    case SQLITE_READONLY:
        found = IndexFault::ReadOnly;
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        found = IndexFault::Io;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        found = IndexFault::Damaged;
        break;
    default:
        return;
    }
    // The first fault is the cause; what follows from it says less.
    int none = int(IndexFault::None);
    // The exchange succeeds only while the fault is still None: Full followed by Io stays Full.
    m_fault.compare_exchange_strong(none, int(found));
}

bool IndexDatabase::OpenIndexDatabase(const QString &path, QString *error, Check check)
{
    // Closing first writes back the previous index's flags; the fault is cleared so an earlier
    // file's fault does not carry over to this one.
    CloseIndexDatabase();
    m_fault.store(int(IndexFault::None));
    const char *connectFailure = "Connect to database \"%1\" failure!\n%2";
    const auto connectFailed = [&](const QString &detail) {
        if (error)
            *error = QString::fromUtf8(connectFailure).arg(path, detail);
        CloseIndexDatabase();
        return false;
    };
    QString detail;
    // Never created here: a missing file is an error, not an empty index.
    m_db = openFile(path, SQLITE_OPEN_READWRITE, &detail);
    if (!m_db)
        return connectFailed(detail);
    m_path = path;

    // The first read finds a file that is not a database and rolls back a hot
    // journal of a killed run. Unless the file is as a clean close left it (or
    // the caller asks for it), all of it is read through to find damage.
    // The mark is taken in any case: an open that fails must not leave it.
    const bool markFound = takeClosedCleanly(path);
    // Any other Check runs the full check even when a matching mark was found.
    const bool closedCleanly = markFound && check == Check::UnlessClosedCleanly;
    SqliteStatement probe;
    // Counting sqlite_master reads only the schema; quick_check reads every page and answers "ok"
    // in its first row when it finds nothing wrong. Only that first row is read.
    if (!probe.prepare(m_db, closedCleanly ? "SELECT count(*) FROM sqlite_master" : "PRAGMA quick_check",
                       &detail))
        return connectFailed(detail);
    int rc = probe.step();
    if (rc != SQLITE_ROW)
        return connectFailed(failure());
    const QByteArray verdict = probe.text(0);
    // After the cheap probe the row holds a count, so it is not compared with "ok".
    if (!closedCleanly && verdict != "ok") {
        noteFault(SQLITE_CORRUPT);
        return connectFailed(QString::fromUtf8(verdict));
    }

    const char *recordsetFailure = "Create Recordset Instance failure!\n%1";
    SqliteStatement version;
    if (!version.prepare(m_db, "PRAGMA user_version", &detail) || version.step() != SQLITE_ROW)
        return reportOpenFailure(recordsetFailure, failure(), error);
    const qint64 schema = version.int64(0);
    // Versions from kOldestReadableIndexSchema up to the current one are upgraded in place,
    // positive versions below that range are refused as too old, and 0, negative or newer versions
    // are refused with both numbers. The current version passes through unchanged.
    if (schema >= kOldestReadableIndexSchema && schema < kIndexSchemaVersion) {
        if (!upgradeSchema(m_db, &detail))
            return reportOpenFailure(recordsetFailure, detail, error);
    } else if (schema > 0 && schema < kIndexSchemaVersion) {
        return reportOpenFailure(recordsetFailure,
            QStringLiteral("The index was made by an earlier version of this program. "
                           "Index the pages again to use it."),
            error);
    } else if (schema != kIndexSchemaVersion)
        return reportOpenFailure(recordsetFailure,
            QStringLiteral("The index has schema version %1, this program reads version %2.")
                .arg(QString::number(schema), QString::number(kIndexSchemaVersion)),
            error);
    // A write-ahead log makes the batches of an indexing run cheap and keeps
    // the file whole when the program is killed; the larger page cache keeps
    // the word index in memory while a site is taken in.
    run("PRAGMA journal_mode = WAL", nullptr);
    run("PRAGMA synchronous = NORMAL", nullptr);
    // A negative cache_size counts kibibytes, so -16384 asks for a 16 MiB page cache.
    run("PRAGMA cache_size = -16384", nullptr);
    // A run that filled an empty index was killed before it put the word
    // indexes back: they are made again here.
    if (!run(kCreateWordIndexes, &detail))
        return reportOpenFailure(recordsetFailure, detail, error);
    // Prepared only after the upgrade, because findCrawled and storeCrawl need the PageCrawl
    // table.
    m_statements = std::make_unique<Statements>();
    if (!m_statements->prepare(m_db, &detail))
        return reportOpenFailure(recordsetFailure, detail, error);
    return true;
}

bool IndexDatabase::beginBulkLoad(QString *error)
{
    // Words of a whole site go in far faster without their indexes, which are
    // built once at the end from all rows. Every page of such a run is new, so
    // no word row is looked up by its page meanwhile.
    return m_db
        && run("DROP INDEX IF EXISTS WordList_Word; DROP INDEX IF EXISTS WordList_FileID",
            error);
}

bool IndexDatabase::finishBulkLoad(QString *error)
{
    return m_db && run(kCreateWordIndexes, error);
}

void IndexDatabase::CloseIndexDatabase()
{
    // With no connection only the run's flag state is dropped; nothing is written.
    if (!m_db) {
        m_trackingVisits = false;
        m_visited.clear();
        return;
    }
    // The order matters: flags are written while the connection is open, an open transaction is
    // committed so the run's pages are kept, the word indexes are rebuilt in case a bulk load
    // dropped them, and the statements are finalized before the close.
    writeVisited(nullptr);
    if (!sqlite3_get_autocommit(m_db))
        run("COMMIT", nullptr);
    run(kCreateWordIndexes, nullptr);
    m_statements.reset();
    // sqlite3_close returns SQLITE_BUSY while statements remain; sqlite3_close_v2 then defers the
    // close until they are finalized. m_db is cleared in both cases, but the mark is written only
    // after a full close.
    const bool closed = sqlite3_close(m_db) == SQLITE_OK;
    if (!closed)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    // An index that showed a fault is never noted as whole.
    if (closed && fault() == IndexFault::None)
        noteClosedCleanly(m_path);
}

bool IndexDatabase::beginTransaction(QString *error)
{
    // Reports "closed" when there is no connection; a BEGIN inside an open transaction fails with
    // SQLite's message.
    QString detail;
    if (m_db && run("BEGIN", &detail))
        return true;
    if (error)
        *error = arg("Begin transaction failure!\n%1", m_db ? detail : QStringLiteral("closed"));
    return false;
}

bool IndexDatabase::commitTransaction(QString *error)
{
    QString detail;
    if (m_db && run("COMMIT", &detail))
        return true;
    if (error)
        *error = arg("Commit to database failure!\n%1", m_db ? detail : QStringLiteral("closed"));
    return false;
}

bool IndexDatabase::inTransaction() const
{
    // Autocommit is off exactly while a BEGIN or a savepoint is open.
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool IndexDatabase::ResetVisited(QString *error)
{
    if (!m_db) {
        if (error)
            *error = arg("Update record in database failure!\n%1", QStringLiteral("closed"));
        return false;
    }
    // Updating a row rewrites all of it, long text included: the flags of the
    // run are kept here and only the rows whose flag changes are written, when
    // the run ends.
    m_visited.clear();
    // From here on MarkVisited and StorePage record IDs in memory. writeVisited later sets Visited
    // to 1 for exactly those IDs and to 0 for every other row.
    m_trackingVisits = true;
    return true;
}

bool IndexDatabase::writeVisited(QString *error)
{
    if (!m_trackingVisits)
        return true;
    // Tracking ends here even if the writing below fails, and the list is dropped afterwards, so a
    // later close does not try it again.
    m_trackingVisits = false;
    QString detail;
    // IF NOT EXISTS and the DELETE cope with a table that an earlier failed call left in this
    // connection.
    bool ok = run("CREATE TEMP TABLE IF NOT EXISTS VisitedPages (FileID INTEGER PRIMARY KEY); "
                            "DELETE FROM temp.VisitedPages", &detail);
    if (ok) {
        SqliteStatement add;
        // The primary key and OR IGNORE collapse an ID recorded twice into one row.
        ok = add.prepare(m_db, "INSERT OR IGNORE INTO temp.VisitedPages (FileID) VALUES (?1)", &detail);
        for (size_t i = 0; ok && i < m_visited.size(); ++i) {
            add.reset();
            add.bind(1, m_visited[i]);
            ok = add.step() == SQLITE_DONE;
        }
        // detail is still empty when the prepare succeeded and a step failed.
        if (!ok && detail.isEmpty())
            detail = failure();
    }
    // Each UPDATE touches only rows whose flag differs: a row already at 1 and in the set is not
    // rewritten.
    ok = ok && execute(m_db,
                       "UPDATE IndexData SET Visited = 0 WHERE Visited <> 0 "
                       "AND FileID NOT IN (SELECT FileID FROM temp.VisitedPages); "
                       "UPDATE IndexData SET Visited = 1 WHERE Visited = 0 "
                       "AND FileID IN (SELECT FileID FROM temp.VisitedPages); "
                       "DROP TABLE temp.VisitedPages",
                       &detail);
    m_visited.clear();
    m_visited.shrink_to_fit();
    if (!ok && error)
        *error = arg("Update record in database failure!\n%1", detail);
    return ok;
}

PageLookup IndexDatabase::FindPageRecord(
    const QByteArray &url, qint64 fileTime, bool reIndexAll, QString *error)
{
    // A full re-index looks nothing up and returns a default PageLookup.
    if (reIndexAll)
        return {};
    if (!m_db) {
        if (error)
            *error = arg("Find record from database failure! %1", QStringLiteral("closed"));
        return {};
    }
    SqliteStatement &find = m_statements->findPage;
    // The statement is reset before binding because it is kept from the last call, and after
    // reading so it does not stay active between calls.
    find.reset();
    // Stored URLs are cut, so a long URL is looked up by its stored form.
    find.bind(1, cutShortText(url, m_codePage));
    const int rc = find.step();
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW) {
        if (error)
            *error = arg("Find record from database failure! %1", failure());
        find.reset();
        return {};
    }
    // A found row is Changed unless the stored LastModified parses to a valid calendar time and
    // equals fileTime formatted the same way. The comparison is on the stored text, so times agree
    // at the precision formatStoredTime writes, and a stored time that parseStoredTime rejects
    // leaves the page Changed.
    PageLookup found { PageState::Changed, find.int64(0) };
    const std::optional<std::tm> stored = parseStoredTime(find.text(1));
    if (stored && isValidCalendarTime(*stored) && IsValidTimestamp(fileTime)
        && formatStoredTime(fileTime) == find.text(1))
        found.state = PageState::Unchanged;
    find.reset();
    return found;
}

bool IndexDatabase::MarkVisited(qint64 fileId, QString *error)
{
    QString detail = QStringLiteral("closed");
    // While a run tracks visits, only the ID is kept; duplicates are collapsed when the flags are
    // written.
    if (m_db && m_trackingVisits) {
        m_visited.push_back(fileId);
        return true;
    }
    if (m_db) {
        SqliteStatement &mark = m_statements->markVisited;
        mark.reset();
        mark.bind(1, fileId);
        if (mark.step() == SQLITE_DONE)
            return true;
        detail = failure();
    }
    if (error)
        *error = arg("Update record in database failure! %1", detail);
    return false;
}

std::optional<CrawledPage> IndexDatabase::findCrawledPage(const QByteArray &fileName, QString *error)
{
    if (!m_db) {
        if (error)
            *error = arg("Find record from database failure! %1", QStringLiteral("closed"));
        return std::nullopt;
    }
    // Returns nullopt both when no row matches and on failure; error is set only for a failure.
    SqliteStatement &find = m_statements->findCrawled;
    find.reset();
    find.bind(1, cutShortText(fileName, m_codePage));
    const int rc = find.step();
    std::optional<CrawledPage> found;
    if (rc == SQLITE_ROW)
        found = CrawledPage { find.int64(0), find.text(1), find.text(2), find.blob(3) };
    else if (rc != SQLITE_DONE && error)
        *error = arg("Find record from database failure! %1", failure());
    find.reset();
    return found;
}

QByteArray IndexDatabase::readInfo(const QByteArray &name)
{
    SqliteStatement read;
    QString detail;
    // Returns an empty value both when the name is absent and on any failure, without reporting an
    // error.
    if (!m_db || !read.prepare(m_db, "SELECT Value FROM IndexInfo WHERE Name = ?1", &detail))
        return {};
    read.bind(1, name);
    return read.step() == SQLITE_ROW ? read.text(0) : QByteArray();
}

bool IndexDatabase::writeInfo(const QByteArray &name, const QByteArray &value, QString *error)
{
    SqliteStatement write;
    QString detail = QStringLiteral("closed");
    // OR REPLACE keeps one value per name, since Name is the key.
    if (m_db && write.prepare(m_db, "INSERT OR REPLACE INTO IndexInfo (Name, Value) VALUES (?1, ?2)", &detail)) {
        write.bind(1, name);
        write.bind(2, value);
        if (write.step() == SQLITE_DONE)
            return true;
        detail = failure();
    }
    if (error)
        *error = arg("Update record in database failure!\n%1", detail);
    return false;
}

bool IndexDatabase::StorePage(
    bool update, qint64 fileId, const CIndexedPageData &page, qint64 *storedId, QString *error)
{
    // A page goes in whole or not at all: a disk that fills up halfway must
    // not leave a row without its words, which the next run would keep.
    QString detail;
    // A savepoint nests inside an outer BEGIN, or opens a transaction of its own when none is
    // open.
    if (!m_db || !run("SAVEPOINT storePage", &detail)) {
        if (error)
            *error = arg("Update record in database failure!\n%1", m_db ? detail : QStringLiteral("closed"));
        return false;
    }
    qint64 id = 0;
    if (storePageRows(update, fileId, page, &id, error) && run("RELEASE storePage", &detail)) {
        if (storedId)
            *storedId = id;
        // The ID is recorded as visited only after the savepoint is released, so a page that was
        // rolled back is not counted.
        if (m_trackingVisits && page.visited)
            m_visited.push_back(id);
        return true;
    }
    // ROLLBACK TO undoes this page's rows and RELEASE ends the savepoint, leaving any outer
    // transaction open.
    run("ROLLBACK TO storePage", nullptr);
    run("RELEASE storePage", nullptr);
    // storePageRows writes its own message; detail here comes only from a failed RELEASE.
    if (error && error->isEmpty())
        *error = arg("Update record in database failure!\n%1", detail);
    return false;
}

bool IndexDatabase::storePageRows(
    bool update, qint64 fileId, const CIndexedPageData &page, qint64 *storedId, QString *error)
{
    const auto pageFailed = [&](const QString &detail) {
        if (error)
            *error = arg("Update record in database failure!\n%1", detail);
        return false;
    };
    if (!m_db)
        return pageFailed(QStringLiteral("closed"));

    // Parameters 1 to 9 are the same in both statements; only the update has ?10, the row's
    // FileID.
    SqliteStatement &row = update ? m_statements->updatePage : m_statements->insertPage;
    row.reset();
    row.bind(1, cutShortText(page.url, m_codePage));
    const QByteArray time = formatStoredTime(page.lastModified);
    // When formatStoredTime gives an empty text, LastModified is stored as NULL.
    if (time.isEmpty())
        row.bindNull(2);
    else
        row.bind(2, time);
    row.bind(3, cutShortText(page.title, m_codePage));
    row.bind(4, cutShortText(page.keywords, m_codePage));
    row.bind(5, cutShortText(page.description, m_codePage));
    row.bind(6, cutBodyText(page.text, m_codePage));
    row.bind(7, qint64(page.size));
    row.bind(8, joinLinks(page.links));
    row.bind(9, qint64(page.visited));
    if (update)
        row.bind(10, fileId);
    if (row.step() != SQLITE_DONE)
        return pageFailed(failure());
    // An update that matches no row stores nothing, so it is reported as a failure.
    if (update && sqlite3_changes(m_db) != 1)
        return pageFailed(QStringLiteral("The page's row is no longer in the index."));
    const qint64 id = update ? fileId : sqlite3_last_insert_rowid(m_db);
    if (storedId)
        *storedId = id;
    // What a crawl keeps of the page besides its row, if anything.
    if (!page.etag.isEmpty() || !page.lastModifiedHeader.isEmpty() || !page.foundLinks.isEmpty()) {
        SqliteStatement &crawl = m_statements->storeCrawl;
        crawl.reset();
        crawl.bind(1, id);
        crawl.bind(2, page.etag);
        crawl.bind(3, page.lastModifiedHeader);
        if (page.foundLinks.isEmpty())
            crawl.bindNull(4);
        else
            crawl.bindBlob(4, page.foundLinks);
        if (crawl.step() != SQLITE_DONE)
            return pageFailed(failure());
    } else if (update) {
        SqliteStatement &forget = m_statements->deleteCrawl;
        forget.reset();
        forget.bind(1, id);
        if (forget.step() != SQLITE_DONE)
            return pageFailed(failure());
    }
    const auto wordsFailed = [&](const QString &detail) {
        if (error)
            *error = arg("Add record to database failure! %1", detail);
        return false;
    };
    // A page's old words are removed before its new ones go in, so counts from two versions never
    // add up.
    if (update) {
        SqliteStatement &remove = m_statements->deleteWords;
        remove.reset();
        remove.bind(1, id);
        if (remove.step() != SQLITE_DONE)
            return wordsFailed(failure());
    }
    // An ID of zero or less gets no word rows.
    if (id <= 0)
        return true;
    std::vector<const IndexedWord *> rows;
    rows.reserve(page.words.size());
    for (const IndexedWord &word : page.words) {
        // Empty words and words over kMaxWordBytes are skipped.
        if (!word.first.isEmpty() && word.first.size() <= kMaxWordBytes)
            rows.push_back(&word);
    }
    // The words stay in the page until their statement has run, so they are
    // bound without a copy; the bindings are cleared right after each run.
    QString failed;
    // Row i of a statement uses parameters 3i+1 to 3i+3: row 2 binds 7, 8 and 9. Counts are capped
    // at kMaxWordCount, and the message is taken before the reset.
    const auto insertRows = [&](SqliteStatement &insert, size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const IndexedWord &word = *rows[from + i];
            const int column = int(3 * i);
            insert.bindUnowned(column + 1, word.first);
            insert.bind(column + 2, id);
            insert.bind(column + 3, qint64(std::min(word.second, kMaxWordCount)));
        }
        const bool done = insert.step() == SQLITE_DONE;
        if (!done)
            failed = failure();
        insert.reset();
        return done;
    };
    size_t at = 0;
    // 150 words go as two 64-row statements (128 words) and then 22 single-row inserts. at never
    // passes rows.size(), so the subtraction cannot wrap.
    for (; rows.size() - at >= size_t(kWordsPerInsert); at += kWordsPerInsert) {
        if (!insertRows(m_statements->insertWords, at, kWordsPerInsert))
            return wordsFailed(failed);
    }
    for (; at < rows.size(); ++at) {
        if (!insertRows(m_statements->insertWord, at, 1))
            return wordsFailed(failed);
    }
    return true;
}

bool IndexDatabase::RemoveUnvisitedAndCompact(
    bool autoCompressDB, const Translator &translator, const IndexDatabaseReport &report)
{
    const auto send = [](const std::function<void(const QString &)> &to, const QString &text) {
        if (to)
            to(text);
    };
    // With compaction off or no connection, the index is only closed, which still writes the
    // flags; no unvisited rows are deleted.
    if (!autoCompressDB || !m_db) {
        CloseIndexDatabase();
        return true;
    }
    QString detail;
    // If the flags could not be written, the file is closed without deleting anything.
    if (!writeVisited(&detail)) {
        // Without the flags no row can be told to be stale: keep them all.
        send(report.error, detail);
        CloseIndexDatabase();
        return false;
    }
    // From here a failed step is reported and the following steps still run.
    if (inTransaction() && !run("COMMIT", &detail))
        send(report.error, arg("Commit to database failure!\n%1", detail));
    // The indexes first: each removed page's words are found through them.
    if (!finishBulkLoad(&detail))
        send(report.error, detail);
    if (!run("DELETE FROM IndexData WHERE Visited = 0", &detail))
        send(report.error, arg("Delete record from database failure!\n%1", detail));
    // A file without free pages (nothing was removed or rewritten) is as
    // compact as it gets: copying it again would only cost time.
    bool hasFreePages = true;
    {
        SqliteStatement freePages;
        if (freePages.prepare(m_db, "PRAGMA freelist_count", &detail) && freePages.step() == SQLITE_ROW)
            hasFreePages = freePages.int64(0) > 0;
    }
    const QString databasePath = m_path;
    // Closing before the copy leaves no connection of this object using the file while VACUUM INTO
    // reads it.
    CloseIndexDatabase();

    send(report.output,
        QStringLiteral("%1...").arg(translator.Translate("Compress the indexed data")));
    if (!hasFreePages)
        return true;
    const QString tempPath
        = QFileInfo(databasePath).dir().filePath(QLatin1String(kCompactTempFile));
    // CompactDatabase refuses an existing destination, so a leftover temp file and its journals
    // are removed first.
    if (QFileInfo::exists(tempPath))
        QFile::remove(tempPath);
    removeJournals(tempPath);
    QString compactError;
    if (!CompactDatabase(databasePath, tempPath, &compactError)) {
        if (!compactError.isEmpty())
            send(report.error, compactError);
        // Returns true because the old file is still a usable index.
        return true; // the uncompacted file stays in use
    }
    if (!QFileInfo::exists(tempPath))
        return true;
    // rename() replaces the old file in one step, so no moment is without an index.
    if (::rename(nativePath(tempPath).constData(), nativePath(databasePath).constData()) != 0) {
        const QString reason = fs::errorText(errno);
        send(report.message,
            QStringLiteral("MoveFile file '%1' to '%2' failure! \n%3")
                .arg(tempPath, databasePath, reason));
        return false;
    }
    // The mark written at close holds the old file's stamp; the new file needs its own.
    noteClosedCleanly(databasePath);
    return true;
}

bool IndexDatabase::countRows(qint64 *pages, qint64 *words, QString *error)
{
    // The callback returns false after the single row to stop reading; pages and words must point
    // to storage.
    return readRows("SELECT (SELECT count(*) FROM IndexData), (SELECT count(*) FROM WordList)",
                    [&](const SqliteStatement &row) {
                        *pages = row.int64(0);
                        *words = row.int64(1);
                        return false;
                    },
                    error);
}

bool IndexDatabase::readRows(
    const char *sql, const std::function<bool(const SqliteStatement &)> &each, QString *error)
{
    // each returns false to stop early, which still counts as success. On failure the error reads
    // "closed" or SQLite's message.
    SqliteStatement read;
    QString detail = QStringLiteral("closed");
    if (m_db && read.prepare(m_db, sql, &detail)) {
        int rc;
        while ((rc = read.step()) == SQLITE_ROW) {
            if (!each(read))
                return true;
        }
        if (rc == SQLITE_DONE)
            return true;
        detail = failure();
    }
    if (error)
        *error = arg("Read record from database failure!\n%1", detail);
    return false;
}

bool IndexDatabase::readPages(const std::function<bool(const StoredPage &)> &each, QString *error)
{
    return readRows("SELECT FileID, FileName, LastModified, Title, Keywords, Description, "
                    "Text, Size, Links, Visited FROM IndexData ORDER BY FileID",
        [&](const SqliteStatement &read) {
            // Columns are read in the order of the SELECT; the Links column is split back into a
            // list.
            StoredPage page;
            page.fileId = read.int64(0);
            page.fileName = read.text(1);
            page.lastModified = read.text(2);
            page.title = read.text(3);
            page.keywords = read.text(4);
            page.description = read.text(5);
            page.text = read.text(6);
            page.size = int(read.int64(7));
            page.links = splitLinks(read.text(8));
            page.visited = int(read.int64(9));
            return each(page);
        },
        error);
}

bool IndexDatabase::readWords(const std::function<bool(const StoredWord &)> &each, QString *error)
{
    // Rows come ordered by word, then by FileID.
    return readRows("SELECT Word, FileID, Count FROM WordList ORDER BY Word, FileID",
        [&](const SqliteStatement &read) {
            return each(StoredWord { read.text(0), read.int64(1), int(read.int64(2)) });
        },
        error);
}

bool CompactDatabase(const QString &source, const QString &destination, QString *error)
{
    // The error is cleared first, so a refusal below (missing source or existing destination)
    // returns false with an empty error, which the caller checks for.
    if (error)
        error->clear();
    if (!QFileInfo(source).isFile() || QFileInfo::exists(destination))
        return false;
    QString detail;
    sqlite3 *db = openFile(source, SQLITE_OPEN_READWRITE, &detail);
    bool done = false;
    if (db) {
        SqliteStatement vacuum;
        // VACUUM INTO writes a compacted copy of the source into a new file at the bound path.
        if (vacuum.prepare(db, "VACUUM INTO ?1", &detail)) {
            vacuum.bind(1, nativePath(destination));
            done = vacuum.step() == SQLITE_DONE;
            if (!done)
                detail = lastError(db);
        }
    }
    // sqlite3_close_v2 accepts a null handle, so this also covers a failed open.
    sqlite3_close_v2(db);
    // The copy is flushed before the caller renames it over the index.
    if (done && !syncFile(destination)) {
        done = false;
        detail = QStringLiteral("Cannot write '%1' to the disk.").arg(destination);
    }
    if (!done) {
        // A partly written copy is removed so it is never taken for a finished one.
        QFile::remove(destination);
        if (error)
            *error = arg("Automatically compact access database failure!\n%1", detail);
    }
    return done;
}

bool CreateTemplateDatabase(const QString &path, const QByteArray &schemaSql, QString *error)
{
    // The template starts from no file: the old file, its journals and its mark are removed first.
    QFile::remove(path);
    removeJournals(path);
    QString detail;
    sqlite3 *db = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &detail);
    // schemaSql may hold several statements; they run in one transaction, so the file gets all of
    // the schema or none of it.
    bool done = db && execute(db, "BEGIN", &detail) && execute(db, schemaSql.constData(), &detail)
        && execute(db, "COMMIT", &detail);
    sqlite3_close_v2(db);
    if (!done) {
        // A failed template is deleted along with its journals rather than left half made.
        QFile::remove(path);
        removeJournals(path);
        if (error)
            *error = QStringLiteral("Create database \"%1\" failure!\n%2").arg(path, detail);
    }
    return done;
}

bool ReplaceWithTemplate(const QString &templatePath, const QString &databasePath, QString *error)
{
    // A journal of the old file would be rolled into the copy on its first open.
    removeJournals(databasePath);
    QString detail;
    if (fs::copyFile(templatePath, databasePath, true, &detail))
        return true;
    if (error)
        *error = QStringLiteral("Copy file '%1' to '%2' failure! \n%3")
                     .arg(templatePath, databasePath, detail);
    return false;
}

} // namespace vexora
