#include "indexing/Spider.h"

#include "platform/Translator.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/socket.h>

namespace vexora {

namespace {

// Easy handles are handed from a finished crawler thread to the next one: each
// keeps its idle connections, so the pages of one site reuse them. A connection
// cache in a share cannot be used by concurrent threads, but DNS answers and TLS
// sessions can, so those are shared by all handles.
class CurlPool
{
public:
    static CurlPool &instance()
    {
        static CurlPool pool;
        return pool;
    }

    // A handle that last served the same connection policy: its live
    // connections were opened under that policy, and one opened for a crawl
    // that may reach the machine itself must never serve one that may not.
    CURL *take(const QByteArray &policyKey)
    {
        {
            const std::lock_guard lock(m_mutex);
            for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
                if (it->first != policyKey)
                    continue;
                CURL *curl = it->second;
                m_idle.erase(std::next(it).base());
                // Options go back to their defaults; live connections stay.
                curl_easy_reset(curl);
                return curl;
            }
        }
        return m_ready ? curl_easy_init() : nullptr;
    }

    void give(CURL *curl, const QByteArray &policyKey)
    {
        if (!curl)
            return;
        CURL *oldest = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_idle.emplace_back(policyKey, curl);
            if (m_idle.size() > kMaxIdle) {
                oldest = m_idle.front().second;
                m_idle.erase(m_idle.begin());
            }
        }
        if (oldest)
            curl_easy_cleanup(oldest);
    }

    CURLSH *share() const { return m_share; }

private:
    static constexpr size_t kMaxIdle = 32;

    CurlPool()
    {
        m_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        m_share = curl_share_init();
        if (!m_share)
            return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, lockData);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlockData);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    ~CurlPool()
    {
        for (const auto &[key, curl] : m_idle)
            curl_easy_cleanup(curl);
        if (m_share)
            curl_share_cleanup(m_share);
    }

    static void lockData(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<CurlPool *>(user)->m_locks[data].lock();
    }
    static void unlockData(CURL *, curl_lock_data data, void *user)
    {
        static_cast<CurlPool *>(user)->m_locks[data].unlock();
    }

    bool m_ready = false;
    CURLSH *m_share = nullptr;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
    std::mutex m_mutex;
    std::vector<std::pair<QByteArray, CURL *>> m_idle; // oldest first
};

struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist makeSlist(const QByteArrayList &items)
{
    curl_slist *list = nullptr;
    for (const QByteArray &item : items)
        list = curl_slist_append(list, item.constData());
    return Slist(list);
}

QByteArray agentString(const SpiderSettings &settings)
{
    return "Tolmarisbot/2.0 (+" + settings.crawlerInfoUrl + ")";
}

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
        || c == '-' || c == '.';
}

// The object as it goes on the request line: backslashes become slashes, as
// browsers read them in web addresses, and bytes that may not stand in a request
// line are percent-encoded.
QByteArray requestObject(const QByteArray &object)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(object.size());
    for (const char c : object) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += '/';
        } else if (byte <= 0x20 || byte >= 0x7f || QByteArrayView("\"<>^`{|}").contains(c)) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray withoutTrailingSlash(QByteArray text)
{
    if (text.endsWith('/') || text.endsWith('\\'))
        text.chop(1);
    return text;
}

// Connection and proxy options shared by page requests and file downloads.
void setSessionOptions(
    CURL *curl, const SpiderSettings &settings, curl_slist *resolve, char *errorBuffer)
{
    curl_easy_setopt(curl, CURLOPT_SHARE, CurlPool::instance().share());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const QByteArray agent = agentString(settings);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    if (settings.TimeOut > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings.TimeOut));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed one at a time by followRedirects, each checked
    // before it is asked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.constData());
    if (resolve)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    // Without a proxy option libcurl takes http_proxy, https_proxy, all_proxy and
    // no_proxy from the environment; an empty proxy turns that off.
    if (settings.UseProxyType == 1) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    } else if (settings.UseProxyType == 2) {
        curl_easy_setopt(curl, CURLOPT_PROXY, settings.ProxyServer.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(settings.ProxyPort));
    }
}

