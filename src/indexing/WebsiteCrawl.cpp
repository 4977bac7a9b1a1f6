#include "indexing/WebsiteCrawl.h"

#include "indexing/Sitemap.h"
#include "platform/HandOff.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "util/Wildcard.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <unordered_set>

namespace vexora::index::spider {

namespace {

constexpr int kWatchdogTicks = 30;

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// The page size in kilobytes: 12 when the server did not say, else at least 1.
int pageSizeKb(const QByteArray &contentLength)
{
    if (contentLength.isEmpty())
        return 12;
    qint64 value = 0;
    for (const char c : contentLength) {
        if (c < '0' || c > '9')
            break;
        value = std::min<qint64>(value * 10 + (c - '0'), qint64(1) << 40);
    }
    return int(std::clamp<qint64>(value / 1000, 1, 0x7fffffff));
}

QByteArray lastSegment(const QByteArray &url)
{
    return url.mid(url.lastIndexOf('/') + 1);
}

} // namespace

// What the writer tells the crawl of one page, or that all it was handed is
// stored and committed.
struct StoredPageReport
{
    QStringList errors;
    QString rowText;
    int row = 0; // 0 for a report that concerns no page
    bool stored = false;
    bool unchanged = false;
    bool keptAfterFailure = false;
    bool startPage = false;
    bool drained = false;
};

// Stores the crawl's pages on a thread of its own, in the order they are
// handed over, committing a batch at a time, so that neither the window nor
// the crawlers wait for the index. Each page's outcome goes to `report`, called
// on the writer thread.
class CrawlPageWriter
{
public:
    enum class Kind { Store, Keep, Commit, Drain };
    struct Job
    {
        Kind kind = Kind::Commit;
        qint64 storedId = 0; // the page's row in the index, or 0 for a new page
        CIndexedPageData page;
        QString rowText;
        int row = 0;
        bool startPage = false;
        bool keptAfterFailure = false; // a Keep for a page that failed this time
    };

    CrawlPageWriter(IndexDatabase &database, std::mutex &databaseMutex, int pagesPerCommit,
                    std::function<void(StoredPageReport)> report)
        : m_database(database),
          m_databaseMutex(databaseMutex),
          m_pagesPerCommit(std::max(1, pagesPerCommit)),
          m_report(std::move(report)),
          m_thread([this] { run(); })
    {
    }

    // Stores what it was handed before it ends.
    ~CrawlPageWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        m_room.notify_all();
        m_thread.join();
    }

    void add(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Commit: the pages stored so far are committed. Drain: besides, the end
    // of the writer's work is reported.
    void addMark(Kind kind)
    {
        Job job;
        job.kind = kind;
        add(std::move(job));
    }

    // Called by a crawler before it hands in a page: a writer far behind (a
    // slow disk) holds the crawlers back rather than let the pages pile up.
    void waitForRoom(const std::atomic<bool> &stopping)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_jobs.size() < kMostWaitingJobs || m_closing || stopping.load(); });
    }

    // Wakes crawlers waiting for room, to see that the crawl stops.
    void wakeWaiting()
    {
        // Taken and let go, so that no crawler is between its test and its wait.
        { const std::lock_guard lock(m_mutex); }
        m_room.notify_all();
    }

private:
    static constexpr size_t kMostWaitingJobs = 256;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_closing; });
            if (m_jobs.empty())
                return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            m_room.notify_all();
            process(job);
            lock.lock();
        }
    }

    void process(Job &job)
    {
        StoredPageReport report;
        {
            const std::lock_guard database(m_databaseMutex);
            if (job.kind == Kind::Store || job.kind == Kind::Keep) {
                QString error;
                if (!m_database.inTransaction() && !m_database.beginTransaction(&error))
                    report.errors.append(error);
                // A page that has not changed keeps its row as it is.
                report.stored = job.kind == Kind::Keep
                    ? m_database.MarkVisited(job.storedId, &error)
                    : m_database.StorePage(job.storedId > 0, job.storedId, job.page, nullptr, &error);
                if (report.stored) {
                    if (++m_uncommitted >= m_pagesPerCommit)
                        commit(report);
                } else {
                    report.errors.append(error);
                }
                report.unchanged = job.kind == Kind::Keep && !job.keptAfterFailure;
                report.keptAfterFailure = job.keptAfterFailure;
                report.startPage = job.startPage;
                report.rowText = std::move(job.rowText);
                report.row = job.row;
            } else {
                commit(report);
                report.drained = job.kind == Kind::Drain;
            }
        }
        if (report.row > 0 || report.drained || !report.errors.isEmpty())
            m_report(std::move(report));
    }

    void commit(StoredPageReport &report)
    {
        if (m_uncommitted == 0)
            return;
        QString error;
        if (m_database.inTransaction() && !m_database.commitTransaction(&error))
            report.errors.append(error);
        m_uncommitted = 0;
    }

    IndexDatabase &m_database;
    std::mutex &m_databaseMutex;
    const int m_pagesPerCommit;
    const std::function<void(StoredPageReport)> m_report;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_room;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    int m_uncommitted = 0; // the writer thread's own
    std::thread m_thread; // last: it starts once the rest is set up
};

