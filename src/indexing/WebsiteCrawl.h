#pragma once

#include "indexing/CrawlRules.h"
#include "indexing/PageText.h"
#include "indexing/Spider.h"
#include "indexing/Words.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vexora {

class IndexDatabase;
class Translator;

namespace index::spider {

class CrawlPageWriter;
struct StoredPageReport;

// What a website crawl needs of the project's options.
struct WebsiteCrawlSettings
{
    int IndexSiteNumMode = 0;     // 0 one site, 1 the website list
    QByteArray siteUrl;           // the one site
    QByteArrayList websites;      // the website list
    int UseThreadNum = 3;
    int RestrictNumOfIndexFiles = 0;
    int NumOfRestrictIndexFiles = 10;
    int IndexStrategy = 0;
    QByteArrayList noIndexList;
    QByteArray UrlFilter;
    // 1: the pages named by the site's sitemaps (those robots.txt names, else
    // /sitemap.xml) are queued like links of the start page.
    int ReadSitemaps = 1;
    // The index holds an earlier crawl of the site: a page stored in it is
    // asked for only if it changed since, and one that did not keeps its row.
    bool conditional = false;
    CrawlRuleSettings rules;
    SpiderSettings spider;
    PageTextSettings pageText;
    WordSettings words;
    // Pages stored per transaction; the rest are committed every tick and at the end.
    int pagesPerCommit = 64;
};

// A website crawl: the URL lists, the one-second tick with its watchdog, the
// crawler threads that fetch, parse and count pages, the sitemap reader, and
// the storing of every fetched page on this object's thread (the main
// thread). The crawl fills an empty database, or with `conditional` brings the
// pages of an earlier crawl up to date.
class CWebsiteCrawl : public QObject, public SpiderHost
{
    Q_OBJECT
public:
    CWebsiteCrawl(WebsiteCrawlSettings settings, IndexDatabase &database,
                  const Translator &translator, DocumentConverter *converter,
                  QObject *parent = nullptr);
    ~CWebsiteCrawl() override;

    // Starts the tick; the first tick seeds the first site.
    void start();
    void StopIndexing();
    bool running() const { return m_timer.isActive() || !m_threads.empty(); }

    // The tick, once a second while the crawl runs; public for tests.
    void IndexingTick();
    bool DispatchUrls();
    bool StartCrawlerThread(const QByteArray &url, int linkKind);
    void ClearUrlLists();
    void ProcessFetchedPage(CThreadData &record);
    bool AcceptLink(const QByteArray &link);

    const std::vector<URLNODE> &pendingUrls() const { return m_pending; }
    const std::vector<URLNODE> &processedUrls() const { return m_processed; }
    int PagesIndexed() const { return m_pagesIndexed; }
    // The start page of a site could not be indexed: the run did not reach that site.
    bool startPageMissed() const { return m_startPagesIndexed < m_startPages; }