QString curlMessage(CURLcode code, const char *errorBuffer)
{
    const QByteArray text(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return QString::fromUtf8(cutUtf8(text, 255));
}

// Failures once the server took the connection: worth one more try.
bool isRetryable(CURLcode code)
{
    switch (code) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    // The rest of an answer longer than its Content-Length, read as the next
    // answer on a kept connection ("Received HTTP/0.9"): a new one is clean.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

// The value of a validator header (ETag, Last-Modified) worth keeping to send
// back: at most 255 bytes without control characters, else empty.
QByteArray KeptValidator(const QByteArray &value)
{
    if (value.size() > 255)
        return {};
    for (const char c : value) {
        if (uchar(c) < 0x20 || c == 0x7f)
            return {};
    }
    return value;
}

} // namespace

// What one request collects while libcurl runs it.
struct SpiderTransfer
{
    enum class Mode { Undecided, Text, Document, Other, Discard };

    CURL *curl = nullptr;
    std::atomic<bool> *aborted = nullptr;
    std::atomic<int> *clock = nullptr;
    QString documentPath;

    Mode mode = Mode::Undecided;
    QByteArray lastModified;
    QByteArray contentLength;
    QByteArray contentType;
    QByteArray etag;
    QByteArray retryAfter;
    bool headerSeen[5] = {};
    QByteArray content;
    std::unique_ptr<QSaveFile> file;
    qint64 received = 0;
    bool stopped = false; // the body was left unread on purpose
    bool tooLarge = false; // a document over the limit
    bool answered = false; // the server began an answer
    bool cut = false; // a text cut at its limit
    QString fileError;

    void restart()
    {
        mode = Mode::Undecided;
        newResponse();
        content.clear();
        file.reset(); // an uncommitted save file leaves nothing behind
        received = 0;
        stopped = tooLarge = answered = cut = false;
        fileError.clear();
    }
    void newResponse()
    {
        lastModified.clear();
        contentLength.clear();
        contentType.clear();
        etag.clear();
        retryAfter.clear();
        std::fill(std::begin(headerSeen), std::end(headerSeen), false);
    }

    void decideMode()
    {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            mode = Mode::Discard;
            return;
        }
        // Media types are case-insensitive.
        const QByteArray type = contentType.toLower();
        if (type.contains("word") || type.contains("pdf") || type.contains("excel")
            || type.contains("powerpoint") || type.contains("rtf") || type.contains("spreadsheetml")
            || type.contains("presentationml") || type.contains("opendocument") || type.contains("epub"))
            mode = Mode::Document;
        else if (type.contains("text") && (type.contains("plain") || type.contains("html")))
            mode = Mode::Text;
        else
            mode = Mode::Other;
    }

    // Line feeds become CR LF; a CR LF stays as it is, also across two pieces.
    void appendText(const char *data, qint64 size)
    {
        qint64 from = 0;
        while (from < size) {
            const void *found = std::memchr(data + from, '\n', size_t(size - from));
            const qint64 lineEnd = found ? static_cast<const char *>(found) - data : size;
            content.append(data + from, lineEnd - from);
            if (lineEnd == size)
                break;
            if (!content.endsWith('\r'))
                content += '\r';
            content += '\n';
            from = lineEnd + 1;
        }
        received += size;
    }

    bool openFile()
    {
        file = std::make_unique<QSaveFile>(documentPath);
        if (file->open(QIODevice::WriteOnly))
            return true;
        fileError = file->errorString();
        return false;
    }

    size_t write(const char *data, size_t size)
    {
        clock->store(0);
        if (mode == Mode::Undecided)
            decideMode();
        const qint64 bytes = qint64(size);
        switch (mode) {
        case Mode::Discard:
            // The text of an error page is not needed; a short one is read to the
            // end so that the connection can serve the next request.
            received += bytes;
            if (received <= 64 * 1024)
                return size;
            stopped = true;
            return 0;
        case Mode::Other:
            stopped = true;
            return 0;
        case Mode::Text:
            if (received + bytes > kMaxTextBytes) {
                appendText(data, kMaxTextBytes - received);
                stopped = cut = true;
                return 0;
            }
            appendText(data, bytes);
            return size;
        case Mode::Document:
            if (received + bytes >= kMaxDownloadBytes) {
                tooLarge = true;
                return 0;
            }
            if (!file && !openFile())
                return 0;
            if (file->write(data, bytes) != bytes) {
                fileError = file->errorString();
                return 0;
            }
            received += bytes;
            return size;
        case Mode::Undecided:
            break;
        }
        return 0;
    }

    void header(const char *data, size_t size)
    {
        clock->store(0);
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (line.startsWith("HTTP/")) {
            answered = true;
            newResponse(); // each redirect step brings its own headers
            return;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        static const char *const names[5]
            = { "last-modified", "content-length", "content-type", "etag", "retry-after" };
        QByteArray *fields[5] = { &lastModified, &contentLength, &contentType, &etag, &retryAfter };
        for (int i = 0; i < 5; ++i) {
            if (name == names[i] && !headerSeen[i]) {
                *fields[i] = value;
                headerSeen[i] = true;
            }
        }
    }
};

namespace {

size_t writePage(char *data, size_t size, size_t count, void *user)
{
    return static_cast<SpiderTransfer *>(user)->write(data, size * count);
}

size_t readHeader(char *data, size_t size, size_t count, void *user)
{
    static_cast<SpiderTransfer *>(user)->header(data, size * count);
    return size * count;
}

int transferProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Called at least once a second, also while nothing arrives: an abort ends
    // a blocked request here.
    return static_cast<SpiderTransfer *>(user)->aborted->load() ? 1 : 0;
}

// What a request came to, besides an HTTP status.
enum RequestFailure {
    Aborted = -1, // the thread was aborted
    Dropped = -2, // nothing to hand over and nothing to report
    Reported = -3, // an error line was written
    Retry = -4, // failed after the server took the connection
    Failed = -5, // failed before that
};

// The most redirects one fetch follows.
constexpr int kMostRedirects = 10;

// Checks every connection libcurl opens against the crawl's policy: the
// address checked is the one connected to, whatever name or notation led
// there, also after a redirect or a change of the name's DNS answer.
struct ConnectGuard
{
    const ConnectPolicy *policy = nullptr;
    QByteArray refused; // the first address refused
    AddressClass refusedClass = AddressClass::Unusable;
};

curl_socket_t openSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    auto *guard = static_cast<ConnectGuard *>(user);
    if (guard->policy && !guard->policy->allows(&address->addr)) {
        if (guard->refused.isEmpty()) {
            guard->refused = AddressText(&address->addr);
            guard->refusedClass = guard->policy->classOf(&address->addr);
        }
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What a fetch and the redirects it followed came to.
struct FollowOutcome
{
    CURLcode code = CURLE_OK;
    long status = 0;
    QByteArray finalUrl; // the address of the last answer
    int redirects = 0;
    QByteArray refusedAddress; // a connection the policy refused, and why
    AddressClass refusedClass = AddressClass::Unusable;
    QByteArray refusedTarget; // a redirect that is not followed
};

// Asks for url and then for each address it redirects to, one request at a
// time: each address must be one the policy lets the crawl ask for and, after
// a redirect, one mayFollow accepts. prepare(url, hop) sets a request's
// options on the reset handle. stopped tells a write that ended the answer
// on purpose from a failed one. Every request together must end by deadline.
FollowOutcome followRedirects(CURL *curl, QByteArray url, const ConnectPolicy *policy,
    const std::function<bool(const SiteAddress &)> &mayFollow, const QDeadlineTimer &deadline,
    const bool *stopped, const std::function<void(const QByteArray &, int)> &prepare)
{
    FollowOutcome out;
    for (int hop = 0;; ++hop) {
        out.finalUrl = url;
        const CrackedUrl cracked = crackUrl(url);
        if (policy && !policy->allowsLiteral(cracked.server)) {
            // A written address refused before anything is sent.
            out.code = CURLE_COULDNT_CONNECT;
            out.refusedAddress = cracked.server;
            const QByteArray bare = cracked.server.startsWith('[') ? cracked.server.sliced(1).chopped(1) : cracked.server;
            out.refusedClass = bare == "localhost" || bare.endsWith(".localhost") ? AddressClass::Loopback
                                                                                 : policy->classOf(bare);
            return out;
        }
        curl_easy_reset(curl);
        prepare(url, hop);
        ConnectGuard guard { policy, {}, AddressClass::Unusable };
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &guard);
        if (!deadline.isForever()) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                out.code = CURLE_OPERATION_TIMEDOUT;
                return out;
            }
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left));
        }
        out.code = curl_easy_perform(curl);
        if (!guard.refused.isEmpty() && out.code == CURLE_COULDNT_CONNECT) {
            out.refusedAddress = guard.refused;
            out.refusedClass = guard.refusedClass;
            return out;
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
        const bool answered = out.code == CURLE_OK || (out.code == CURLE_WRITE_ERROR && stopped && *stopped);
        if (!answered || !isRedirectStatus(out.status))
            return out;
        char *location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!location)
            return out; // a redirect without a target is the answer
        if (hop >= kMostRedirects) {
            out.code = CURLE_TOO_MANY_REDIRECTS;
            return out;
        }
        const std::optional<SiteAddress> target = ParseSiteAddress(location);
        if (!target || (mayFollow && !mayFollow(*target))) {
            // A target that is no address is shown as a site sent it, escaped.
            out.refusedTarget = target ? target->text() : NormaliseEscapes(cutUtf8(QByteArray(location), 255));
            return out;
        }
        url = target->text();
        ++out.redirects;
    }
}

} // namespace