CWebsiteCrawl::CWebsiteCrawl(WebsiteCrawlSettings settings, IndexDatabase &database,
                             const Translator &translator, DocumentConverter *converter,
                             QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_database(database),
      m_translator(translator),
      m_pageText(m_settings.pageText),
      m_reader(m_pageText, converter, translator,
               [this](const QString &line) { Q_EMIT OutputText(line); }),
      m_noIndex(CompileWildcards(m_settings.noIndexList)),
      m_known(m_settings.rules.DefaultWebpages)
{
    m_writer = std::make_unique<CrawlPageWriter>(
        database, m_databaseMutex, m_settings.pagesPerCommit, [this](StoredPageReport report) {
            QMetaObject::invokeMethod(
                this, [this, report = std::move(report)] { pageStored(report); }, Qt::QueuedConnection);
        });
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CWebsiteCrawl::IndexingTick);
}

CWebsiteCrawl::~CWebsiteCrawl()
{
    // Threads still running are aborted. One may be waiting for its page to be
    // taken in: the events are served (and the page dropped) until it ends.
    m_stopping.store(true);
    m_sitemapStop.store(true);
    m_timer.stop();
    for (const auto &thread : m_threads)
        thread->AbortCrawler();
    m_writer->wakeWaiting();
    endSitemapThread();
    for (auto *threads : { &m_threads, &m_idleThreads }) {
        for (const auto &thread : *threads) {
            thread->release();
            while (!thread->wait(20))
                QCoreApplication::processEvents();
        }
    }
    // The pages handed over are stored; what they report is not shown.
    m_writer.reset();
}

void CWebsiteCrawl::start()
{
    m_nextSiteIndex = 0;
    m_pagesIndexed = 0;
    m_pagesUnchanged = 0;
    m_pagesKeptAfterFailure = 0;
    m_startPages = 0;
    m_startPagesIndexed = 0;
    m_sitePagesIndexed = 0;
    ClearUrlLists();
    if (m_settings.IndexSiteNumMode == 0)
        m_siteUrl = siteAddress(m_settings.siteUrl);
    m_timer.start();
    // The first tick comes at once rather than a second later.
    QMetaObject::invokeMethod(this, &CWebsiteCrawl::IndexingTick, Qt::QueuedConnection);
}

QString CWebsiteCrawl::refusalText(const FetchRefusal &refusal) const
{
    if (!refusal.address.isEmpty())
        return m_translator.Translate("connection to %1 refused: it is %2, and the site is not")
            .arg(text(refusal.address), m_translator.Translate(AddressClassName(refusal.addressClass)));
    return m_translator.Translate("it redirects to \"%1\", which this crawl does not follow").arg(text(refusal.target));
}

QByteArray CWebsiteCrawl::siteAddress(const QByteArray &url)
{
    const QByteArray normal = NormaliseSiteAddress(url);
    return normal.isEmpty() ? url : normal;
}

void CWebsiteCrawl::seedSite(const QByteArray &written)
{
    // The site is crawled in the form its links are compared in.
    const QByteArray url = siteAddress(written);
    m_siteUrl = url;
    m_siteBase = UrlBaseFolder(url).value_or(url);
    ++m_startPages;
    queueUrl(url, 0);
    const std::optional<SiteAddress> site = ParseSiteAddress(url);
    if (!site) {
        // The start page fails on its own; nothing else of the site is read.
        m_scope.reset();
        return;
    }
    auto scope = std::make_shared<SiteScope>();
    scope->site = *site;
    scope->rules = m_settings.rules;
    scope->policy = MakeConnectPolicy(m_settings.spider, *site);
    // robots.txt and the sitemaps are the site's own files: they may come from
    // its host or a subdomain of it, never from another site.
    const auto ownHost = [scope](const SiteAddress &target) { return IsSiteFamilyHost(target.host, scope->site); };
    auto robots = std::make_shared<RobotsRules>(site->origin());
    QByteArrayList sitemaps;
    FetchRefusal refusal;
    ReadRobotsTxt(url, m_settings.rules, [&](const QByteArray &address, const QString &path) {
        DownloadOptions options;
        options.policy = &scope->policy;
        options.mayFollow = ownHost;
        options.mostBytes = kMostRobotsBytes;
        options.keepFirstBytes = true;
        options.refusal = &refusal;
        return DownloadUrlToFile(address, path, m_settings.spider, options);
    }, robots.get(), m_settings.ReadSitemaps == 1 ? &sitemaps : nullptr);
    if (refusal.refused())
        Q_EMIT ErrorText(m_translator.Translate("The robots.txt of %1 is not read: %2")
                             .arg(text(site->origin()), refusalText(refusal)));
    if (!robots->isEmpty()) {
        scope->robots = robots;
        m_robots[site->origin()] = robots;
    }
    m_scope = scope;
    if (m_settings.ReadSitemaps == 1)
        startSitemaps(url, sitemaps);
}

