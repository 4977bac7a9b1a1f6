#pragma once

#include "indexing/CrawlRules.h"
#include "indexing/PageText.h"
#include "store/IndexedPageData.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vexora {

class Translator;
class CSpiderThread;
struct SpiderTransfer;

// What the crawler threads need of the project's options and the global settings.
struct SpiderSettings
{
    int TimeOut = 30; // connect time-out in seconds
    int UseProxyType = 0; // 0 the environment's proxy variables, 1 no proxy, 2 ProxyServer
    QByteArray ProxyServer;
    int ProxyPort = 8080;
    // Website, user name and plain password of each login, in the order of the list.
    std::vector<std::pair<QByteArray, std::pair<QByteArray, QByteArray>>> logins;
    QString TempDir; // downloaded documents go here
    // The page about the crawler that the agent string points to.
    QByteArray crawlerInfoUrl = "https://vexora.example.org/crawler.html";
    // Host names answered without a DNS look-up, as "host:port:address".
    QByteArrayList resolve;
    // A bundle of certificate authorities to trust instead of the system's; empty
    // keeps the system's.
    QByteArray caFile;
    // The pause before the second request for a page; each later one waits
    // twice as long.
    int retryPauseMs = 1000;
    // Addresses given a class of the caller's choosing (see ConnectPolicy).
    QList<QPair<QByteArray, AddressClass>> addressOverrides;
};

// The addresses a crawl of site may connect to: those of the classes the
// site's host resolves to, and the proxy the settings send requests through.
ConnectPolicy MakeConnectPolicy(const SpiderSettings &settings, const SiteAddress &site);

// The record a crawler thread fills for the fetched page processing.
struct CThreadData
{
    QByteArray url;
    int linkKind = 0;
    CSpiderThread *thread = nullptr;
    // The site the page was fetched for, as the crawl stood when it was sent.
    QByteArray siteUrl;
    QByteArray siteBase;
    // What the crawler may reach for that site; without one it connects
    // anywhere and follows every redirect.
    std::shared_ptr<const SiteScope> scope;

    // Set when the crawl stored the page before: the server is asked to send it
    // only when it changed since, with these values of its last answer.
    QByteArray ifNoneMatch; // its ETag
    QByteArray ifModifiedSince; // its Last-Modified
    qint64 storedId = 0; // the page's row, 0 when it has none
    QByteArray storedLinks; // the links written in it, packed (see PackFoundLinks)

    // Filled by the thread.
    bool notModified = false; // the server answered 304 to the conditional request
    // The page could not be fetched again for a passing reason (an error line
    // said which): it keeps the copy the crawl stored before.
    bool keptAfterFailure = false;
    bool textCut = false; // the text was longer than kMaxTextBytes and was cut
    QByteArray etag; // the ETag and Last-Modified headers as sent; empty when
    QByteArray lastModifiedHeader; // missing, too long or holding control characters
    QByteArray content; // text or HTML, every line break as CR LF; empty otherwise
    QByteArray scheme; // lower case, with "://"
    QByteArray server;
    QByteArray object; // path and query
    int port = 0; // the port written in the address, else the scheme's
    qint64 lastModified = 0; // seconds since the epoch
    QByteArray contentLength; // the Content-Length header, "" when absent
    QByteArray redirectTarget; // the final address after redirects, "" without one
    int redirects = 0; // how many were followed
    QString documentPath; // where a downloaded document was saved, "" for other pages

    // A document read on the crawler thread, before the page is handed over.
    bool documentConverted = false; // the fields below hold the outcome
    bool documentRead = false;
    QByteArray documentText;
    DocumentProperties documentProperties;
    QStringList documentErrors; // error lines of the reading, logged in order

    // The page parsed and its words counted on the crawler thread, with its
    // links in page order, none of them checked against the crawl's lists yet.
    bool prepared = false;
    bool preparedFailed = false;
    CIndexedPageData page;
    std::vector<URLNODE> links;
};

// The controller side a crawler thread reports to.
class SpiderHost
{
public:
    virtual ~SpiderHost() = default;
    // Thread-safe.
    virtual void MarkUrlDone(const QByteArray &url, int state) = 0;
    // Thread-safe; the host adds the error prefix.
    virtual void errorLine(const QString &text) = 0;
    // Called on the crawler thread; the host hands the page to the main thread and
    // returns once it has been processed.
    virtual void PageFetched(CThreadData &record) = 0;
    // The thread's last call. The thread object may be deleted once it has finished
    // (QThread::finished or wait()), not from within this call.
    virtual void CrawlerEnded(CSpiderThread *thread) = 0;
};

// Content bigger than these is not kept: a document of kMaxDownloadBytes or more
// is dropped, text beyond kMaxTextBytes is cut off.
inline constexpr qint64 kMaxDownloadBytes = 5000000;
inline constexpr qint64 kMaxTextBytes = 8 * 1024 * 1024;

// The request clock while no request is under way.
inline constexpr int kRequestClockIdle = -100;

// A page is asked for this often at most when the server is busy (5xx, 429)
// or drops the connection; a wait a server asks for (Retry-After) longer than
// kMostRetryAfterMs is not waited for.
inline constexpr int kMostAttempts = 3;
inline constexpr qint64 kMostRetryAfterMs = 30000;

// The wait a Retry-After header asks for, in seconds or as a date, from now
// (seconds since the epoch); 0 for a value that cannot be read.
qint64 RetryAfterMilliseconds(const QByteArray &header, qint64 now);