CrackedUrl crackUrl(const QByteArray &url)
{
    CrackedUrl cracked;
    QByteArray rest = url;
    const qsizetype schemeEnd = url.indexOf("://");
    bool hasScheme = schemeEnd > 0;
    for (qsizetype i = 0; hasScheme && i < schemeEnd; ++i)
        hasScheme = isSchemeChar(url[i]);
    if (hasScheme) {
        cracked.scheme = url.left(schemeEnd + 3).toLower();
        rest = url.mid(schemeEnd + 3);
    } else {
        cracked.scheme = "http://";
    }
    qsizetype end = 0;
    while (end < rest.size() && !QByteArrayView("/\\?#").contains(rest[end]))
        ++end;
    QByteArray authority = rest.left(end);
    cracked.object = rest.mid(end);
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    cracked.authority = authority;

    const qsizetype bracket = authority.startsWith('[') ? authority.indexOf(']') : -1;
    const qsizetype colon = authority.indexOf(':', bracket >= 0 ? bracket : 0);
    cracked.server = colon >= 0 ? authority.left(colon) : authority;
    cracked.port = cracked.scheme == "https://" ? 443 : 80;
    bool portOk = true;
    if (colon >= 0 && colon + 1 < authority.size()) {
        const int port = authority.mid(colon + 1).toInt(&portOk);
        portOk = portOk && port > 0 && port < 65536;
        if (portOk)
            cracked.port = port;
    }

    const qsizetype hash = cracked.object.indexOf('#');
    if (hash >= 0)
        cracked.object.truncate(hash);
    if (!cracked.object.startsWith('/') && !cracked.object.startsWith('\\'))
        cracked.object.prepend('/');
    cracked.ok = !cracked.server.isEmpty() && portOk;
    return cracked;
}