void CWebsiteCrawl::startSitemaps(const QByteArray &siteUrl, QByteArrayList named)
{
    const std::shared_ptr<const SiteScope> scope = m_scope;
    if (!scope)
        return;
    const bool guessed = named.isEmpty();
    if (guessed)
        named.append(scope->site.origin() + "/sitemap.xml");
    endSitemapThread();
    m_sitemapStop.store(false);
    m_sitemapEnough.store(false);
    m_sitemapBatches = 0;
    m_sitemapAdded = 0;
    m_sitemapThread.reset(QThread::create([this, siteUrl, named, guessed, scope, spider = m_settings.spider] {
        const CrawlRuleSettings &rules = scope->rules;
        const auto ownHost = [scope](const SiteAddress &target) { return IsSiteFamilyHost(target.host, scope->site); };
        QByteArrayList failed;
        QByteArrayList refused;
        std::vector<std::pair<QByteArray, FetchRefusal>> refusals;
        QByteArrayList batch;
        std::unordered_set<size_t> seen;
        qsizetype read = 0;
        qsizetype taken = 0;
        qint64 bytes = 0;
        bool overLimit = false;
        // The addresses are resolved here, as links of the start page would be,
        // and handed to the crawl's thread a batch at a time; a few batches wait
        // at most, so what the sitemaps list never piles up in memory.
        const auto handOver = [&] {
            if (batch.isEmpty())
                return;
            if (rules.IgnoreLinksParameters == 1) {
                for (QByteArray &url : batch)
                    url = CutQueryAndFragment(url);
            }
            std::vector<URLNODE> links = ResolvePageLinks(batch, siteUrl, {}, 0, siteUrl, rules, m_pageText);
            batch.clear();
            // What the crawl would keep is bounded; addresses outside the site
            // cost only the reading.
            for (auto link = links.begin(); link != links.end(); ++link) {
                if (taken >= kMostSitemapPages || bytes + link->url.size() > kMostSitemapBytes) {
                    overLimit = true;
                    links.erase(link, links.end());
                    break;
                }
                ++taken;
                bytes += link->url.size();
            }
            std::unique_lock lock(m_sitemapMutex);
            m_sitemapRoom.wait(lock, [this] { return m_sitemapBatches < kMostSitemapBatches || m_sitemapStop.load(); });
            ++m_sitemapBatches;
            lock.unlock();
            QMetaObject::invokeMethod(
                this, [this, siteUrl, links = std::move(links)] { sitemapBatch(siteUrl, links); },
                Qt::QueuedConnection);
        };
        ReadSitemaps(
            named, guessed,
            [this, &spider, scope, &ownHost, &refusals](const QByteArray &url, const QString &path) {
                DownloadOptions options;
                options.policy = &scope->policy;
                options.mayFollow = ownHost;
                options.mostBytes = kMaxSitemapBytes;
                options.keepFirstBytes = true;
                options.stop = &m_sitemapStop;
                FetchRefusal refusal;
                options.refusal = &refusal;
                const int code = DownloadUrlToFile(url, path, spider, options);
                if (refusal.refused())
                    refusals.emplace_back(url, refusal);
                return code;
            },
            rules.TempDir, &m_sitemapStop, &failed,
            [&ownHost](const QByteArray &url) {
                const std::optional<SiteAddress> address = ParseSiteAddress(url);
                return address && ownHost(*address);
            },
            &refused,
            [&](const QByteArray &page) {
                if (m_sitemapEnough.load())
                    return false;
                // Counted once however many files list it; a hash each keeps
                // the memory small.
                if (!seen.insert(qHash(page, 0x5eed)).second)
                    return true;
                if (overLimit)
                    return false;
                ++read;
                batch.append(page);
                if (batch.size() >= kSitemapBatch)
                    handOver();
                return true;
            });
        handOver();
        // A sitemap refused on the way is named with the reason, not as unreadable.
        QStringList refusedLines;
        for (const auto &[url, refusal] : refusals) {
            failed.removeAll(url);
            refusedLines.append(m_translator.Translate("The sitemap %1 is not read: %2").arg(text(url), refusalText(refusal)));
        }
        for (const QByteArray &url : std::as_const(refused))
            refusedLines.append(m_translator.Translate("The sitemap %1 is not on the site; it is not read").arg(text(url)));
        QMetaObject::invokeMethod(
            this, [this, siteUrl, read, taken, failed, refusedLines, overLimit] {
                sitemapsRead(siteUrl, read, failed, refusedLines, overLimit ? taken : -1);
            },
            Qt::QueuedConnection);
    }));
    m_sitemapThread->start();
}

