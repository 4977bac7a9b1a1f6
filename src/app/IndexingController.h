#pragma once

#include "app/BuildController.h"
#include "app/IndexingService.h"
#include "store/IndexDatabase.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexora {

class DocumentConverter;
class VexoraApp;

namespace index::indexfolder {
class CIndexFolderThread;
}
namespace index::spider {
class CWebsiteCrawl;
}

// The index files list without its widget: one row per file of the run.
class IndexFilesModel : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QString page;
        int state = 0; // 1 indexing, 2 indexed, 3 failure
    };

    // Without a window the rows are not kept: only the signals tell of them.
    void setKeepRows(bool keep) { m_keepRows = keep; }
    bool keepsRows() const { return m_keepRows; }
    // Without rows, the files of a run may still be counted (a progress line).
    void setCountRows(bool count) { m_countRows = count; }
    bool countsRows() const { return m_keepRows || m_countRows; }
    // Files of the run done so far, indexed or failed.
    int done() const { return m_done; }
    void clear();
    // action 0 adds a row, 1 to 3 set the state of the row with this number.
    void update(const QString &page, int row, int action);
    const std::vector<Row> &rows() const { return m_rows; }

Q_SIGNALS:
    void cleared();
    // A row was inserted at this index (rowChanged follows for it).
    void rowInserted(int index);
    void rowChanged(int index);
    // A file of the run was done, while rows are counted but not kept.
    void counted();

private:
    std::vector<Row> m_rows;
    bool m_keepRows = true;
    bool m_countRows = false;
    int m_done = 0;
};

// Runs one indexing of the open project at a time: prepares its index database,
// runs the folder indexer on its own thread, and at the end cleans the database
// up and moves on to the build or to the next project of an unattended run.
class IndexingController : public QObject, public IndexingService
{
    Q_OBJECT
public:
    explicit IndexingController(VexoraApp &app, QObject *parent = nullptr);
    ~IndexingController() override;

    bool StartIndexing(bool reIndexAll) override;
    void StopIndexing() override;
    bool isIndexing() const override { return m_indexingIdle == 0; }
    bool isBuilding() const override { return m_build.isBuilding(); }
    bool isBusy() const override { return isIndexing() || m_build.isBuilding() || m_build.isUploading(); }

    // The converters of PDF and office documents, in place of Debian's programs
    // (tests).
    void setDocumentConverter(DocumentConverter *converter) { m_converter = converter; }

    int IndexKind() const { return m_indexKind; }
    bool ReIndexAll() const { return m_reIndexAll; }
    QString databasePath() const;
    IndexFilesModel &indexFiles() { return m_indexFiles; }
    // The build of the search engine, started by the command or after a run.
    BuildController &build() { return m_build; }
    // Off: a run ends with the index, whatever the project says about
    // building after it (the command line's index command).
    void setBuildAfterIndexing(bool build) { m_buildAfterIndexing = build; }

Q_SIGNALS:
    // After the end of a run was handled (database cleaned up, finish line logged).
    void indexingFinished(int filesIndexed);

private:
    void onIndexingFinished(int filesIndexed);
    // The plain words for a storage fault of the index.
    QString faultText(IndexFault fault) const;
    // The last of a run, on the window's thread, once the index is closed.
    void endRun(int filesIndexed, bool failed, bool stopped);
    // Replaces the database with an empty one made from the template.
    bool resetDatabase(const char *failureFormat);
    bool openDatabase();
    void startFolderThread();
    void startCrawl();
    DocumentConverter *converter();

    // What the indexer reports while it works: log lines, error lines and row
    // changes. They wait here, in order, until the main thread shows them: every
    // 50 ms, before a message box, and at the end of the run. The indexer waits
    // only when it is far ahead, so a site of small pages is not slowed down by
    // a round trip to the main thread for every line. The main thread shows
    // them a slice of a few milliseconds at a time, so that the window keeps
    // redrawing and answering however far behind it is.
    struct Progress
    {
        enum Kind { Line, Error, Row } kind;
        QString text;
        int row = 0;
        int action = 0;
    };
    void queueProgress(Progress item); // on the indexer's thread
    void showProgress();               // on the main thread: one slice
    void flushProgress();              // on the main thread: everything queued
    void showQueued(bool all);

    VexoraApp &m_app;
    DocumentConverter *m_converter = nullptr;
    // Debian's converters, made for each run with the project's settings.
    std::unique_ptr<DocumentConverter> m_programConverters;
    IndexDatabase m_database;
    IndexFilesModel m_indexFiles;
    BuildController m_build;
    std::unique_ptr<index::indexfolder::CIndexFolderThread> m_folderThread;
    std::unique_ptr<index::spider::CWebsiteCrawl> m_crawl;
    std::mutex m_progressMutex;
    std::condition_variable m_progressShown;
    std::vector<Progress> m_progress;
    bool m_showAsked = false; // a showProgress is queued; guarded by m_progressMutex
    std::deque<Progress> m_showing; // taken from m_progress, not shown yet; main thread only
    size_t m_unshown = 0; // m_showing's size as the indexer counts it; guarded by m_progressMutex
    bool m_sliceQueued = false; // the next slice is queued; main thread only
    QTimer m_progressTimer;
    int m_indexKind = 1;
    int m_indexingIdle = 1;
    bool m_reIndexAll = false;
    bool m_buildAfterIndexing = true;
    IndexFault m_fault = IndexFault::None; // of the run that ended last
    bool m_stopped = false; // the user stopped this run
    // The end of a run (unvisited pages removed, word index, compaction) runs
    // on this thread, the index's only user meanwhile.
    std::thread m_closingThread;
    bool m_closing = false;
};

// A project source is a local folder when it is an absolute path, a home path
// ("~/..."), or a drive or network path as written on Windows.
bool isLocalPath(const QByteArray &source);

} // namespace vexora