QByteArray PrepareUrl(const QByteArray &url)
{
    if (url.isEmpty())
        return url;
    if (url.count('/') + url.count('\\') < 3)
        return url + '/';
    return url;
}

bool findLogin(const SpiderSettings &settings, const QByteArray &pageAddress, QByteArray *user,
    QByteArray *password)
{
    // Both sides in the form the crawl asks for addresses in, so that a login
    // written as "HTTP://Site/Page" still names the page the crawl asks for.
    const auto normal = [](const QByteArray &address) {
        const QByteArray form = NormaliseSiteAddress(address);
        return withoutTrailingSlash(form.isEmpty() ? address : form);
    };
    const QByteArray page = normal(pageAddress);
    bool found = false;
    for (const auto &[website, login] : settings.logins) {
        if (normal(website) == page) {
            *user = login.first;
            *password = login.second;
            found = true;
        }
    }
    return found;
}

QString DocumentFileName(const QByteArray &url)
{
    QByteArray path = url;
    const qsizetype hash = path.indexOf('#');
    if (hash >= 0)
        path.truncate(hash);
    QByteArray name = QByteArray::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
    // Decoding may bring back separators ("..%2F"); only the last segment counts.
    name = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    QByteArray plain;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            plain += c;
    }
    // A file name has at most 255 bytes.
    plain.truncate(200);
    if (plain.isEmpty() || plain == "." || plain == "..")
        plain = "document";
    return QFile::decodeName(plain);
}

qint64 LastModifiedTime(const QByteArray &header)
{
    const time_t parsed = header.isEmpty() ? time_t(-1) : curl_getdate(header.constData(), nullptr);
    // curl_getdate gives -1 for a text it cannot read and a negative time before 1970.
    if (parsed < 0)
        return QDateTime(QDate(2001, 1, 1), QTime(1, 1, 1)).toSecsSinceEpoch();
    return qint64(parsed);
}

CSpiderThread::CSpiderThread(CThreadData record, const SpiderSettings &settings, SpiderHost &host,
    const Translator &translator, QObject *parent)
    : QThread(parent)
    , m_record(std::move(record))
    , m_settings(settings)
    , m_host(host)
    , m_translator(translator)
    , m_url(m_record.url)
{
    m_record.thread = this;
}

CSpiderThread::~CSpiderThread()
{
    {
        const std::lock_guard lock(m_abortMutex);
        m_aborted.store(true);
    }
    m_abortWake.notify_all();
    release();
    wait();
    CloseConnections();
}