void CWebsiteCrawl::endSitemapThread()
{
    if (!m_sitemapThread)
        return;
    {
        // Taken and let go, so that the thread is not between its test and its wait.
        const std::lock_guard lock(m_sitemapMutex);
    }
    m_sitemapRoom.notify_all();
    m_sitemapThread->wait();
    m_sitemapThread.reset();
}

void CWebsiteCrawl::sitemapBatch(const QByteArray &siteUrl, const std::vector<URLNODE> &links)
{
    {
        const std::lock_guard lock(m_sitemapMutex);
        --m_sitemapBatches;
    }
    m_sitemapRoom.notify_all();
    if (m_finished || m_sitemapStop.load() || siteUrl != m_siteUrl)
        return;
    const bool limited = m_settings.RestrictNumOfIndexFiles == 1;
    for (const URLNODE &link : links) {
        // Pages beyond the site's limit would never be fetched: the reading stops.
        if (limited && m_sitePagesIndexed + qsizetype(m_pending.size()) >= m_settings.NumOfRestrictIndexFiles) {
            m_sitemapEnough.store(true);
            break;
        }
        if (!AcceptLink(link.url))
            continue;
        queueUrl(link.url, link.linkKind);
        ++m_sitemapAdded;
    }
    if (m_timer.isActive())
        DispatchUrls();
}

void CWebsiteCrawl::sitemapsRead(const QByteArray &siteUrl, qsizetype read, const QByteArrayList &failed,
                                 const QStringList &refused, qsizetype takenAtLimit)
{
    endSitemapThread();
    if (m_finished || m_sitemapStop.load() || siteUrl != m_siteUrl)
        return;
    for (const QByteArray &url : failed)
        Q_EMIT OutputText(m_translator.Translate("The sitemap %1 cannot be read").arg(text(url)));
    for (const QString &line : refused)
        Q_EMIT ErrorText(line);
    if (takenAtLimit >= 0)
        Q_EMIT OutputText(m_translator.Translate("The sitemaps list more addresses than a crawl takes from them; "
                                                 "the first %1 were taken")
                              .arg(takenAtLimit));
    if (read > 0)
        Q_EMIT OutputText(
            m_translator.Translate("%1 address(es) read from the sitemaps, %2 new").arg(read).arg(m_sitemapAdded));
    if (!m_timer.isActive())
        return;
    DispatchUrls();
    if (m_threads.empty())
        QMetaObject::invokeMethod(this, &CWebsiteCrawl::IndexingTick, Qt::QueuedConnection);
}

void CWebsiteCrawl::IndexingTick()
{
    if (m_finished)
        return;
    const int sites = int(m_settings.websites.size());
    if (m_pending.empty()) {
        QByteArray site = m_siteUrl;
        if (m_settings.IndexSiteNumMode == 1 && m_nextSiteIndex < sites)
            site = siteAddress(m_settings.websites[m_nextSiteIndex++]);
        if (!site.isEmpty() && !IsUrlListed(site, m_processed, m_settings.rules.DefaultWebpages)) {
            m_sitePagesIndexed = 0;
            seedSite(site);
        }
    }
    const bool limited = m_settings.RestrictNumOfIndexFiles == 1
                         && m_sitePagesIndexed >= m_settings.NumOfRestrictIndexFiles;
    bool busy = false;
    for (URLNODE &node : m_pending) {
        if (node.state != 0 && node.state != 1)
            continue;
        if (limited) {
            node.state = 3;
            continue;
        }
        busy = true;
        if (node.state == 0)
            DispatchUrls();
        break;
    }

    for (const auto &thread : m_threads) {
        if (thread->requestClock() < 0)
            continue;
        thread->tickRequestClock();
        if (thread->requestClock() == kWatchdogTicks) {
            // One arg() call: a "%2" in the address must stay text.
            Q_EMIT ErrorText(QStringLiteral("Get page \"%1\" failure! The server did not answer within %2 seconds.")
                                 .arg(text(thread->url()), QString::number(kWatchdogTicks)));
            // What the thread knew before its request, copied before it is told to end.
            CThreadData kept;
            kept.url = thread->url();
            kept.linkKind = thread->record().linkKind;
            kept.siteUrl = thread->record().siteUrl;
            kept.siteBase = thread->record().siteBase;
            kept.storedId = thread->record().storedId;
            kept.storedLinks = thread->record().storedLinks;
            thread->AbortCrawler();
            if (kept.storedId > 0)
                keepAfterTimeOut(kept);
        }
    }
    m_writer->addMark(CrawlPageWriter::Kind::Commit);

    // The site is done only once its sitemaps have been read.
    if (busy || m_sitemapThread)
        return;
    if (m_settings.IndexSiteNumMode == 1 && m_nextSiteIndex < sites) {
        const QByteArray site = siteAddress(m_settings.websites[m_nextSiteIndex++]);
        if (!m_known.contains(site)) {
            m_sitePagesIndexed = 0;
            seedSite(site);
            DispatchUrls();
        }
        return;
    }
    m_timer.stop();
    if (m_threads.empty())
        finish();
    else
        m_finishPending = true;
}

