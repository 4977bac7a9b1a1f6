#pragma once

#include "platform/CharsetTable.h"
#include "platform/CodePage.h"
#include "store/IndexedPageData.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace vexora {

class SqliteStatement;
class Translator;

// The index of a project: IndexData.db in the project folder, made from the
// empty template in the Script folder, which is made from Script/IndexData.sql.
inline constexpr char kIndexDatabaseFile[] = "IndexData.db";
inline constexpr char kIndexSchemaFile[] = "IndexData.sql";
// Compaction writes here first and then renames it to the database.
inline constexpr char kCompactTempFile[] = "IndexDataVXR123.db";
// Beside the database after a clean close: the file's size and time then.
inline constexpr char kClosedMarkSuffix[] = "-closed";
// PRAGMA user_version of the schema this program writes. Version 1 kept texts
// with backslashes and apostrophes escaped; version 2 keeps them as written;
// version 3 adds what a crawl needs to ask only for pages that changed (ETag,
// LastModifiedHeader, FoundLinks and the IndexInfo table), and an index of
// version 2 is brought up to it when it opens.
inline constexpr int kIndexSchemaVersion = 3;
inline constexpr int kOldestReadableIndexSchema = 2;

// Field limits: longer short texts keep at most their first 254 bytes (255
// stays whole), the body at most its first 400000, cut where a character of
// the project's set ends; words of 50 bytes or more are not stored, and counts
// are capped at 32000.
inline constexpr int kMaxShortText = 255;
inline constexpr int kMaxBodyText = 400000;
inline constexpr int kMaxWordBytes = 49;
inline constexpr int kMaxWordCount = 32000;

enum class PageState { New = 0, Unchanged = 1, Changed = 2 };

struct PageLookup
{
    PageState state = PageState::New;
    qint64 fileId = 0; // the found row; 0 for a new page
};

// A page row as the builder reads it.
struct StoredPage
{
    qint64 fileId = 0;
    QByteArray fileName;
    QByteArray lastModified; // "YYYY-MM-DD HH:MM:SS" local time; see parseStoredTime
    QByteArray title;
    QByteArray keywords;
    QByteArray description;
    QByteArray text;
    int size = 0;
    QList<QByteArray> links;
    int visited = 0;
};

// What a crawl knows of a page it stored before.
struct CrawledPage
{
    qint64 fileId = 0;
    QByteArray etag;
    QByteArray lastModifiedHeader;
    QByteArray foundLinks;
};

struct StoredWord
{
    QByteArray word;
    qint64 fileId = 0;
    int count = 0;
};

// What went wrong with the storage of an index: its disk is full, it cannot
// be written, the disk failed to read or write it, or its content is damaged.
// Any of them fails a run: what was written before stays, nothing is published.
enum class IndexFault { None, Full, ReadOnly, Io, Damaged };

// Where RemoveUnvisitedAndCompact reports: a plain output line, an error line
// (the receiver writes it as "Error: text") and a warning message box.
struct IndexDatabaseReport
{
    std::function<void(const QString &)> output;
    std::function<void(const QString &)> error;
    std::function<void(const QString &)> message;
};

// An open index database. One thread at a time uses it. Writes go straight to
// the file unless the caller brackets them with beginTransaction and
// commitTransaction, which an indexer does every few pages: a run that is
// killed keeps everything up to its last commit.
class IndexDatabase
{
public:
    IndexDatabase();
    ~IndexDatabase();
    IndexDatabase(const IndexDatabase &) = delete;
    IndexDatabase &operator=(const IndexDatabase &) = delete;

    // Opens an existing file. On failure *error holds "Connect to database "%s"
    // failure!\n%s" (missing, unreadable, not SQLite or damaged) or "Create
    // Recordset Instance failure!\n%s" (not an index of this program's schema);
    // the caller shows it and may replace the file with the template.
    // An indexing run reads the whole file through (PRAGMA quick_check) to
    // find damage that keeps its size and time; other users read it only
    // when it was not closed cleanly, and learn of damage as they read.
    enum class Check { UnlessClosedCleanly, Always };
    bool OpenIndexDatabase(const QString &path, QString *error, Check check = Check::UnlessClosedCleanly);
    // Commits an open transaction, then closes.
    void CloseIndexDatabase();
    bool isOpen() const { return m_db != nullptr; }
    // The first storage fault since the index was opened; safe from any thread.
    IndexFault fault() const { return IndexFault(m_fault.load()); }
    const QString &path() const { return m_path; }
    // The project's character set (a row of CharsetTable): texts that are too
    // long are cut where its characters end.
    void setCharacterSet(int selCodePage) { m_codePage = CodePage(selCodePage); }
    const CodePage &codePage() const { return m_codePage; }