void CSpiderThread::AbortCrawler()
{
    {
        const std::lock_guard lock(m_abortMutex);
        m_aborted.store(true);
    }
    m_abortWake.notify_all();
    m_host.MarkUrlDone(m_url, 3);
}

void CSpiderThread::tickRequestClock()
{
    int clock = m_requestClock.load();
    while (clock >= 0 && !m_requestClock.compare_exchange_weak(clock, clock + 1)) { }
}

void CSpiderThread::assign(CThreadData record)
{
    {
        const std::lock_guard lock(m_workMutex);
        m_record = std::move(record);
        m_record.thread = this;
        m_url = m_record.url;
        m_authority.clear();
        m_lastError = 0;
        m_redirects = 0;
        m_finalUrl.clear();
        m_retryAfter.clear();
        m_gone = false;
        m_lastMessage.clear();
        m_aborted.store(false);
        m_requestClock.store(kRequestClockIdle);
        m_hasWork = true;
    }
    m_workWake.notify_one();
}

void CSpiderThread::release()
{
    {
        const std::lock_guard lock(m_workMutex);
        m_released = true;
    }
    m_workWake.notify_one();
}

bool CSpiderThread::waitForWork()
{
    std::unique_lock lock(m_workMutex);
    m_workWake.wait(lock, [this] { return m_hasWork || m_released; });
    if (!m_hasWork)
        return false;
    m_hasWork = false;
    return true;
}

void CSpiderThread::run()
{
    do {
        CrawlerThreadProc();
        CloseConnections();
        m_host.CrawlerEnded(this);
    } while (m_keep && waitForWork());
}

void CSpiderThread::CrawlerThreadProc()
{
    m_policyKey = m_record.scope ? m_record.scope->policy.key() : QByteArray();
    m_curl = CurlPool::instance().take(m_policyKey);
    if (!m_curl || m_url.isEmpty() || aborted() || !PrepareUrl()) {
        m_host.MarkUrlDone(m_url, 3);
        return;
    }
    if (!FetchPage())
        m_host.MarkUrlDone(m_url, 3);
}

bool CSpiderThread::PrepareUrl()
{
    m_record.url = vexora::PrepareUrl(m_record.url);
    const CrackedUrl cracked = crackUrl(m_record.url);
    m_record.scheme = cracked.scheme;
    m_record.server = cracked.server;
    m_record.object = cracked.object;
    m_record.port = cracked.port;
    m_authority = cracked.authority;
    return cracked.ok;
}

QByteArray CSpiderThread::pageAddress() const
{
    return m_record.scheme + m_authority + m_record.object;
}

bool CSpiderThread::pause(int milliseconds)
{
    std::unique_lock lock(m_abortMutex);
    return !m_abortWake.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [this] { return m_aborted.load(); });
}

bool CSpiderThread::CloseConnections()
{
    CurlPool::instance().give(static_cast<CURL *>(m_curl), m_policyKey);
    m_curl = nullptr;
    return !aborted();
}