void CWebsiteCrawl::keepAfterTimeOut(CThreadData &record)
{
    // As a crawler does for a page that failed: the stored copy stays, its
    // links are followed as they were.
    record.keptAfterFailure = true;
    if (const std::optional<int> linkKind = followedLinkKind(record))
        record.links = storedPageLinks(record, *linkKind, record.siteUrl);
    record.prepared = true;
    ProcessFetchedPage(record);
}

void CWebsiteCrawl::queueUrl(const QByteArray &url, int linkKind)
{
    m_pending.push_back({url, 0, linkKind});
    m_known.add(url);
}

bool CWebsiteCrawl::DispatchUrls()
{
    const int most = std::max(1, m_settings.UseThreadNum);
    if (m_pending.empty() || int(m_threads.size()) >= most)
        return false;
    int running = int(m_threads.size());
    bool started = false;
    // Starting a thread cannot change the list, so the references stay valid.
    for (URLNODE &node : m_pending) {
        if (running >= most)
            break;
        if (node.state != 0)
            continue;
        node.state = 1;
        Q_EMIT OutputText(m_translator.Translate("Indexing") + QStringLiteral("..."));
        Q_EMIT OutputText(text(node.url));
        if (m_pageText.ClassifyUrl(node.url).type == DocumentType::NotIndexed) {
            node.state = 3;
            continue;
        }
        if (!StartCrawlerThread(node.url, node.linkKind)) {
            node.state = 3;
            continue;
        }
        ++running;
        started = true;
    }
    return started;
}

bool CWebsiteCrawl::StartCrawlerThread(const QByteArray &url, int linkKind)
{
    if (url.isEmpty())
        return false;
    CThreadData record;
    record.url = url;
    record.linkKind = linkKind;
    record.siteUrl = m_siteUrl;
    record.siteBase = m_siteBase;
    record.scope = m_scope;
    if (m_settings.conditional) {
        QString error;
        std::unique_lock database(m_databaseMutex);
        const std::optional<CrawledPage> stored = m_database.findCrawledPage(storedFileName(url, m_siteBase), &error);
        database.unlock();
        if (stored) {
            record.storedId = stored->fileId;
            record.ifNoneMatch = stored->etag;
            record.ifModifiedSince = stored->lastModifiedHeader;
            record.storedLinks = stored->foundLinks;
        } else if (!error.isEmpty()) {
            Q_EMIT ErrorText(error);
        }
    }
    // A crawler that has finished its page takes the next one.
    if (!m_idleThreads.empty()) {
        std::unique_ptr<CSpiderThread> thread = std::move(m_idleThreads.back());
        m_idleThreads.pop_back();
        thread->assign(std::move(record));
        m_threads.push_back(std::move(thread));
        return true;
    }
    auto thread = std::make_unique<CSpiderThread>(std::move(record), m_settings.spider, *this,
                                                  m_translator);
    thread->keepForMore();
    thread->start();
    m_threads.push_back(std::move(thread));
    return true;
}

void CWebsiteCrawl::ClearUrlLists()
{
    if (!m_pending.empty()) {
        for (const URLNODE &node : m_pending)
            m_known.remove(node.url);
        m_pending.clear();
    } else {
        for (const URLNODE &node : m_processed)
            m_known.remove(node.url);
        m_processed.clear();
    }
}

void CWebsiteCrawl::StopIndexing()
{
    m_sitemapStop.store(true);
    {
        // A sitemap reader waiting for its batches to be taken sees the stop.
        const std::lock_guard lock(m_sitemapMutex);
    }
    m_sitemapRoom.notify_all();
    m_timer.stop();
    m_finishPending = true;
    ClearUrlLists();
    for (const auto &thread : m_threads)
        thread->AbortCrawler();
    // Threads report their end through the event queue; with none left the run
    // ends here.
    if (m_threads.empty())
        finish();
}

