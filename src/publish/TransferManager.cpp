/*
 * Runs upload jobs on threads of their own: StartUpload makes one CUploadThread per file, adds its
 * row and queues it in m_waiting, and startWaiting moves jobs into m_running and starts them while
 * the limit allows. Each thread's finished signal comes back queued to onThreadFinished, which
 * records what was sent in the shared record, frees the thread and calls endJob, which starts the
 * next waiting job and, once nothing runs or waits, reports the burst's totals. The list commands
 * map rows to job ids and act on the job activeJob finds.
 */
#include "publish/TransferManager.h"

#include "platform/Translator.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace vexora::publish {

namespace {

// Identifies every job of the program's run; never given out twice.
int g_nextJobId = 0;

QList<int> allRows(int count)
{
    QList<int> rows;
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

} // namespace

TransferManager::TransferManager(const Translator &translator, TransferReport report, QObject *parent)
    : QObject(parent)
    , m_translator(translator)
    , m_report(std::move(report))
    , m_list(translator)
{ }

TransferManager::~TransferManager()
{
    m_waiting.clear();
    for (auto &[id, job] : m_running) {
        // Disconnecting first keeps the signals of the cancelled jobs from reaching this object
        // while it is destroyed.
        job.thread->disconnect(this);
        job.thread->cancel();
    }
    m_running.clear(); // each thread waits for its end
}

bool TransferManager::StartUpload(const QString &folder, const QStringList &names,
    const UploadSettings &settings, std::optional<UploadRecord> record)
{
    if (names.isEmpty())
        return false;
    if (m_report.output)
        m_report.output(m_translator.Translate("Uploading") + QStringLiteral("..."));
    const QString base = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    QByteArray serverFolder = settings.serverFolder;
    while (serverFolder.endsWith('/'))
        serverFolder.chop(1);
    // One server state for all jobs of this call, so they share idle connection handles and what
    // the server refused; the record is shared likewise, and its use count tells onThreadFinished
    // which job ends last.
    auto server = std::make_shared<UploadServerState>();
    auto sharedRecord = std::make_shared<std::optional<UploadRecord>>(std::move(record));
    const QByteArray target = UploadRecord::targetKey(settings);
    for (const QString &name : names) {
        const int jobId = g_nextJobId++;
        const QString local = base + name;
        m_list.addRow(jobId, name, local, QFile::decodeName(serverFolder) + u'/' + name);
        Job job;
        job.thread = std::make_unique<CUploadThread>(jobId, local, QFile::encodeName(name), settings, *server);
        job.name = name;
        job.server = server;
        job.record = sharedRecord;
        job.target = target;
        // libcurl 7.88 fails now and then to send PORT ("sa_addr inet_ntop()
        // failed") while other transfers run: active FTP goes one file at a time.
        const bool activeFtp = settings.protocol == UploadProtocol::Ftp && !settings.passive;
        job.limit = activeFtp ? 1 : std::clamp(settings.maxConnections, 1, 32);
        // Only with a record and onlyChanged does the thread get the size and MD5 last sent, to
        // compare with the local file.
        if (*sharedRecord && settings.onlyChanged) {
            if (const auto form = (*sharedRecord)->sent(target, name))
                job.thread->setKnownForm(form->size, form->md5);
        }
        CUploadThread *thread = job.thread.get();
        connect(thread, &CUploadThread::LogLine, this, [this](const QString &line) {
            if (m_report.output)
                m_report.output(line);
        });
        connect(thread, &CUploadThread::StatusReport, &m_list, &TransferList::applyStatus);
        // Queued, so the handler runs on this object's thread after run has returned;
        // onThreadFinished still waits for the thread.
        connect(thread, &QThread::finished, this, [this, jobId] { onThreadFinished(jobId); },
            Qt::QueuedConnection);
        m_waiting.push_back(std::move(job));
    }
    Q_EMIT uploadStarted();
    startWaiting();
    return true;
}

void TransferManager::startWaiting()
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // Each job carries its own limit: an active-FTP job at the front waits until no job runs,
        // and the jobs behind it wait too, since the loop stops at the first job over its limit.
        if (int(m_running.size()) >= it->limit)
            return;
        // A paused job keeps its place and is passed over until Start resumes it.
        if (it->thread->isPaused()) {
            ++it;
            continue;
        }
        const int jobId = it->thread->jobId();
        Job &job = m_running.emplace(jobId, std::move(*it)).first->second;
        it = m_waiting.erase(it);
        job.thread->start();
    }
}

