#pragma once

#include "publish/TransferList.h"
#include "publish/UploadRecord.h"
#include "publish/UploadSettings.h"
#include "publish/UploadThread.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vexora {
class Translator;
}

namespace vexora::publish {

// Where the transfer manager reports: output lines, and the questions it asks
// before it stops running jobs (true only for Yes).
struct TransferReport
{
    std::function<void(const QString &)> output;
    std::function<bool(const QString &)> ask;
};

// Publishes files: one upload job per file, at most the configured number of
// them at a time (the others wait in the list), the transfer list that shows
// them, and the commands of that list. Runs on the main thread; the jobs run on
// threads of their own and report back through queued signals, so the main
// thread never waits for a transfer.
class TransferManager : public QObject
{
    Q_OBJECT
public:
    TransferManager(const Translator &translator, TransferReport report, QObject *parent = nullptr);
    // Cancels every job and waits for them.
    ~TransferManager() override;

    TransferList &list() { return m_list; }

    // Adds one job per name for the file folder + name; record, when given,
    // notes each file that reached the server, and leaves out files the server
    // has as they are (settings.onlyChanged).
    // False when there is nothing to send.
    bool StartUpload(const QString &folder, const QStringList &names, const UploadSettings &settings,
        std::optional<UploadRecord> record = std::nullopt);

    bool isBusy() const { return !m_running.empty() || !m_waiting.empty(); }
    int runningCount() const { return int(m_running.size()); }

    // The commands of the list, on rows of the list.
    void Start(const QList<int> &rows);
    void Pause(const QList<int> &rows);
    void StartAll();
    void PauseAll();
    // Rows with a running or waiting job ask first; false when the user said no.
    bool Delete(const QList<int> &rows);
    bool DeleteAll();
    void DeleteFinished();
    // Whether the job of a row is still to end.
    bool hasActiveJob(int row) const;

Q_SIGNALS:
    // Jobs were added to the list.
    void uploadStarted();
    // The last job of a burst ended: finished counts every job that ended since
    // the list of active jobs was last empty, failed those that did not send.
    void uploadFinished(int finished, int failed);

private:
    struct Job
    {
        std::unique_ptr<CUploadThread> thread;
        QString name;
        std::shared_ptr<UploadServerState> server;
        std::shared_ptr<std::optional<UploadRecord>> record;
        QByteArray target;
        int limit = 4;
    };

    void startWaiting();
    void onThreadFinished(int jobId);
    void endJob(int jobId, bool failed);
    Job *activeJob(int jobId);
    bool deleteRows(QList<int> rows, const char *question);

    const Translator &m_translator;
    TransferReport m_report;
    TransferList m_list;
    std::deque<Job> m_waiting;
    std::map<int, Job> m_running;
    int m_finished = 0;
    int m_failed = 0;
};

} // namespace vexora::publish