int CSpiderThread::performRequest(SpiderTransfer &transfer, bool freshConnection)
{
    CURL *curl = static_cast<CURL *>(m_curl);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const Slist resolve = makeSlist(m_settings.resolve);
    // A page stored before is sent again only when it changed.
    QByteArrayList conditions;
    if (!m_record.ifNoneMatch.isEmpty())
        conditions.append("If-None-Match: " + m_record.ifNoneMatch);
    if (!m_record.ifModifiedSince.isEmpty())
        conditions.append("If-Modified-Since: " + m_record.ifModifiedSince);
    const Slist headers = makeSlist(conditions);
    const SiteScope *scope = m_record.scope.get();
    // The whole answer, redirects included, within the time-out.
    const QDeadlineTimer deadline = m_settings.TimeOut > 0 ? QDeadlineTimer(qint64(m_settings.TimeOut) * 1000)
                                                           : QDeadlineTimer(QDeadlineTimer::Forever);
    const auto prepare = [&](const QByteArray &url, int hop) {
        transfer.restart();
        errorBuffer[0] = 0;
        setSessionOptions(curl, m_settings, resolve.get(), errorBuffer);
        const CrackedUrl cracked = crackUrl(url);
        const QByteArray requestUrl = cracked.scheme + cracked.authority + requestObject(cracked.object);
        curl_easy_setopt(curl, CURLOPT_URL, requestUrl.constData());
        if (freshConnection && hop == 0)
            curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        // The login of the address asked for, never that of the page a
        // redirect came from.
        QByteArray user;
        QByteArray password;
        if (findLogin(m_settings, url, &user, &password)) {
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        if (headers)
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writePage);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    };
    std::function<bool(const SiteAddress &)> mayFollow;
    if (scope)
        mayFollow = [scope](const SiteAddress &target) { return scope->mayRedirectTo(target); };
    const FollowOutcome outcome = followRedirects(curl, pageAddress(), scope ? &scope->policy : nullptr, mayFollow,
                                                  deadline, &transfer.stopped, prepare);
    m_finalUrl = outcome.finalUrl;
    m_redirects = outcome.redirects;
    m_retryAfter = transfer.retryAfter;
    if (aborted())
        return Aborted;
    if (!outcome.refusedAddress.isEmpty() || !outcome.refusedTarget.isEmpty())
        m_gone = true; // the page now leads where the crawl does not go
    if (!outcome.refusedAddress.isEmpty()) {
        m_host.errorLine(m_translator.Translate("Get page \"%1\" failure! Connection to %2 refused: it is %3, and the site is not.")
                             .arg(QString::fromUtf8(pageAddress()), QString::fromUtf8(outcome.refusedAddress),
                                  m_translator.Translate(AddressClassName(outcome.refusedClass))));
        return Reported;
    }
    if (!outcome.refusedTarget.isEmpty()) {
        m_host.errorLine(
            m_translator.Translate("Get page \"%1\" failure! It redirects to \"%2\", which this crawl does not follow.")
                .arg(QString::fromUtf8(pageAddress()), QString::fromUtf8(outcome.refusedTarget)));
        return Reported;
    }
    if (transfer.tooLarge)
        return Dropped;
    if (!transfer.fileError.isEmpty()) {
        m_host.errorLine(QStringLiteral("Create file '%1' failure! \n%2")
                             .arg(transfer.documentPath, transfer.fileError));
        return Reported;
    }
    if (outcome.code == CURLE_OK || (outcome.code == CURLE_WRITE_ERROR && transfer.stopped))
        return int(outcome.status);
    m_lastError = outcome.code;
    m_lastMessage = curlMessage(outcome.code, errorBuffer);
    // A server that sent part of its answer and then ran out of time gets no
    // second chance: a page that drips would take twice the time-out.
    if (outcome.code == CURLE_OPERATION_TIMEDOUT && transfer.answered)
        return Failed;
    return isRetryable(outcome.code) ? Retry : Failed;
}

int CSpiderThread::SendGetRequest(SpiderTransfer &transfer)
{
    if (m_record.server.isEmpty() || m_record.object.isEmpty())
        return Dropped;
    if (aborted())
        return Aborted;
    int result = Failed;
    int attempt = 1;
    for (;; ++attempt) {
        m_requestClock.store(0);
        result = performRequest(transfer, attempt > 1);
        // A server that is busy, or that dropped the connection, is asked a
        // few times more, each after a longer pause or the one it asks for;
        // one that never answered only once more.
        const bool busy = result == 429 || result == 503 || (result >= 500 && result <= 599);
        const int most = result == Retry && m_lastError == CURLE_OPERATION_TIMEDOUT ? 2 : kMostAttempts;
        if ((result != Retry && !busy) || attempt >= most)
            break;
        qint64 wait = qint64(m_settings.retryPauseMs) << (attempt - 1);
        if (busy && !m_retryAfter.isEmpty()) {
            const qint64 asked = RetryAfterMilliseconds(m_retryAfter, QDateTime::currentSecsSinceEpoch());
            if (asked > kMostRetryAfterMs)
                break; // longer than a crawl waits for one page
            wait = std::max<qint64>(asked, 0);
        }
        m_requestClock.store(kRequestClockIdle);
        if (!pause(int(wait))) {
            result = Aborted;
            break;
        }
    }
    if (result == Retry || result == Failed) {
        const QString reason = attempt > 1 ? m_translator.Translate("Open request failure because")
                                           : m_translator.Translate("HTTP connection failure because");
        m_host.errorLine(reason + QStringLiteral(": ") + m_lastMessage);
        result = Reported;
    }
    m_requestClock.store(kRequestClockIdle);
    return result;
}