void CWebsiteCrawl::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_finishPending = false;
    m_timer.stop();
    // The run ends once the writer has stored and committed every page.
    m_writer->addMark(CrawlPageWriter::Kind::Drain);
}

void CWebsiteCrawl::pageStored(const StoredPageReport &report)
{
    // A crawl being destroyed reports nothing more.
    if (m_stopping.load())
        return;
    for (const QString &error : report.errors)
        Q_EMIT ErrorText(error);
    // A full disk or a damaged index fails every page after this one too: the
    // crawl ends, and the controller tells why.
    if (!report.errors.isEmpty() && m_database.fault() != IndexFault::None && !m_finishPending && !m_finished)
        StopIndexing();
    if (report.drained) {
        if (m_pagesUnchanged > 0)
            Q_EMIT OutputText(m_translator.Translate("%1 page(s) had not changed since the last crawl and were kept")
                                  .arg(m_pagesUnchanged));
        if (m_pagesKeptAfterFailure > 0)
            Q_EMIT OutputText(m_translator.Translate("%1 page(s) could not be fetched again and keep the copy of the "
                                                     "last crawl")
                                  .arg(m_pagesKeptAfterFailure));
        Q_EMIT IndexingFinished(m_pagesIndexed);
        return;
    }
    if (report.row == 0)
        return;
    if (report.stored && report.unchanged)
        ++m_pagesUnchanged;
    if (report.stored && report.keptAfterFailure)
        ++m_pagesKeptAfterFailure;
    if (report.stored && report.startPage)
        ++m_startPagesIndexed;
    // A page kept after a failure is in the index, and still a failure.
    Q_EMIT IndexRowUpdate(report.rowText, report.row, report.stored && !report.keptAfterFailure ? 2 : 3);
}

void CWebsiteCrawl::MarkUrlDone(const QByteArray &url, int state)
{
    if (thread() == QThread::currentThread()) {
        markUrlDoneHere(url, state);
        return;
    }
    QMetaObject::invokeMethod(this, [this, url, state] { markUrlDoneHere(url, state); },
                              Qt::QueuedConnection);
}

void CWebsiteCrawl::markUrlDoneHere(const QByteArray &url, int state)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const URLNODE &node) { return node.url == url; });
    if (it == m_pending.end())
        return;
    URLNODE done = *it;
    done.state = state;
    m_pending.erase(it);
    m_processed.push_back(done);
}

void CWebsiteCrawl::errorLine(const QString &line)
{
    QMetaObject::invokeMethod(this, [this, line] { Q_EMIT ErrorText(line); }, Qt::QueuedConnection);
}

bool CWebsiteCrawl::isConvertedDocument(const ClassifiedName &name)
{
    if (name.type != DocumentType::TextDocument)
        return false;
    return IsConvertedDocumentExtension(QString::fromLatin1(name.extension.toLower()));
}

void CWebsiteCrawl::PageFetched(CThreadData &record)
{
    if (m_stopping.load())
        return;
    // A document is read here, on the crawler thread: a conversion that takes
    // its time holds neither the window nor the other crawlers.
    if (!record.documentPath.isEmpty() && isConvertedDocument(m_pageText.ClassifyUrl(record.url))) {
        DocumentReader::Control control;
        control.stop = record.thread ? record.thread->abortFlag() : nullptr;
        control.errorLines = &record.documentErrors;
        control.documentName = DocumentFileName(record.url);
        record.documentRead = m_reader.ReadDocumentText(record.documentPath, DocumentType::TextDocument,
                                                        m_settings.IndexStrategy, record.documentText,
                                                        record.documentProperties, control);
        record.documentConverted = true;
        // The download was only needed for reading.
        QFile::remove(record.documentPath);
    }
    // Parsing and counting happen here too, so that crawlers work side by side
    // and the main thread only checks the links and stores the page.
    if (const std::optional<int> linkKind = followedLinkKind(record)) {
        const ClassifiedName name = m_pageText.ClassifyUrl(record.url);
        if (record.notModified || record.keptAfterFailure) {
            record.links = storedPageLinks(record, *linkKind, record.siteUrl);
            record.prepared = true;
        } else if (name.type != DocumentType::NotIndexed && !m_stopping.load()) {
            WordCounter words(m_settings.words);
            record.preparedFailed = !preparePage(record, name, storedFileName(record.url, record.siteBase), *linkKind,
                                                 record.siteUrl, words, record.page, record.links);
            record.prepared = true;
        }
    }
    // The crawler waits until its page has been taken in.
    m_writer->waitForRoom(m_stopping);
    QMetaObject::invokeMethod(
        this,
        [this, &record] {
            ProcessFetchedPage(record);
            HandOffReturned(&record);
        },
        Qt::BlockingQueuedConnection);
    HandOffTaken(&record);
}

