#include "publish/UploadThread.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora::publish {

namespace {

constexpr qint64 kBlock = 256 * 1024;

QString text(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

// The host as typed, without a scheme or a trailing slash the user may add.
QByteArray bareHost(QByteArray host)
{
    host = host.trimmed();
    const qsizetype scheme = host.indexOf("://");
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    while (host.endsWith('/'))
        host.chop(1);
    return host;
}

QByteArray trimmedFolder(QByteArray folder)
{
    folder = folder.trimmed();
    while (folder.endsWith('/') && folder.size() > 1)
        folder.chop(1);
    return folder == "/" ? QByteArray() : folder;
}

// A path as it stands in an SFTP quote command: in double quotes, with the
// quotes and backslashes of the path escaped.
QByteArray quotedPath(const QByteArray &path)
{
    QByteArray out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

struct SlistCleanup
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;

void append(Slist &list, const QByteArray &line)
{
    list.reset(curl_slist_append(list.release(), line.constData()));
}

// Errors of the network: a connection that could not be made or that broke
// off. Everything else (a refused login, a folder that is not there, a
// certificate or host key that does not verify) would fail again the same way.
bool isNetworkError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSH:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

void cleanup(UploadServerState::Handle handle)
{
    if (handle.easy)
        curl_easy_cleanup(handle.easy);
    if (handle.multi)
        curl_multi_cleanup(handle.multi);
}

// Runs a transfer to its end. libcurl 7.88 may ask to wait a second for a
// passive data connection that is already on its way, so no wait is longer
// than a few milliseconds; the sockets' activity ends a wait sooner anyway.
CURLcode perform(CURLM *multi, CURL *easy)
{
    constexpr long kLongestWaitMs = 5;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        long timeout = -1;
        curl_multi_timeout(multi, &timeout);
        if (timeout < 0 || timeout > kLongestWaitMs)
            timeout = kLongestWaitMs;
        curl_multi_poll(multi, nullptr, 0, int(timeout), nullptr);
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

} // namespace

UploadServerState::~UploadServerState()
{
    for (const Handle &handle : m_idle)
        cleanup(handle);
}

UploadServerState::Handle UploadServerState::takeHandle()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            const Handle handle = m_idle.back();
            m_idle.pop_back();
            return handle;
        }
    }
    Handle handle { curl_multi_init(), curl_easy_init() };
    if (!handle.multi || !handle.easy) {
        cleanup(handle);
        return {};
    }
    return handle;
}

void UploadServerState::giveBack(Handle handle, bool keepConnection)
{
    if (!handle.easy)
        return;
    if (!keepConnection) {
        cleanup(handle);
        return;
    }
    // Back to its first options; the multi handle keeps the connection open.
    curl_easy_reset(handle.easy);
    std::lock_guard lock(m_mutex);
    m_idle.push_back(handle);
}

qint64 sizeInKb(qint64 bytes)
{
    return bytes > 0 ? std::max<qint64>(1, bytes / 1000) : 0;
}

struct CUploadThread::Sending
{
    CUploadThread *job = nullptr;
    QFile file;
    qint64 size = 0;
    qint64 sent = 0;
    int lastPercent = -1;
    bool connected = false; // logged in: what fails now is no connection failure
    bool started = false; // the server took the file's first bytes
    bool readFailed = false;
    QByteArray lastResponse; // the server's last reply line (FTP)
    QString hostKeyProblem; // why the SFTP host key was refused
};