    // Around a run that fills an empty index: the sorted word index is dropped
    // and made again from all rows at the end (also by Close, and by the next
    // open after a killed run).
    bool beginBulkLoad(QString *error);
    bool finishBulkLoad(QString *error);

    bool beginTransaction(QString *error);
    bool commitTransaction(QString *error);
    bool inTransaction() const;

    // Every page row counts as not visited in this run: only pages marked, stored
    // or updated from now on are visited. The flags are written to the Visited
    // column when the run ends (RemoveUnvisitedAndCompact or Close).
    bool ResetVisited(QString *error);
    // With reIndexAll every page is new and nothing is read. A lookup that fails
    // sets *error to "Find record from database failure! %s" and returns new.
    PageLookup FindPageRecord(
        const QByteArray &url, qint64 fileTime, bool reIndexAll, QString *error);
    bool MarkVisited(qint64 fileId, QString *error);
    // The row stored under fileName, for a crawl that asks the server only for
    // changes; none when there is none or the look-up fails (*error says so).
    std::optional<CrawledPage> findCrawledPage(const QByteArray &fileName, QString *error);
    // A value of the IndexInfo table, empty when it has none.
    QByteArray readInfo(const QByteArray &name);
    bool writeInfo(const QByteArray &name, const QByteArray &value, QString *error);
    // update false appends a row; true overwrites the row fileId found by
    // FindPageRecord, which keeps its FileID and gets its words anew. The
    // stored row's FileID goes to *storedId.
    bool StorePage(
        bool update, qint64 fileId, const CIndexedPageData &page, qint64 *storedId, QString *error);

    // The end of a run: with autoCompressDB the rows of pages not visited are
    // deleted (their words with them) and the file is compacted; without it the
    // rows stay. The database is closed in both cases.
    bool RemoveUnvisitedAndCompact(
        bool autoCompressDB, const Translator &translator, const IndexDatabaseReport &report);

    // The number of page rows and of word rows.
    bool countRows(qint64 *pages, qint64 *words, QString *error);
    // The builder's reads: pages by FileID, words by Word and then FileID. `each` returns false to
    // stop early.
    bool readPages(const std::function<bool(const StoredPage &)> &each, QString *error);
    bool readWords(const std::function<bool(const StoredWord &)> &each, QString *error);

private:
    struct Statements;
    // The text of the connection's last error, noting a storage fault.
    QString failure();
    // Runs fixed SQL, noting a storage fault when it fails.
    bool run(const char *sql, QString *detail);
    void noteFault(int code);
    // StorePage's rows, without the savepoint around them.
    bool storePageRows(
        bool update, qint64 fileId, const CIndexedPageData &page, qint64 *storedId, QString *error);
    bool reportOpenFailure(const char *format, const QString &detail, QString *error);
    // Steps through the rows of a query; `each` returns false to stop early.
    // Writes the visited flags of the run, touching only rows whose flag changes.
    bool writeVisited(QString *error);
    bool readRows(const char *sql, const std::function<bool(const SqliteStatement &)> &each,
                  QString *error);

    sqlite3 *m_db = nullptr;
    QString m_path;
    CodePage m_codePage { kWesternCharsetRow };
    std::unique_ptr<Statements> m_statements;
    std::atomic<int> m_fault { int(IndexFault::None) };
    bool m_trackingVisits = false;
    std::vector<qint64> m_visited; // FileIDs visited in this run
};

// Compacts source into destination, only when the source exists and the
// destination does not. A failure of the engine sets *error to "Automatically
// compact access database failure!\n%s"; the other refusals leave it empty.
bool CompactDatabase(const QString &source, const QString &destination, QString *error);

// Creates an empty index database at path from the schema text (the content of
// Script/IndexData.sql), replacing any file there.
bool CreateTemplateDatabase(const QString &path, const QByteArray &schemaSql, QString *error);

// Replaces a database (for instance one that cannot be opened) with a copy of
// the template, dropping journal files left by a killed run so that they are
// never applied to the new copy.
bool ReplaceWithTemplate(const QString &templatePath, const QString &databasePath, QString *error);

// The Links column: every link followed by "||".
QByteArray joinLinks(const QList<QByteArray> &links);
QList<QByteArray> splitLinks(const QByteArray &column);

// A short text and the body text as they are stored and looked up.
QByteArray cutShortText(const QByteArray &text, const CodePage &codePage);
QByteArray cutBodyText(const QByteArray &text, const CodePage &codePage);

// The schema version of the index at path; 0 when it cannot be read.
int IndexSchemaVersion(const QString &path);

} // namespace vexora