void CWebsiteCrawl::CrawlerEnded(CSpiderThread *thread)
{
    QMetaObject::invokeMethod(this, [this, thread] { crawlerEndedHere(thread); }, Qt::QueuedConnection);
}

void CWebsiteCrawl::crawlerEndedHere(CSpiderThread *thread)
{
    if (m_stopping.load())
        return;
    const auto it = std::find_if(m_threads.begin(), m_threads.end(),
                                 [&](const auto &owned) { return owned.get() == thread; });
    if (it == m_threads.end())
        return;
    m_idleThreads.push_back(std::move(*it));
    m_threads.erase(it);
    if (m_threads.empty() && m_finishPending) {
        finish();
        return;
    }
    // A free thread takes the next waiting URL at once instead of on the next
    // tick, in the same order and within the same thread limit.
    if (m_timer.isActive()) {
        const bool limited = m_settings.RestrictNumOfIndexFiles == 1
                             && m_sitePagesIndexed >= m_settings.NumOfRestrictIndexFiles;
        if (!limited)
            DispatchUrls();
        // Nothing left running: the tick that ends the site (or the crawl)
        // comes now rather than up to a second later.
        if (m_threads.empty())
            QMetaObject::invokeMethod(this, &CWebsiteCrawl::IndexingTick, Qt::QueuedConnection);
    }
}

bool CWebsiteCrawl::AcceptLink(const QByteArray &link)
{
    // A link queued before is the commonest refusal and the cheapest test:
    // every menu link of every page meets it, so it comes first.
    if (m_known.contains(link))
        return false;
    if (IsUrlOnList(link, m_noIndex))
        return false;
    if (!m_robots.empty()) {
        // Each site's robots.txt rules only its own addresses.
        const std::optional<SiteAddress> address = ParseSiteAddress(link);
        const auto robots = address ? m_robots.find(address->origin()) : m_robots.end();
        if (robots != m_robots.end() && robots->second->disallows(*address)) {
            if (robots->second->tooComplex() && m_robotsTooComplex.insert(robots->first).second)
                Q_EMIT OutputText(m_translator
                                      .Translate("The robots.txt of %1 holds more rules than an address can be "
                                                 "checked against; addresses it may forbid are left out")
                                      .arg(text(robots->first)));
            return false;
        }
    }
    return !ContainsListedWord(link, m_settings.UrlFilter);
}

std::optional<int> CWebsiteCrawl::followedLinkKind(const CThreadData &record) const
{
    if (record.redirectTarget.isEmpty())
        return record.linkKind;
    const QByteArray base = UrlBaseFolder(record.url).value_or(QByteArray());
    if (record.redirectTarget.startsWith(base))
        return record.linkKind;
    const CrawlRuleSettings &r = m_settings.rules;
    if (r.FollowLinksofAllSites != 1 && r.FollowLinksofRedirectPage != 1 && r.IndexRedirectPage != 1)
        return std::nullopt;
    return record.linkKind == 0 || record.linkKind == 1 ? 4 : record.linkKind;
}

QByteArray CWebsiteCrawl::storedFileName(const QByteArray &url, const QByteArray &siteBase) const
{
    QByteArray fileName = url;
    if (m_settings.IndexSiteNumMode == 0 && m_settings.rules.FollowLinksofAllSites == 0 && !siteBase.isEmpty()
        && url.startsWith(siteBase)) {
        fileName = url.mid(siteBase.size());
        qsizetype start = 0;
        while (start < fileName.size() && QChar::isSpace(uchar(fileName[start])))
            ++start;
        while (start < fileName.size() && fileName[start] == '\\')
            ++start;
        while (start < fileName.size() && fileName[start] == '/')
            ++start;
        fileName = fileName.mid(start);
    }
    fileName.replace('\\', '/');
    return fileName;
}

std::vector<URLNODE> CWebsiteCrawl::storedPageLinks(const CThreadData &record, int linkKind,
                                                    const QByteArray &siteUrl) const
{
    return FollowPageLinks(UnpackFoundLinks(record.storedLinks), record.url, record.redirectTarget, linkKind, siteUrl,
                           m_settings.rules, m_pageText);
}

