#pragma once

#include "indexing/IndexedFolder.h"
#include "indexing/PageText.h"
#include "indexing/Words.h"
#include "store/IndexDatabase.h"
#include "util/Wildcard.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace vexora {

class IndexDatabase;
class Translator;

namespace index::indexfolder {

// Actions of a row of the index files list.
enum IndexRowAction { AddRow = 0, RowIndexing = 1, RowIndexed = 2, RowFailure = 3 };

// What a folder run needs of the project's options.
struct FolderIndexSettings
{
    int IndexSiteNumMode = 0;      // 0 one folder, 1 the folder list
    QByteArray folder;             // the one folder
    // The folder list: each folder with the web address that stands for it.
    std::vector<std::pair<QByteArray, QByteArray>> folders;
    QByteArrayList noIndexList;
    int IndexNoType = 0;
    int IndexNoTypeAs = 0;
    int RestrictNumOfIndexFiles = 0;
    int NumOfRestrictIndexFiles = 10;
    int IndexStrategy = 0;
    bool reIndexAll = false;
    // Symbolic links are followed only to targets inside the indexed folder
    // unless this is set; a link out is reported and skipped. This holds for
    // what is opened, whatever the listing saw.
    bool followLinksOutside = false;
    PageTextSettings pageText;
    WordSettings words;
    // Pages stored per transaction: a run that is killed keeps all but the last few.
    int pagesPerCommit = 64;
};

// A file of a folder as the walk found it: what stat() said when it was listed.
// What is read is decided again on the opened file.
struct FolderFile
{
    QByteArray path;
    int statError = 0; // errno of stat(), for a broken link
    bool regular = false;
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch
    QByteArray outsideTarget; // a link out of the indexed folder: where it leads
};

// Turns a file below an indexed folder into the address it is stored under: in
// one-folder mode the path without the folder, in list mode the folder replaced
// by its web address; backslashes become slashes.
QByteArray FolderUrl(const QByteArray &fullPath, const QByteArray &folder, bool singleFolder,
                     const QByteArray &url);

// The folder indexer: walks the folders on a thread of its own, files before
// sub-folders, and looks every file of a listed type up in the index, storing
// new and changed ones. It talks to the rest of the program only through its
// signals. Message waits for the user: connect it with
// Qt::BlockingQueuedConnection and end its slot with HandOffReturned(thread).
class CIndexFolderThread : public QThread
{
    Q_OBJECT
public:
    CIndexFolderThread(FolderIndexSettings settings, IndexDatabase &database,
                       const Translator &translator, DocumentConverter *converter,
                       QObject *parent = nullptr);
    ~CIndexFolderThread() override;

    // Asked from another thread; the walk stops before its next file.
    void requestStop() { m_stopRequested.store(true); }
    // Ends the run once the index reports a storage fault.
    void stopOnStorageFault();
    bool stopRequested() const { return m_stopRequested.load(); }
    // A folder to index (the project's, or one of its list) was missing or
    // could not be read: the run did not see all of the site.
    bool folderMissing() const { return m_folderMissing.load(); }

    // For tests that change the folder between the listing and the reading:
    // called with the path of every file and sub-folder the listing found,
    // just before it is opened (files on a parser thread). Set before start().
    void setBeforeOpen(std::function<void(const QByteArray &path)> hook)
    {
        m_beforeOpen = std::move(hook);
    }

Q_SIGNALS:
    void OutputText(const QString &text);
    void ErrorText(const QString &text);
    // A message for the user (a folder that cannot be entered).
    void Message(const QString &text);
    void IndexRowUpdate(const QString &path, int row, int action);
    void IndexingFinished(int filesCounted);

protected:
    void run() override;

private:
    enum class Walk { Go, Limit, Stop };

    // A changed or new file on its way from the walk to the database.
    struct ParseJob
    {
        quint64 sequence = 0; // the order of the walk, which is the order of storing
        std::shared_ptr<const IndexedFolder> folder; // the file is opened relative to it
        QByteArray fullPath;
        QString path;
        DocumentType type = HtmlPage;
        int row = 0;
        PageLookup lookup;
        CIndexedPageData page;
        bool parsed = false; // read and parsed; false when the reader failed
        QString error;       // a reason shown as an error line
        QStringList errorLines; // what the reader reported, logged when the page is stored
    };
    // Files between the walk and the database at most: queued, being read
    // and parsed (documents are converted side by side), or waiting for the
    // ones before them to be stored. Enough that the parsers go on for a
    // while when one large document holds the storing up; the parsed pages
    // that wait are bounded by their size too.
    static constexpr size_t kMostJobsInPipe = 256;
    static constexpr qint64 kMostParsedBytes = 64 * 1024 * 1024;
    // What a parsed page holds in memory, about.
    static qint64 parsedBytes(const ParseJob &job);

    void walk();
    // A parser thread: reads, parses and counts the words of queued files.
    void parsePages();
    void parsePage(ParseJob &job, WordCounter &words);
    // Stores what the parsers finished, in the order of the walk; with all,
    // waits for everything.
    void storeParsedPages(bool all);
    // Waits until the pipe has room for one more file, storing meanwhile.
    void waitForRoom();

    Walk IndexFolderTree(QByteArray path);
    Walk IndexFilesInFolder(const QByteArray &path, const std::vector<FolderFile> &files);
    void indexFile(const FolderFile &file, DocumentType type);
    void startFolder(const QByteArray &folder);
    void reportLinkOut(const QByteArray &path, const QByteArray &target);
    bool IsOnNoIndexList(const QByteArray &path) const;
    bool atFolderLimit() const;
    void commitIfDue(bool force);

    FolderIndexSettings m_settings;
    IndexDatabase &m_database;
    const Translator &m_translator;
    PageText m_pageText;
    DocumentReader m_reader;
    WildcardList m_noIndex;
    const QString m_indexingLine; // the line logged before every file
    QByteArray m_folder; // the current folder of the list, with a trailing "/"
    QByteArray m_url;    // its web address (list mode)
    std::shared_ptr<const IndexedFolder> m_indexed; // null when the folder cannot be opened
    std::function<void(const QByteArray &)> m_beforeOpen;
    int m_filesCounted = 0;
    int m_folderFilesCounted = 0;
    int m_uncommitted = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_folderMissing{false};
    std::mutex m_pipeMutex;
    std::condition_variable m_pipeChanged;
    std::deque<ParseJob> m_jobs;          // waiting for a parser
    std::map<quint64, ParseJob> m_parsed; // waiting to be stored, by sequence
    quint64 m_nextSequence = 0;           // the next file the walk queues
    quint64 m_nextToStore = 0;            // the next file to be stored
    size_t m_inPipe = 0;
    qint64 m_parsedBytes = 0;             // the size of the pages in m_parsed
    bool m_noMoreJobs = false;
    int m_parsersRunning = 0;
    // Folders met in this run, by device and inode, so that a directory link
    // that leads back up is not followed round and round.
    std::set<std::pair<quint64, quint64>> m_foldersSeen;
};

} // namespace index::indexfolder

using index::indexfolder::CIndexFolderThread;
using index::indexfolder::FolderIndexSettings;

} // namespace vexora
