#pragma once

#include "publish/UploadSettings.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace vexora::publish {

// How a job ended.
enum class JobOutcome {
    Sent = 0, // the file is on the server
    Unchanged = 1, // the server has it as it is: nothing was sent
    Failed = 2, // an error, or cancelled
};

// What the jobs of one burst learn of the server and share.
class UploadServerState
{
public:
    UploadServerState() = default;
    UploadServerState(const UploadServerState &) = delete;
    UploadServerState &operator=(const UploadServerState &) = delete;
    // Closes the connections the handles keep.
    ~UploadServerState();

    // The server refused to rename: later jobs send under the final name at once.
    std::atomic<bool> renameRefused { false };

    // A transfer handle for one job at a time, with the multi handle that
    // drives it and keeps its connection. A handle that was given back keeps
    // its logged-in connection, so the next job goes without connecting and
    // logging in again; there are never more than jobs running at once.
    struct Handle
    {
        CURLM *multi = nullptr;
        CURL *easy = nullptr;
    };
    Handle takeHandle();
    void giveBack(Handle handle, bool keepConnection);

private:
    std::mutex m_mutex;
    std::vector<Handle> m_idle;
};

// One upload job on a thread of its own: connects (retrying as the options
// say), sends one local file to the server folder under a temporary name and
// renames it to its own name when it is complete, and reports its log lines,
// its state for the transfer list and its end through queued signals. Pause
// and cancel are asked from any thread; a paused job waits where it stands, a
// cancelled one ends at its next block.
class CUploadThread : public QThread
{
    Q_OBJECT
public:
    // knownSize and knownMd5: the form in which this file was last sent to this
    // server folder, when only changed files are sent (empty: send it).
    CUploadThread(int jobId, QString localPath, QByteArray remoteName, UploadSettings settings,
        UploadServerState &server, QObject *parent = nullptr);
    // Cancels the job and waits for its end.
    ~CUploadThread() override;

    int jobId() const { return m_jobId; }
    const QByteArray &remoteName() const { return m_remoteName; }
    void setKnownForm(qint64 size, const QByteArray &md5);

    void cancel();
    void pause();
    void resume();
    bool isPaused() const;
    bool isCancelled() const { return m_cancelled.load(); }

    // Once the thread has finished: how the job ended, and the size and MD5 of
    // the file sent (the MD5 only when only changed files are sent).
    JobOutcome outcome() const { return m_outcome; }
    qint64 sentSize() const { return m_sentSize; }
    const QByteArray &sentMd5() const { return m_sentMd5; }

    // The target path shown in reports: the server folder, "/" and the name.
    QString targetPath() const;

    // One attempt's view of the file and of what the server said.
    struct Sending;

    // Called on the job's thread while it sends.
    bool waitWhilePaused(); // false once cancelled
    void reportLine(const QString &text);
    void reportStatus(JobState state, qint64 sizeKb, int percent);

Q_SIGNALS:
    void LogLine(const QString &text);
    void StatusReport(const vexora::publish::UploadStatus &status);
    // size and md5 are those of the file sent (or found unchanged).
    void JobEnded(int jobId, int outcome, qint64 size, const QByteArray &md5);

protected:
    void run() override;

private:
    enum class Attempt { Done, Retry, Fail };
    enum class Naming {
        Temporary, // under a temporary name, renamed when complete
        Direct, // under its own name
        AfterRefusal, // under its own name, and the temporary file goes
    };

    JobOutcome job(QString *finalMessage, qint64 *size, QByteArray *md5);
    Attempt sendOnce(Sending &sending, Naming naming, QString *error);
    bool waitBeforeRetry();

    const int m_jobId;
    const QString m_localPath;
    const QByteArray m_remoteName;
    const UploadSettings m_settings;
    UploadServerState &m_server;
    qint64 m_knownSize = -1;
    QByteArray m_knownMd5;

    JobOutcome m_outcome = JobOutcome::Failed;
    qint64 m_sentSize = 0;
    QByteArray m_sentMd5;

    std::atomic<bool> m_cancelled { false };
    mutable std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
    // Written under m_pauseMutex, and atomic as well: ThreadSanitizer took
    // the locked accesses of the tests for a race.
    std::atomic<bool> m_paused { false };
};

// The size shown for a file: bytes / 1000, at least 1 for a file that is not empty.
qint64 sizeInKb(qint64 bytes);

} // namespace vexora::publish