bool CWebsiteCrawl::preparePage(CThreadData &record, const ClassifiedName &name, const QByteArray &fileName,
                                int linkKind, const QByteArray &siteUrl, WordCounter &words, CIndexedPageData &page,
                                std::vector<URLNODE> &links) const
{
    QByteArray pageText;
    DocumentProperties properties;
    if (isConvertedDocument(name)) {
        if (record.documentConverted) {
            if (!record.documentRead)
                return false;
            pageText = std::move(record.documentText);
            properties = record.documentProperties;
        } else if (record.documentPath.isEmpty()
                   || !m_reader.ReadDocumentText(record.documentPath, name.type, m_settings.IndexStrategy, pageText,
                                                 properties)) {
            return false;
        }
    } else {
        pageText = record.content;
    }
    if (m_settings.IndexStrategy == 1)
        m_pageText.CutBeforeBody(pageText);
    ExtractedPage extracted;
    m_pageText.ParsePage(pageText, name.type, lastSegment(fileName), extracted);
    page.url = fileName;
    page.lastModified = record.lastModified;
    page.title = properties.docTitle.isEmpty() ? extracted.title : properties.docTitle;
    page.keywords = properties.docKeywords.isEmpty() ? extracted.keywords : properties.docKeywords;
    page.description = properties.docDescription.isEmpty() ? extracted.description : properties.docDescription;
    page.text = extracted.bodyText;
    page.size = pageSizeKb(record.contentLength);
    page.visited = 1;
    page.etag = record.etag;
    page.lastModifiedHeader = record.lastModifiedHeader;
    if (name.type == DocumentType::HtmlPage) {
        // Every link written in the page is kept with it, so that a later crawl
        // that finds the page unchanged follows the same links.
        const QByteArrayList found = ReadPageLinks(record.content, m_settings.rules);
        links = FollowPageLinks(found, record.url, record.redirectTarget, linkKind, siteUrl, m_settings.rules,
                                m_pageText);
        page.foundLinks = PackFoundLinks(found);
    }
    words.CountPageWords(page);
    return true;
}

void CWebsiteCrawl::ProcessFetchedPage(CThreadData &record)
{
    if (m_stopping.load())
        return;
    const QByteArray &url = record.url;
    // A page still on its way when its site reached the page limit comes in
    // after the crawl has gone on to the next site: it is over its own site's
    // limit and does not count against the next one's.
    if ((m_settings.RestrictNumOfIndexFiles == 1 && m_sitePagesIndexed >= m_settings.NumOfRestrictIndexFiles)
        || record.siteUrl != m_siteUrl) {
        markUrlDoneHere(url, 3);
        return;
    }
    const std::optional<int> linkKind = followedLinkKind(record);
    if (!linkKind) {
        markUrlDoneHere(url, 3);
        return;
    }
    const ClassifiedName name = m_pageText.ClassifyUrl(url);
    if (name.type == DocumentType::NotIndexed) {
        markUrlDoneHere(url, 3);
        return;
    }

    ++m_pagesIndexed;
    ++m_sitePagesIndexed;
    const QString rowText = text(url);
    const int row = m_pagesIndexed;
    Q_EMIT IndexRowUpdate(rowText, row, 0);
    Q_EMIT IndexRowUpdate(rowText, row, 1);
    if (isConvertedDocument(name)) {
        for (const QString &line : record.documentErrors)
            Q_EMIT OutputText(line);
    }

    // The crawler thread prepared the page, for the site the crawl is on: a
    // page of a site it has left was dropped above.
    if (!record.prepared || record.preparedFailed) {
        Q_EMIT IndexRowUpdate(rowText, row, 3);
        markUrlDoneHere(url, 2);
        return;
    }
    if (record.textCut)
        Q_EMIT OutputText(m_translator.Translate("%1 is longer than %2 MB: only its first %2 MB are indexed")
                              .arg(rowText, QString::number(kMaxTextBytes / (1024 * 1024))));
    CrawlPageWriter::Job job;
    job.kind = record.notModified || record.keptAfterFailure ? CrawlPageWriter::Kind::Keep
                                                            : CrawlPageWriter::Kind::Store;
    job.keptAfterFailure = record.keptAfterFailure;
    job.storedId = record.storedId;
    job.page = std::move(record.page);
    const bool mayFollow = m_settings.RestrictNumOfIndexFiles != 1
                           || m_sitePagesIndexed < m_settings.NumOfRestrictIndexFiles;
    if (mayFollow) {
        for (const URLNODE &link : record.links) {
            if (!AcceptLink(link.url))
                continue;
            queueUrl(link.url, link.linkKind);
            job.page.links.append(link.url);
        }
    }
    job.rowText = rowText;
    job.row = row;
    job.startPage = url == m_siteUrl;
    // The page's row is finished when the writer has stored it.
    m_writer->add(std::move(job));
    markUrlDoneHere(url, 2);
}

} // namespace vexora::index::spider