// One crawler thread fetches one URL: it requests the page, reads text and HTML
// into the record or saves a document in the temporary folder, and hands the
// record to the host. A URL that fails is marked done with state 3.
class CSpiderThread : public QThread
{
public:
    CSpiderThread(CThreadData record, const SpiderSettings &settings, SpiderHost &host,
        const Translator &translator, QObject *parent = nullptr);
    // Aborts a transfer still under way and waits for the thread. Never delete the
    // thread while it waits in a call to the host.
    ~CSpiderThread() override;

    const QByteArray &url() const { return m_url; }
    CThreadData &record() { return m_record; }

    // Before start(): after each address the thread waits for the next one
    // (assign) until it is released, instead of ending; a crawl then starts a
    // thread only for each crawler it runs at once, not for each page.
    void keepForMore() { m_keep = true; }
    // Gives a kept thread its next address, once it has reported the last one's
    // end (CrawlerEnded).
    void assign(CThreadData record);
    // Lets a kept thread end once it waits for an address.
    void release();

    // From the main thread: marks the URL failed and makes a request under way end;
    // the thread then reports its end as usual.
    void AbortCrawler();
    bool aborted() const { return m_aborted.load(); }
    // Turns true when the crawl stops this thread: work for it ends.
    const std::atomic<bool> *abortFlag() const { return &m_aborted; }

    // kRequestClockIdle while no request runs; 0 when one starts and whenever data
    // arrives, counted up by the controller's watchdog.
    int requestClock() const { return m_requestClock.load(); }
    void tickRequestClock();

protected:
    void run() override;

private:
    void CrawlerThreadProc();
    // Waits for assign (true) or release (false).
    bool waitForWork();
    bool PrepareUrl();
    bool FetchPage();
    int SendGetRequest(SpiderTransfer &transfer);
    int performRequest(SpiderTransfer &transfer, bool freshConnection);
    bool finishDocument(SpiderTransfer &transfer);
    // After a failure: hands a page stored before over as kept, unless the
    // server said it is gone; false when nothing was handed over.
    bool keepStoredCopy();
    // Waits for the given time or until the thread is aborted; false when aborted.
    bool pause(int milliseconds);
    bool CloseConnections();
    QByteArray pageAddress() const; // scheme, server with port as written, object

    CThreadData m_record;
    const SpiderSettings m_settings;
    SpiderHost &m_host;
    const Translator &m_translator;
    QByteArray m_url;
    QByteArray m_authority; // server and port as written in the address
    void *m_curl = nullptr; // the easy handle, taken from the pool for this fetch
    int m_lastError = 0; // of the last failed request
    QByteArray m_finalUrl; // the address of the last answer, after redirects
    int m_redirects = 0;
    QByteArray m_policyKey; // of the connection policy the handle serves
    QByteArray m_retryAfter; // of the last answer
    bool m_gone = false; // the last failure says the page is no more
    QString m_lastMessage;
    std::atomic<bool> m_aborted { false };
    std::atomic<int> m_requestClock { kRequestClockIdle };
    std::mutex m_abortMutex;
    std::condition_variable m_abortWake;
    bool m_keep = false;
    std::mutex m_workMutex;
    std::condition_variable m_workWake;
    bool m_hasWork = false;
    bool m_released = false;
};

// The parts of an address as the crawler uses them.
struct CrackedUrl
{
    QByteArray scheme; // lower case, with "://"; "http://" when the address has none
    QByteArray authority; // server with ":port" as written, without user information
    QByteArray server;
    QByteArray object; // path and query, "/" at least; no fragment
    int port = 0; // the written port, else 80 or 443
    bool ok = false;
};
CrackedUrl crackUrl(const QByteArray &url);

// Appends "/" to an address with fewer than three slashes and backslashes, so that
// "http://host" asks for "http://host/". An empty address stays empty.
QByteArray PrepareUrl(const QByteArray &url);

// The user name and password of the last login whose website is the page address;
// both are compared with one trailing slash or backslash removed. False when no
// login matches.
bool findLogin(const SpiderSettings &settings, const QByteArray &pageAddress, QByteArray *user,
    QByteArray *password);

// The name a downloaded document gets in the temporary folder: the last path
// segment of the address, percent-decoded and reduced to a plain file name.
QString DocumentFileName(const QByteArray &url);

// The time of a Last-Modified header; 2001-01-01 01:01:01 local time when the
// header is missing, cannot be read or is before 1970.
qint64 LastModifiedTime(const QByteArray &header);

// Why a fetch was refused before it reached its answer.
struct FetchRefusal
{
    QByteArray address; // a connection to this address was refused
    AddressClass addressClass = AddressClass::Unusable; // the address's class
    QByteArray target; // or a redirect to this address was not followed

    bool refused() const { return !address.isEmpty() || !target.isEmpty(); }
};

// How DownloadUrlToFile fetches.
struct DownloadOptions
{
    // The addresses it may connect to; none: any.
    const ConnectPolicy *policy = nullptr;
    // Whether a redirect may be followed to an address; none: every one.
    std::function<bool(const SiteAddress &)> mayFollow;
    // An answer longer than this fails (3), or with keepFirstBytes is cut to it.
    qint64 mostBytes = kMaxTextBytes;
    bool keepFirstBytes = false;
    // The transfer ends (as 1) soon after this turns true.
    const std::atomic<bool> *stop = nullptr;
    // Set, when given, to what was refused.
    FetchRefusal *refusal = nullptr;
};

// Downloads url to path for the robots.txt check and the sitemaps. 0 success, 1 the
// address could not be opened (or answered with an error status, or was refused),
// 2 the file could not be written, 3 reading the answer failed, 4 no HTTP session
// could be made.
int DownloadUrlToFile(const QByteArray &url, const QString &path, const SpiderSettings &settings,
    const DownloadOptions &options = {});

} // namespace vexora