bool CSpiderThread::finishDocument(SpiderTransfer &transfer)
{
    // An empty document has not opened its file yet.
    if (!transfer.file && !transfer.openFile()) {
        m_host.errorLine(QStringLiteral("Create file '%1' failure! \n%2")
                             .arg(transfer.documentPath, transfer.fileError));
        return false;
    }
    if (!transfer.file->commit()) {
        m_host.errorLine(QStringLiteral("Create file '%1' failure! \n%2")
                             .arg(transfer.documentPath, transfer.file->errorString()));
        return false;
    }
    m_record.documentPath = transfer.documentPath;
    return true;
}

bool CSpiderThread::FetchPage()
{
    SpiderTransfer transfer;
    transfer.curl = static_cast<CURL *>(m_curl);
    transfer.aborted = &m_aborted;
    transfer.clock = &m_requestClock;
    const QString tempDir = m_settings.TempDir.isEmpty() ? QDir::tempPath() : m_settings.TempDir;
    // Crawlers may fetch documents of one name at the same time: each download
    // gets a number of its own before the name.
    static std::atomic<quint32> downloads { 0 };
    transfer.documentPath = QDir(tempDir).filePath(
        QStringLiteral("%1-%2").arg(downloads.fetch_add(1) % 1000000).arg(DocumentFileName(m_url)));

    const int status = SendGetRequest(transfer);
    if (status <= 0) {
        if (status == Dropped && transfer.tooLarge) {
            m_host.errorLine(m_translator.Translate("Get page \"%1\" failure! The document is %2 bytes or more, more "
                                                    "than a crawl downloads.")
                                 .arg(QString::fromUtf8(pageAddress()), QString::number(kMaxDownloadBytes)));
            m_gone = true;
        }
        return status != Aborted && keepStoredCopy();
    }
    const bool asked = !m_record.ifNoneMatch.isEmpty() || !m_record.ifModifiedSince.isEmpty();
    if (status != 200 && !(status == 304 && asked)) {
        // One arg() call: a "%2" in the address must stay text.
        m_host.errorLine(QStringLiteral("Get page \"%1\" failure! HTTP Status Code: %2 Error")
                             .arg(QString::fromUtf8(pageAddress()), QString::number(status)));
        // Only a server that says the page is gone takes it out of the index.
        m_gone = status == 404 || status == 410;
        return keepStoredCopy();
    }

    m_record.redirects = m_redirects;
    m_record.redirectTarget = m_redirects > 0 ? m_finalUrl : QByteArray();
    m_record.lastModified = LastModifiedTime(transfer.lastModified);
    m_record.contentLength = transfer.contentLength;
    m_record.etag = KeptValidator(transfer.etag);
    m_record.lastModifiedHeader = KeptValidator(transfer.lastModified);
    if (status == 304) {
        // Unchanged since the crawl stored it: nothing to read.
        m_record.notModified = true;
        if (aborted())
            return false;
        m_host.PageFetched(m_record);
        return true;
    }

    if (transfer.mode == SpiderTransfer::Mode::Undecided)
        transfer.decideMode();
    if (transfer.mode == SpiderTransfer::Mode::Document && !finishDocument(transfer))
        return false;
    m_record.content = std::move(transfer.content);
    m_record.textCut = transfer.cut;
    if (aborted())
        return false;
    m_host.PageFetched(m_record);
    return true;
}

bool CSpiderThread::keepStoredCopy()
{
    if (m_record.storedId <= 0 || m_gone || aborted())
        return false;
    // A page of the last crawl that failed for a passing reason keeps its
    // copy in the index, and its links are followed as they were.
    m_record.keptAfterFailure = true;
    m_host.PageFetched(m_record);
    return true;
}

qint64 RetryAfterMilliseconds(const QByteArray &header, qint64 now)
{
    const QByteArray value = header.trimmed();
    bool number = false;
    const qint64 seconds = value.toLongLong(&number);
    if (number)
        return seconds < 0 ? 0 : std::min<qint64>(seconds, qint64(1) << 30) * 1000;
    const time_t when = curl_getdate(value.constData(), nullptr);
    if (when < 0)
        return 0;
    return std::max<qint64>(qint64(when) - now, 0) * 1000;
}