    // SpiderHost, called from crawler threads: handed to this object's thread.
    void MarkUrlDone(const QByteArray &url, int state) override;
    void errorLine(const QString &text) override;
    void PageFetched(CThreadData &record) override;
    void CrawlerEnded(CSpiderThread *thread) override;

Q_SIGNALS:
    void OutputText(const QString &text);
    void ErrorText(const QString &text);
    void IndexRowUpdate(const QString &url, int row, int action);
    void IndexingFinished(int pagesIndexed);

private:
    // PDF, office and other documents that are read through a converter.
    static bool isConvertedDocument(const ClassifiedName &name);
    // The LinkKind a fetched page's links grow from, after its redirect; none
    // when the redirect leaves the site and the rules do not follow it.
    std::optional<int> followedLinkKind(const CThreadData &record) const;
    // The name a page is stored under: its address within the site.
    QByteArray storedFileName(const QByteArray &url, const QByteArray &siteBase) const;
    // The links of a page the server did not send again, from those stored
    // with it, as its crawl would have found them.
    std::vector<URLNODE> storedPageLinks(const CThreadData &record, int linkKind, const QByteArray &siteUrl) const;
    // Reads, parses and counts a fetched page into page, and extracts its links
    // (unchecked) for a crawl of siteUrl. Safe on a crawler thread with a word
    // counter of its own. False when the page failed.
    bool preparePage(CThreadData &record, const ClassifiedName &name, const QByteArray &fileName, int linkKind,
                     const QByteArray &siteUrl, WordCounter &words, CIndexedPageData &page,
                     std::vector<URLNODE> &links) const;
    void markUrlDoneHere(const QByteArray &url, int state);
    void crawlerEndedHere(CSpiderThread *thread);
    // The address of a site in the form the crawl compares addresses in.
    static QByteArray siteAddress(const QByteArray &url);
    void seedSite(const QByteArray &written);
    // Reads the sitemaps of the site and resolves their addresses on a thread
    // of their own; the site is not done before they are read.
    void startSitemaps(const QByteArray &siteUrl, QByteArrayList named);
    // Queues a batch of resolved addresses from the sitemaps.
    void sitemapBatch(const QByteArray &siteUrl, const std::vector<URLNODE> &links);
    // The end of the sitemaps: read addresses were read in all; takenAtLimit,
    // unless -1, is how many of the site's own the crawl took before its bound.
    void sitemapsRead(const QByteArray &siteUrl, qsizetype read, const QByteArrayList &failed,
                      const QStringList &refused, qsizetype takenAtLimit);
    // Why a download of the site's own files was refused, for the log.
    QString refusalText(const FetchRefusal &refusal) const;
    void endSitemapThread();
    void finish();
    // A page the writer has stored (or failed to), or the end of its work.
    void pageStored(const StoredPageReport &report);
    // A page of the last crawl whose request the watchdog gave up keeps its copy.
    void keepAfterTimeOut(CThreadData &record);
    // Appends a new URL to the pending list.
    void queueUrl(const QByteArray &url, int linkKind);

    WebsiteCrawlSettings m_settings;
    IndexDatabase &m_database;
    const Translator &m_translator;
    PageText m_pageText;
    DocumentReader m_reader;
    WildcardList m_noIndex;
    QTimer m_timer;
    QByteArray m_siteUrl;
    QByteArray m_siteBase; // the folder of the current site's URL
    std::shared_ptr<const SiteScope> m_scope; // of the current site
    // The robots.txt rules of each site crawled, by origin.
    std::map<QByteArray, std::shared_ptr<const RobotsRules>> m_robots;
    std::set<QByteArray> m_robotsTooComplex; // the origins said so in the log
    int m_nextSiteIndex = 0;
    int m_pagesIndexed = 0;
    int m_pagesUnchanged = 0;
    int m_pagesKeptAfterFailure = 0;
    int m_sitePagesIndexed = 0;
    int m_startPages = 0;
    int m_startPagesIndexed = 0;
    bool m_finishPending = false;
    bool m_finished = false;
    std::vector<URLNODE> m_pending;
    std::vector<URLNODE> m_processed;
    // Normalised forms of every URL in either list, for the duplicate test.
    UrlListIndex m_known;
    std::vector<std::unique_ptr<CSpiderThread>> m_threads; // fetching a page
    std::vector<std::unique_ptr<CSpiderThread>> m_idleThreads; // waiting for the next one
    std::atomic<bool> m_stopping{false};
    // The sitemaps give a crawl at most this many addresses (and bytes of
    // them), in batches of kSitemapBatch, of which kMostSitemapBatches wait
    // to be queued at most.
    static constexpr qsizetype kMostSitemapPages = 500000;
    static constexpr qint64 kMostSitemapBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kSitemapBatch = 1000;
    static constexpr int kMostSitemapBatches = 4;
    std::unique_ptr<QThread> m_sitemapThread;
    std::atomic<bool> m_sitemapStop{false};
    std::atomic<bool> m_sitemapEnough{false}; // the site's page limit is reached
    std::mutex m_sitemapMutex;
    std::condition_variable m_sitemapRoom;
    int m_sitemapBatches = 0; // handed over and not queued yet
    int m_sitemapAdded = 0;
    // The writer stores pages while this thread looks up the stored ones.
    std::mutex m_databaseMutex;
    std::unique_ptr<CrawlPageWriter> m_writer;
};

} // namespace index::spider

using index::spider::CWebsiteCrawl;
using index::spider::WebsiteCrawlSettings;

} // namespace vexora