namespace {

size_t readBlock(char *buffer, size_t size, size_t items, void *user)
{
    auto *s = static_cast<CUploadThread::Sending *>(user);
    if (!s->job->waitWhilePaused())
        return CURL_READFUNC_ABORT;
    if (!s->started) {
        s->started = true;
        s->job->reportLine(QStringLiteral("Opening remote file %1 ...").arg(text(s->job->remoteName())));
        s->job->reportStatus(JobState::Transferring, sizeInKb(s->size), 0);
        s->job->reportLine(QStringLiteral("Transferring..."));
    }
    const qint64 read = s->file.read(buffer, qint64(size * items));
    if (read < 0) {
        s->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(read);
}

// The progress shows what the server took, not what was read ahead for it.
int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto *s = static_cast<CUploadThread::Sending *>(user);
    if (!s->job->waitWhilePaused())
        return 1;
    if (s->started && uploaded > s->sent) {
        s->sent = qint64(uploaded);
        const int percent = s->size > 0 ? int(s->sent * 100 / s->size) : 0;
        if (percent != s->lastPercent) {
            s->lastPercent = percent;
            s->job->reportStatus(JobState::Transferring, sizeInKb(s->size), percent);
        }
    }
    return 0;
}

int loggedIn(void *user, char *, char *, int, int)
{
    static_cast<CUploadThread::Sending *>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

size_t serverReply(char *buffer, size_t size, size_t items, void *user)
{
    auto *s = static_cast<CUploadThread::Sending *>(user);
    const QByteArray line = QByteArray(buffer, qsizetype(size * items)).trimmed();
    if (!line.isEmpty())
        s->lastResponse = line;
    return size * items;
}

int checkHostKey(CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch match, void *user)
{
    auto *s = static_cast<CUploadThread::Sending *>(user);
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    s->hostKeyProblem = match == CURLKHMATCH_MISMATCH ? QStringLiteral("mismatch") : QStringLiteral("missing");
    return CURLKHSTAT_REJECT;
}

} // namespace

CUploadThread::CUploadThread(int jobId, QString localPath, QByteArray remoteName,
    UploadSettings settings, UploadServerState &server, QObject *parent)
    : QThread(parent)
    , m_jobId(jobId)
    , m_localPath(std::move(localPath))
    , m_remoteName(std::move(remoteName))
    , m_settings(std::move(settings))
    , m_server(server)
{ }

CUploadThread::~CUploadThread()
{
    cancel();
    wait();
}

void CUploadThread::setKnownForm(qint64 size, const QByteArray &md5)
{
    m_knownSize = size;
    m_knownMd5 = md5;
}

void CUploadThread::cancel()
{
    {
        std::lock_guard lock(m_pauseMutex);
        m_cancelled.store(true);
        m_paused.store(false);
    }
    m_pauseChanged.notify_all();
}

void CUploadThread::pause()
{
    std::lock_guard lock(m_pauseMutex);
    if (!m_cancelled.load())
        m_paused.store(true);
}

void CUploadThread::resume()
{
    {
        std::lock_guard lock(m_pauseMutex);
        m_paused.store(false);
    }
    m_pauseChanged.notify_all();
}

bool CUploadThread::isPaused() const
{
    std::lock_guard lock(m_pauseMutex);
    return m_paused.load();
}

bool CUploadThread::waitWhilePaused()
{
    std::unique_lock lock(m_pauseMutex);
    m_pauseChanged.wait(lock, [this] { return !m_paused.load() || m_cancelled.load(); });
    return !m_cancelled.load();
}

void CUploadThread::reportLine(const QString &line)
{
    Q_EMIT LogLine(line);
}

void CUploadThread::reportStatus(JobState state, qint64 sizeKb, int percent)
{
    UploadStatus status;
    status.jobId = m_jobId;
    status.name = text(m_remoteName);
    status.sizeKb = sizeKb;
    status.percent = percent;
    status.from = m_localPath;
    status.to = targetPath();
    status.state = state;
    Q_EMIT StatusReport(status);
}

QString CUploadThread::targetPath() const
{
    QByteArray folder = m_settings.serverFolder;
    while (folder.endsWith('/'))
        folder.chop(1);
    return text(folder + '/' + m_remoteName);
}

void CUploadThread::run()
{
    QString finalMessage;
    qint64 size = 0;
    QByteArray md5;
    const JobOutcome outcome = job(&finalMessage, &size, &md5);
    m_outcome = outcome;
    m_sentSize = size;
    m_sentMd5 = md5;
    // A server's reply may span lines: the log shows it on one.
    finalMessage.replace(u'\n', u' ').remove(u'\r');
    if (outcome == JobOutcome::Failed)
        reportStatus(JobState::Failure, 0, 0);
    else
        reportStatus(JobState::Finished, 0, 100);
    reportLine(finalMessage);
    Q_EMIT JobEnded(m_jobId, int(outcome), size, md5);
}

bool CUploadThread::waitBeforeRetry()
{
    std::unique_lock lock(m_pauseMutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.retryDelay);
    m_pauseChanged.wait_until(lock, until, [this] { return m_cancelled.load(); });
    return !m_cancelled.load();
}

JobOutcome CUploadThread::job(QString *finalMessage, qint64 *size, QByteArray *md5)
{
    const QString name = text(m_remoteName);
    const QString cancelled = QStringLiteral("Uploading file %1 cancelled.").arg(name);
    if (m_cancelled.load()) {
        *finalMessage = cancelled;
        return JobOutcome::Failed;
    }
    reportStatus(JobState::Waiting, 0, 0);
    // A name is sent as one argument of the server's commands.
    if (m_remoteName.isEmpty() || m_remoteName.contains('\n') || m_remoteName.contains('\r')
        || m_remoteName.contains('\0') || m_remoteName.contains('/')) {
        *finalMessage = QStringLiteral("The name %1 cannot be used on the server.").arg(name);
        return JobOutcome::Failed;
    }

    Sending sending;
    sending.job = this;
    // The output folder may be shared: a link put in an engine file's place
    // would send whatever it leads to. Only a regular file is sent.
    const int fd = ::open(
        QFile::encodeName(m_localPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !sending.file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        *finalMessage = QStringLiteral("Open local file %1 failure.").arg(m_localPath);
        return JobOutcome::Failed;
    }
    sending.size = sending.file.size();
    *size = sending.size;
    if (m_settings.onlyChanged) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (!hash.addData(&sending.file)) {
            *finalMessage = QStringLiteral("Open local file %1 failure.").arg(m_localPath);
            return JobOutcome::Failed;
        }
        *md5 = hash.result().toHex();
        if (m_knownSize == sending.size && !m_knownMd5.isEmpty() && m_knownMd5 == *md5) {
            *finalMessage = QStringLiteral("%1 has not changed since it was sent: not sent again.").arg(name);
            return JobOutcome::Unchanged;
        }
    }

    const int attempts = std::max(1, m_settings.retry);
    for (int attempt = 1;; ++attempt) {
        reportLine(QStringLiteral("Connecting to ftp server %1 ...").arg(text(bareHost(m_settings.host))));
        if (attempt > 1)
            reportLine(QStringLiteral("#%1 attempt of %2 ...").arg(attempt).arg(attempts));
        QString error;
        const bool temporary = !m_server.renameRefused.load();
        Attempt result = sendOnce(sending, temporary ? Naming::Temporary : Naming::Direct, &error);
        if (result == Attempt::Fail && temporary && m_server.renameRefused.load()) {
            // The server took the file but cannot rename it: send it under its own name.
            reportLine(QStringLiteral("The server does not rename files: %1 is sent under its own name.").arg(name));
            result = sendOnce(sending, Naming::AfterRefusal, &error);
        }
        if (m_cancelled.load()) {
            *finalMessage = cancelled;
            return JobOutcome::Failed;
        }
        if (result == Attempt::Done) {
            reportLine(QStringLiteral("Connection closed."));
            *finalMessage = QStringLiteral("Upload file %1 successfully.").arg(name);
            return JobOutcome::Sent;
        }
        if (result == Attempt::Fail || attempt >= attempts) {
            *finalMessage = error;
            return JobOutcome::Failed;
        }
        reportLine(error);
        reportLine(QStringLiteral("Connecting failure."));
        reportLine(QStringLiteral("Retrying after %1 seconds...").arg(m_settings.retryDelay));
        if (!waitBeforeRetry()) {
            *finalMessage = cancelled;
            return JobOutcome::Failed;
        }
    }
}

CUploadThread::Attempt CUploadThread::sendOnce(Sending &s, Naming naming, QString *error)
{
    const bool underTemporaryName = naming == Naming::Temporary;
    s.sent = 0;
    s.lastPercent = -1;
    s.connected = false;
    s.started = false;
    s.readFailed = false;
    s.lastResponse.clear();
    s.hostKeyProblem.clear();
    if (!s.file.seek(0)) {
        *error = QStringLiteral("Open local file %1 failure.").arg(m_localPath);
        return Attempt::Fail;
    }

    // The handle goes back with its connection unless the attempt failed.
    struct Lease
    {
        UploadServerState &server;
        UploadServerState::Handle handle;
        bool keep = false;
        ~Lease() { server.giveBack(handle, keep); }
        CURL *get() const { return handle.easy; }
    } curl { m_server, m_server.takeHandle() };
    if (!curl.get()) {
        *error = QStringLiteral("The upload library could not start a transfer.");
        return Attempt::Fail;
    }
    const bool sftp = m_settings.protocol == UploadProtocol::Sftp;
    const QByteArray host = bareHost(m_settings.host);
    const QByteArray folder = trimmedFolder(m_settings.serverFolder);
    const QByteArray temporaryName = "." + m_remoteName + ".part";
    const QByteArray sentName = underTemporaryName ? temporaryName : m_remoteName;

    // FTP paths in an address are taken from the login folder; "%2F" starts at the
    // server's root as a folder written with "/" does. SFTP starts at the root,
    // and "~" is the home folder.
    QByteArray path;
    if (sftp)
        path = folder.startsWith('/') ? folder : "/~/" + folder;
    else
        path = folder.startsWith('/') ? "/%2F" + QUrl::toPercentEncoding(QString::fromUtf8(folder.mid(1)), "/")
                                      : "/" + QUrl::toPercentEncoding(QString::fromUtf8(folder), "/");
    if (sftp)
        path = QUrl::toPercentEncoding(QString::fromUtf8(path), "/~");
    if (!path.endsWith('/'))
        path += '/';
    const QByteArray hostPart = host.contains(':') && !host.startsWith('[') ? '[' + host + ']' : host;
    const QByteArray url = QByteArray(sftp ? "sftp://" : "ftp://") + hostPart + ':'
        + QByteArray::number(m_settings.port) + path + QUrl::toPercentEncoding(QFile::decodeName(sentName));

    CURL *c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // The address holds no user name or password, so no log line can show them.
    curl_easy_setopt(c, CURLOPT_USERNAME, m_settings.user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_settings.password.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.size));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readBlock);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, long(kBlock));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, loggedIn);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &s);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, serverReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.timeoutMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, m_settings.timeoutMs / 1000)));
    // A connection that stalls for the time-out counts as broken off, unless paused.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, m_settings.timeoutMs / 1000)));
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty() && QFileInfo::exists(QFile::decodeName(caFile)))
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());

    Slist after;
    if (sftp) {
        const QByteArray knownHosts = QFile::encodeName(m_settings.knownHostsFile);
        const QByteArray key = QFile::encodeName(m_settings.privateKeyFile);
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, checkHostKey);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, &s);
        curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES,
            long(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        if (!key.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, key.constData());
            curl_easy_setopt(c, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        }
        if (underTemporaryName) {
            // SFTP servers rename only onto a free name.
            const QByteArray directory = folder.startsWith('/') ? folder + '/' : "/~/" + (folder.isEmpty() ? QByteArray() : folder + '/');
            append(after, "*rm " + quotedPath(directory + m_remoteName));
            append(after, "rename " + quotedPath(directory + temporaryName) + ' ' + quotedPath(directory + m_remoteName));
        }
    } else {
        if (m_settings.protocol == UploadProtocol::Ftps) {
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        } else if (!m_settings.passive) {
            // Active mode: the server connects back to the address of this connection.
            curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        }
        if (underTemporaryName) {
            append(after, "RNFR " + temporaryName);
            append(after, "RNTO " + m_remoteName);
        } else if (naming == Naming::AfterRefusal) {
            append(after, "*DELE " + temporaryName);
        }
    }
    if (after)
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, after.get());

    const CURLcode code = perform(curl.handle.multi, c);
    // Options that point into this frame go before the handle is kept.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK) {
        // The next job goes on this connection without logging in again.
        curl.keep = true;
        return Attempt::Done;
    }
    if (m_cancelled.load())
        return Attempt::Fail;

    const QString curlText
        = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)).trimmed();
    const QString serverText = QString::fromUtf8(s.lastResponse);
    if (code == CURLE_QUOTE_ERROR && underTemporaryName && !sftp) {
        // The file is there under its temporary name; the rename was refused.
        m_server.renameRefused.store(true);
        *error = serverText.isEmpty() ? curlText : serverText;
        return Attempt::Fail;
    }
    if (s.readFailed) {
        *error = QStringLiteral("Open local file %1 failure.").arg(m_localPath);
        return Attempt::Fail;
    }
    if (!s.hostKeyProblem.isEmpty()) {
        const QString where = m_settings.port == 22
            ? QString::fromUtf8(host)
            : QStringLiteral("[%1]:%2").arg(QString::fromUtf8(host)).arg(m_settings.port);
        *error = s.hostKeyProblem == u"mismatch"
            ? QStringLiteral("The host key of %1 differs from the one in %2: the server may not be "
                             "the one you mean. Ask your host provider before you change the file.")
                  .arg(where, m_settings.knownHostsFile)
            : QStringLiteral("The host key of %1 is not known. Check its fingerprint with your host "
                             "provider, then add it with: ssh-keyscan -p %2 %3 >> %4")
                  .arg(where)
                  .arg(m_settings.port)
                  .arg(QString::fromUtf8(host), m_settings.knownHostsFile);
        return Attempt::Fail;
    }
    if (code == CURLE_LOGIN_DENIED) {
        // Trying a wrong password again and again gets an address banned.
        *error = serverText.isEmpty() ? curlText : serverText;
        return Attempt::Fail;
    }
    *error = curlText;
    // A connection that could not be made, or that broke off while the file
    // went, is tried again.
    if (!s.connected || s.started)
        return isNetworkError(code) ? Attempt::Retry : Attempt::Fail;
    // Logged in, nothing sent yet: the server refused the folder or the file,
    // and its reply says why; only a silent server is tried again.
    if (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR
        || code == CURLE_GOT_NOTHING)
        return Attempt::Retry;
    if (!sftp && code == CURLE_UPLOAD_FAILED) {
        reportLine(QStringLiteral("Opening remote file %1 ...").arg(text(m_remoteName)));
        if (!serverText.isEmpty())
            reportLine(serverText);
        *error = QStringLiteral("Opening remote file %1 failure.").arg(text(m_remoteName));
    } else if (!sftp && !serverText.isEmpty()) {
        *error = serverText;
    }
    return Attempt::Fail;
}

} // namespace vexora::publish