int DownloadUrlToFile(const QByteArray &url, const QString &path, const SpiderSettings &settings,
    const DownloadOptions &options)
{
    struct Download
    {
        QString path;
        qint64 most = kMaxTextBytes;
        bool keepFirst = false;
        std::unique_ptr<QSaveFile> file;
        qint64 received = 0;
        bool fileFailed = false;
        bool tooLarge = false;
        bool cut = false; // the answer was cut at the limit on purpose

        void restart()
        {
            file.reset(); // an uncommitted save file leaves nothing behind
            received = 0;
            fileFailed = tooLarge = cut = false;
        }
        bool open()
        {
            file = std::make_unique<QSaveFile>(path);
            fileFailed = !file->open(QIODevice::WriteOnly);
            return !fileFailed;
        }
        static size_t write(char *data, size_t size, size_t count, void *user)
        {
            auto *download = static_cast<Download *>(user);
            qint64 bytes = qint64(size * count);
            if (download->received + bytes > download->most) {
                if (!download->keepFirst) {
                    download->tooLarge = true;
                    return 0;
                }
                bytes = download->most - download->received;
                download->cut = true;
            }
            if (!download->file && !download->open())
                return 0;
            if (download->file->write(data, bytes) != bytes) {
                download->fileFailed = true;
                return 0;
            }
            download->received += bytes;
            return download->cut ? 0 : size * count;
        }
    };

    CurlPool &pool = CurlPool::instance();
    const QByteArray policyKey = options.policy ? options.policy->key() : QByteArray();
    CURL *curl = pool.take(policyKey);
    if (!curl)
        return 4;
    Download download { path, options.mostBytes, options.keepFirstBytes, nullptr };
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const Slist resolve = makeSlist(settings.resolve);
    const Slist headers = makeSlist({ "Pragma: no-cache" });
    const auto prepare = [&](const QByteArray &address, int) {
        download.restart();
        setSessionOptions(curl, settings, resolve.get(), errorBuffer);
        const CrackedUrl cracked = crackUrl(address);
        const QByteArray requestUrl = cracked.scheme + cracked.authority + requestObject(cracked.object);
        curl_easy_setopt(curl, CURLOPT_URL, requestUrl.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Download::write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
        if (options.stop) {
            // libcurl asks about once a second even while nothing arrives.
            curl_xferinfo_callback stopped = [](void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
                return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
            };
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopped);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(options.stop));
        }
    };

    // This runs where no watchdog looks: a server that stops answering must
    // not hold it for longer than a crawler request may take.
    const QDeadlineTimer deadline(qint64(std::max(settings.TimeOut, 30)) * 1000);
    const std::optional<SiteAddress> start = ParseSiteAddress(url);
    FollowOutcome outcome;
    outcome.code = CURLE_URL_MALFORMAT;
    if (start)
        outcome = followRedirects(curl, start->text(), options.policy, options.mayFollow, deadline, &download.cut,
                                  prepare);
    pool.give(curl, policyKey);

    if (!outcome.refusedAddress.isEmpty() || !outcome.refusedTarget.isEmpty()) {
        if (options.refusal)
            *options.refusal = FetchRefusal { outcome.refusedAddress, outcome.refusedClass, outcome.refusedTarget };
        return 1;
    }
    if (download.fileFailed)
        return 2;
    if (outcome.code == CURLE_OK || (outcome.code == CURLE_WRITE_ERROR && download.cut)) {
        if (isRedirectStatus(outcome.status))
            return 1; // a redirect that names no address
        if (!download.file && !download.open())
            return 2;
        return download.file->commit() ? 0 : 2;
    }
    // Once a good answer has begun, the failure is one of reading it.
    if (download.tooLarge
        || (outcome.code != CURLE_HTTP_RETURNED_ERROR && outcome.status >= 200 && outcome.status < 300))
        return 3;
    return 1;
}

ConnectPolicy MakeConnectPolicy(const SpiderSettings &settings, const SiteAddress &site)
{
    ConnectPolicy policy;
    policy.overrides = settings.addressOverrides;
    policy.allowed = ResolveAddressClasses(site.host, site.port, settings.resolve, policy);
    // Through a proxy the connection goes to the proxy, which the owner chose.
    QByteArrayList proxies;
    if (settings.UseProxyType == 2) {
        proxies.append(settings.ProxyServer);
    } else if (settings.UseProxyType == 0) {
        for (const char *name : { "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy" }) {
            if (const char *value = std::getenv(name))
                proxies.append(QByteArray(value));
        }
    }
    for (QByteArray proxy : std::as_const(proxies)) {
        proxy = proxy.trimmed();
        if (proxy.isEmpty())
            continue;
        const qsizetype scheme = proxy.indexOf("://");
        const CrackedUrl cracked = crackUrl(scheme >= 0 ? "http" + proxy.sliced(scheme) : "http://" + proxy);
        for (const QByteArray &address : ResolveAddresses(cracked.server)) {
            if (!policy.proxyAddresses.contains(address))
                policy.proxyAddresses.append(address);
        }
    }
    return policy;
}

} // namespace vexora