void TransferManager::onThreadFinished(int jobId)
{
    const auto it = m_running.find(jobId);
    if (it == m_running.end())
        return;
    Job job = std::move(it->second);
    m_running.erase(it);
    // Makes sure run has returned before the outcome and the sent form are read.
    job.thread->wait();
    const JobOutcome outcome = job.thread->outcome();
    if (*job.record) {
        QString error;
        bool saved = true;
        // Only a sent file is remembered; an unchanged one already matches the record and a failed
        // one is not on the server.
        if (outcome == JobOutcome::Sent)
            saved = (*job.record)->remember(
                job.target, job.name, { job.thread->sentSize(), job.thread->sentMd5() }, &error);
        // The last job of its upload writes what is left.
        if (saved && job.record.use_count() == 1)
            saved = (*job.record)->save(&error);
        if (!saved && m_report.output)
            m_report.output(QStringLiteral("Write upload record failure! %1").arg(error));
    }
    job.thread.reset();
    endJob(jobId, outcome == JobOutcome::Failed);
}

void TransferManager::endJob(int, bool failed)
{
    ++m_finished;
    if (failed)
        ++m_failed;
    // The next waiting job starts before isBusy is asked, so the burst goes on while any job is
    // left.
    startWaiting();
    if (isBusy())
        return;
    const int finished = m_finished;
    const int failedJobs = m_failed;
    m_finished = 0;
    m_failed = 0;
    if (m_report.output)
        m_report.output(QStringLiteral("\r\n%1 - %2 %3\r\n")
                            .arg(m_translator.Translate("Uploading Finished"), QString::number(finished),
                                m_translator.Translate("file(s) have been uploaded")));
    Q_EMIT uploadFinished(finished, failedJobs);
}

TransferManager::Job *TransferManager::activeJob(int jobId)
{
    // Running jobs are looked up first, then the waiting queue; nullptr for a job that has ended
    // or for id -1.
    const auto running = m_running.find(jobId);
    if (running != m_running.end())
        return &running->second;
    for (Job &job : m_waiting) {
        if (job.thread->jobId() == jobId)
            return &job;
    }
    return nullptr;
}

bool TransferManager::hasActiveJob(int row) const
{
    const int jobId = m_list.jobIdAt(row);
    if (m_running.count(jobId))
        return true;
    return std::any_of(m_waiting.begin(), m_waiting.end(),
        [jobId](const Job &job) { return job.thread->jobId() == jobId; });
}

void TransferManager::Start(const QList<int> &rows)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        // Resuming clears the pause, so startWaiting no longer passes a waiting job over, and a
        // running job's thread goes on from its wait.
        if (Job *job = activeJob(m_list.jobIdAt(rows[i])))
            job->thread->resume();
    }
    startWaiting();
}

void TransferManager::Pause(const QList<int> &rows)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (Job *job = activeJob(m_list.jobIdAt(rows[i])))
            job->thread->pause();
    }
}

void TransferManager::StartAll()
{
    Start(allRows(m_list.rowCount()));
}

void TransferManager::PauseAll()
{
    Pause(allRows(m_list.rowCount()));
}

bool TransferManager::Delete(const QList<int> &rows)
{
    return deleteRows(rows, "Are you sure to delete selected items");
}

bool TransferManager::DeleteAll()
{
    return deleteRows(allRows(m_list.rowCount()), "Are you sure to delete all the items");
}

bool TransferManager::deleteRows(QList<int> rows, const char *question)
{
    std::sort(rows.begin(), rows.end());
    QList<int> jobIds;
    for (const int row : rows)
        jobIds << m_list.jobIdAt(row);
    // The question comes at most once per call, and only on reaching an active job; rows visited
    // before it are already removed, and a no returns false with the rest still listed.
    bool asked = false;
    // From the last row to the first, as the list is visited.
    for (qsizetype i = jobIds.size() - 1; i >= 0; --i) {
        const int jobId = jobIds[i];
        if (Job *job = activeJob(jobId)) {
            if (!asked) {
                asked = true;
                const QString text = QStringLiteral("%1? %2.").arg(m_translator.Translate(question),
                    m_translator.Translate("This will stop the transferring"));
                if (!m_report.ask || !m_report.ask(text))
                    return false;
            }
            const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                [jobId](const Job &j) { return j.thread->jobId() == jobId; });
            if (waiting != m_waiting.end()) {
                // It never started: it ends here, cancelled.
                const QString name = waiting->name;
                m_waiting.erase(waiting);
                m_list.removeJob(jobId);
                if (m_report.output)
                    m_report.output(QStringLiteral("Uploading file %1 cancelled.").arg(name));
                endJob(jobId, true);
                continue;
            }
            // A running job is only cancelled here; its finished signal later ends it through
            // onThreadFinished, and the reports it sends meanwhile find no row.
            job->thread->cancel();
        }
        m_list.removeJob(jobId);
    }
    return true;
}

void TransferManager::DeleteFinished()
{
    // From the bottom up, so removing a row leaves the rows still to visit where they were.
    for (int row = m_list.rowCount() - 1; row >= 0; --row) {
        if (!hasActiveJob(row))
            m_list.removeJob(m_list.jobIdAt(row));
    }
}

} // namespace vexora::publish
