#include "app/IndexingController.h"

#include "app/Dialogs.h"
#include "app/ThreadWait.h"
#include "app/VexoraApp.h"
#include "indexing/DocumentConverters.h"
#include "indexing/FolderIndexer.h"
#include "indexing/WebsiteCrawl.h"
#include "util/Wildcard.h"
#include "platform/FileSystem.h"
#include "platform/HandOff.h"

#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

namespace vexora {

using index::indexfolder::CIndexFolderThread;
using index::indexfolder::FolderIndexSettings;

void IndexFilesModel::clear()
{
    m_rows.clear();
    m_done = 0;
    Q_EMIT cleared();
}

void IndexFilesModel::update(const QString &page, int row, int action)
{
    if (action >= 2)
        ++m_done;
    if (!m_keepRows) {
        if (m_countRows && action >= 2)
            Q_EMIT counted();
        return;
    }
    const int index = row - 1;
    if (action == 0) {
        const int at = index < 0 || index > int(m_rows.size()) ? int(m_rows.size()) : index;
        m_rows.insert(m_rows.begin() + at, {page, 1});
        Q_EMIT rowInserted(at);
        Q_EMIT rowChanged(at);
        return;
    }
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[size_t(index)].state = action;
    Q_EMIT rowChanged(index);
}

bool isLocalPath(const QByteArray &source)
{
    return source.startsWith('/') || source.startsWith("~/")
           || (source.size() >= 2 && (source[1] == ':' || source.startsWith("\\\\")));
}

namespace {

QByteArray expandHome(const QByteArray &path)
{
    if (path.startsWith("~/"))
        return QFile::encodeName(QDir::homePath()) + path.mid(1);
    return path;
}

PageTextSettings pageTextSettings(const ProjectOptions &o, const GlobalSettings &g)
{
    PageTextSettings s;
    s.HtmlFileType = o.HtmlFileType;
    s.TextFileType = o.TextFileType;
    s.MultimediaType = o.MultimediaType;
    s.IndexLargeFileRestrict = o.IndexLargeFileRestrict;
    s.IndexLargeFileRestrictKB = o.IndexLargeFileRestrictKB;
    s.GetDocProperty = o.GetDocProperty;
    s.RespectRobotsMeta = o.RespectRobotsMeta;
    s.ScriptType = o.ScriptType;
    s.SelCodePage = o.SelCodePage;
    s.TempDir = g.TempDir;
    return s;
}

WordSettings wordSettings(const ProjectOptions &o)
{
    WordSettings s;
    s.ExcludedSearchWords = o.ExcludedSearchWords;
    s.SelCodePage = o.SelCodePage;
    s.IndexStrategy = o.IndexStrategy;
    s.DefaultWebpages = o.DefaultWebpages;
    return s;
}

FolderIndexSettings folderSettings(const ProjectOptions &o, const GlobalSettings &g)
{
    FolderIndexSettings s;
    s.IndexSiteNumMode = o.IndexSiteNumMode;
    s.folder = expandHome(o.OneFolderUrl);
    for (const INDEXFOLDERSNODE &node : o.IndexFolders)
        s.folders.emplace_back(expandHome(node.folder), node.address);
    s.noIndexList = o.NoIncFileList;
    s.IndexNoType = o.IndexNoType;
    s.IndexNoTypeAs = o.IndexNoTypeAs;
    s.RestrictNumOfIndexFiles = o.RestrictNumOfIndexFiles;
    s.NumOfRestrictIndexFiles = o.NumOfRestrictIndexFiles;
    s.IndexStrategy = o.IndexStrategy;
    s.followLinksOutside = o.FollowLinksOutsideFolder == 1;

    s.pageText = pageTextSettings(o, g);
    s.words = wordSettings(o);
    return s;
}

WebsiteCrawlSettings crawlSettings(const ProjectOptions &o, const GlobalSettings &g)
{
    WebsiteCrawlSettings s;
    s.IndexSiteNumMode = o.IndexSiteNumMode;
    s.siteUrl = o.OneFolderUrl;
    for (const INDEXWEBSITESNODE &site : o.IndexWebsites)
        s.websites.append(site.address);
    s.UseThreadNum = o.UseThreadNum;
    s.RestrictNumOfIndexFiles = o.RestrictNumOfIndexFiles;
    s.NumOfRestrictIndexFiles = o.NumOfRestrictIndexFiles;
    s.IndexStrategy = o.IndexStrategy;
    s.noIndexList = o.NoIncFileList;
    s.UrlFilter = o.UrlFilter;
    s.ReadSitemaps = o.ReadSitemaps;

    CrawlRuleSettings &r = s.rules;
    r.RespectRobotsTxt = o.RespectRobotsTxt;
    r.RespectRobotsMeta = o.RespectRobotsMeta;
    r.IndexSubDomainPage = o.IndexSubDomainPage;
    r.FollowLinksofSubDomainPage = o.FollowLinksofSubDomainPage;
    r.IndexRedirectPage = o.IndexRedirectPage;
    r.FollowLinksofRedirectPage = o.FollowLinksofRedirectPage;
    r.IndexAffiliateLinkPage = o.IndexAffiliateLinkPage;
    r.FollowLinksofAffiliateLinkPage = o.FollowLinksofAffiliateLinkPage;
    r.FollowLinksofAllSites = o.FollowLinksofAllSites;
    r.IgnoreLinksParameters = o.IgnoreLinksParameters;
    r.DefaultWebpages = o.DefaultWebpages;
    r.TempDir = g.TempDir;

    SpiderSettings &h = s.spider;
    h.TimeOut = o.TimeOut;
    h.UseProxyType = o.UseProxyType;
    h.ProxyServer = o.ProxyServer;
    h.ProxyPort = o.ProxyPort;
    for (const INDEXLOGINNODE &login : o.IndexLogins)
        h.logins.push_back({login.website, {login.user, login.password}});
    h.TempDir = g.TempDir;

    s.pageText = pageTextSettings(o, g);
    s.words = wordSettings(o);
    return s;
}

// What a crawl's pages depend on besides the pages themselves: the options
// that shape their words, names and links, and this program. A page kept from
// an earlier crawl made otherwise would not be what this crawl makes of it.
QByteArray crawlStamp(const ProjectOptions &o)
{
    QByteArray stamp = QCoreApplication::applicationVersion().toUtf8() + ' ' + QByteArray::number(kIndexSchemaVersion);
    for (const int value : { o.IndexSiteNumMode, o.IndexLargeFileRestrict, o.IndexLargeFileRestrictKB,
                             o.GetDocProperty, o.RespectRobotsMeta, o.ScriptType, o.SelCodePage, o.IndexStrategy,
                             o.IgnoreLinksParameters, o.FollowLinksofAllSites })
        stamp += ' ' + QByteArray::number(value);
    for (const QByteArray &text : QByteArrayList { o.OneFolderUrl, o.ExcludedSearchWords, o.HtmlFileType,
                                                   o.TextFileType, o.MultimediaType }
                                      + o.DefaultWebpages)
        stamp += '\n' + text;
    return QCryptographicHash::hash(stamp, QCryptographicHash::Sha256).toHex();
}

constexpr char kCrawlStampName[] = "CrawlOptions";

} // namespace

IndexingController::IndexingController(VexoraApp &app, QObject *parent)
    : QObject(parent), m_app(app), m_build(app)
{
}

IndexingController::~IndexingController()
{
    if (m_folderThread) {
        // Nobody is left to answer its notices: let it run out without waiting.
        m_folderThread->disconnect(this);
        m_folderThread->requestStop();
        {
            // Unblock an indexer that waits for room in a full queue.
            std::lock_guard lock(m_progressMutex);
            m_progress.clear();
        }
        m_progressShown.notify_all();
        WaitReleasingNotices(*m_folderThread, this);
    }
    // A crawl's writer stores the pages it holds before the index closes.
    m_crawl.reset();
    // The end of a run is left to finish: the index is not given up half made.
    if (m_closingThread.joinable())
        m_closingThread.join();
    m_database.CloseIndexDatabase();
}

QString IndexingController::databasePath() const
{
    return projectDatabasePath(m_app);
}

bool IndexingController::resetDatabase(const char *failureFormat)
{
    const QString target = databasePath();
    const QString templateFile = m_app.folders().scriptFolder + QLatin1Char('/')
                                 + QLatin1String(kIndexDatabaseFile);
    QString error;
    if (fs::exists(templateFile)) {
        if (ReplaceWithTemplate(templateFile, target, &error))
            return true;
        m_app.dialogs().message(QString::fromLatin1(failureFormat).arg(templateFile, target, error));
        return false;
    }
    // No prepared template: make the empty database from the schema itself.
    const QString schemaFile = m_app.folders().scriptFolder + QLatin1Char('/')
                               + QLatin1String(kIndexSchemaFile);
    QFile schema(schemaFile);
    if (!schema.open(QIODevice::ReadOnly)) {
        m_app.dialogs().message(
                QString::fromLatin1(failureFormat).arg(schemaFile, target, schema.errorString()));
        return false;
    }
    if (!CreateTemplateDatabase(target, schema.readAll(), &error)) {
        m_app.dialogs().message(QString::fromLatin1(failureFormat).arg(schemaFile, target, error));
        return false;
    }
    return true;
}

bool IndexingController::openDatabase()
{
    m_database.setCharacterSet(m_app.options().SelCodePage);
    QString error;
    if (m_database.OpenIndexDatabase(databasePath(), &error, IndexDatabase::Check::Always))
        return true;
    // A file that is no index of ours (damaged, or not a database at all) is
    // reported and replaced by an empty one; the run then indexes everything.
    m_app.dialogs().message(error);
    if (!resetDatabase("Overwrite file '%2' with '%1' failure! \n%3"))
        return false;
    m_reIndexAll = true;
    if (m_database.OpenIndexDatabase(databasePath(), &error))
        return true;
    m_app.dialogs().message(error);
    return false;
}

bool IndexingController::StartIndexing(bool reIndexAll)
{
    if (!m_app.ProjectOpen() || isIndexing() || !m_app.lockProjectRun())
        return false;
    // A run that did not start gives the project free again.
    const auto unlock = qScopeGuard([this] { m_app.unlockIdleProjectRuns(); });
    m_app.projects().Save();
    const QString database = databasePath();
    if (reIndexAll)
        QFile::remove(database);
    m_app.log().clear();
    m_app.log().OutputLog(QStringLiteral("--------------------------%1: %2--------------------------\r\n")
                                  .arg(m_app.Translate("Project"), m_app.CurProject()));
    m_reIndexAll = reIndexAll;

    ProjectOptions &options = m_app.options();
    bool nothingToIndex;
    if (options.IndexSiteNumMode == 0) {
        nothingToIndex = options.OneFolderUrl.isEmpty();
        m_indexKind = isLocalPath(options.OneFolderUrl) ? 1 : 0;
    } else {
        m_indexKind = options.MultipleSitesMode;
        nothingToIndex = m_indexKind == 0 ? options.IndexWebsites.empty() : options.IndexFolders.empty();
    }
    if (nothingToIndex) {
        m_app.dialogs().message(
                m_app.Translate("Please input websites or folders in the \"Files\" page first."));
        return false;
    }
    const int schema = fs::exists(database) ? IndexSchemaVersion(database) : 0;
    if (!fs::exists(database)) {
        m_reIndexAll = true;
        resetDatabase("Copy file '%1' to '%2' failure! \n%3");
    } else if (schema > 0 && schema < kOldestReadableIndexSchema) {
        // An index of an earlier version keeps its texts in another form.
        m_app.log().OutputLog(m_app.Translate(
            "The index was made by an earlier version: every page is indexed again."));
        m_reIndexAll = true;
        resetDatabase("Overwrite file '%2' with '%1' failure! \n%3");
    } else if (options.IndexSiteNumMode == 0 && options.IndexedOneFolderUrl != options.OneFolderUrl) {
        m_reIndexAll = true;
        resetDatabase("Overwrite file '%2' with '%1' failure! \n%3");
    }
    if (!openDatabase())
        return false;
    QString error;
    if (m_indexKind == 0) {
        // A crawl keeps the pages of the last one and asks the server only for
        // changes, unless the user wants every page again or the pages were
        // made otherwise; then it starts from an empty index.
        const QByteArray stamp = crawlStamp(options);
        const QByteArray stored = m_database.readInfo(kCrawlStampName);
        if (!m_reIndexAll && (options.DownloadAllPages == 1 || stored != stamp)) {
            if (options.DownloadAllPages != 1 && !stored.isEmpty())
                m_app.log().OutputLog(m_app.Translate(
                    "The pages were indexed with other options or by another version: every page is downloaded "
                    "again."));
            m_database.CloseIndexDatabase();
            m_reIndexAll = true;
            if (!resetDatabase("Overwrite file '%2' with '%1' failure! \n%3") || !openDatabase())
                return false;
        }
        if (!m_database.writeInfo(kCrawlStampName, stamp, &error))
            m_app.logError(error);
    }
    if (!m_database.ResetVisited(&error)) {
        m_app.dialogs().message(error);
        m_database.CloseIndexDatabase();
        return false;
    }

    if (m_reIndexAll && !m_database.beginBulkLoad(&error))
        m_app.logError(error);
    m_indexingIdle = 0;
    m_stopped = false;
    m_indexFiles.clear();
    const QByteArray replaceURL = options.ReplaceURL;
    const QByteArray indexedFolder = options.IndexedOneFolderUrl;
    if (options.IndexSiteNumMode == 0 && options.CheckReplacePath == 0)
        options.ReplaceURL = m_indexKind == 0 ? UrlBaseFolder(options.OneFolderUrl).value_or(QByteArray())
                                              : options.OneFolderUrl;
    // Results never lead to the example address a new project starts with:
    // a crawled site has its own address, and a folder's owner is told.
    if (options.IndexSiteNumMode == 0 && options.UseLinksType == 1 && options.CheckReplacePath != 0
        && options.ReplaceURL == kExampleReplaceUrl) {
        const std::optional<QByteArray> base
            = m_indexKind == 0 ? UrlBaseFolder(options.OneFolderUrl) : std::optional<QByteArray>();
        if (base) {
            options.ReplaceURL = *base;
            m_app.logNotice(QStringLiteral("Result links start with %1, the address of the crawled site, in place "
                                           "of the example address %2 on the Files page.")
                                .arg(QString::fromUtf8(*base), QLatin1String(kExampleReplaceUrl)));
        } else {
            m_app.showNotice(QStringLiteral("Result links start with the example address %1: type your site's "
                                            "address for it on the Files page.")
                                 .arg(QLatin1String(kExampleReplaceUrl)));
        }
    }
    options.IndexedOneFolderUrl = options.IndexSiteNumMode == 0 ? options.OneFolderUrl : QByteArray();
    // Saved at once when they changed: otherwise the next start of the program
    // would find the old folder and index it again from nothing.
    if (options.ReplaceURL != replaceURL || options.IndexedOneFolderUrl != indexedFolder)
        m_app.projects().SaveChangedOptions();
    if (m_indexKind == 0)
        startCrawl();
    else
        startFolderThread();
    return true;
}

DocumentConverter *IndexingController::converter()
{
    if (m_converter)
        return m_converter;
    ConverterSettings settings;
    settings.toolsFolder = m_app.folders().toolsFolder;
    // A hand-edited file may hold 0 or less; the page allows 1 to 3600.
    settings.timeLimitSeconds = std::clamp(m_app.options().ConvertTimeLimit, 1, 3600);
    settings.SelCodePage = m_app.options().SelCodePage;
    m_programConverters = std::make_unique<ProgramConverters>(settings, m_app.translator());
    return m_programConverters.get();
}

void IndexingController::startCrawl()
{
    WebsiteCrawlSettings settings = crawlSettings(m_app.options(), m_app.settings());
    settings.conditional = !m_reIndexAll;
    m_crawl = std::make_unique<CWebsiteCrawl>(std::move(settings), m_database, m_app.translator(), converter());
    CWebsiteCrawl *crawl = m_crawl.get();
    // The crawl runs on this thread: its reports are shown as they come.
    connect(crawl, &CWebsiteCrawl::OutputText, this,
            [this](const QString &text) { m_app.log().OutputLog(text); });
    connect(crawl, &CWebsiteCrawl::ErrorText, this, [this](const QString &text) { m_app.logError(text); });
    connect(crawl, &CWebsiteCrawl::IndexRowUpdate, this,
            [this](const QString &url, int row, int action) { m_indexFiles.update(url, row, action); });
    connect(crawl, &CWebsiteCrawl::IndexingFinished, this, &IndexingController::onIndexingFinished,
            Qt::QueuedConnection);
    crawl->start();
}

void IndexingController::startFolderThread()
{
    FolderIndexSettings settings = folderSettings(m_app.options(), m_app.settings());
    settings.reIndexAll = m_reIndexAll;
    m_folderThread = std::make_unique<CIndexFolderThread>(std::move(settings), m_database,
                                                          m_app.translator(), converter());
    CIndexFolderThread *thread = m_folderThread.get();
    // The reports are taken on the indexer's own thread and queued in order.
    const auto direct = Qt::DirectConnection;
    connect(thread, &CIndexFolderThread::OutputText, this,
            [this](const QString &text) { queueProgress({Progress::Line, text}); }, direct);
    connect(thread, &CIndexFolderThread::ErrorText, this,
            [this](const QString &text) { queueProgress({Progress::Error, text}); }, direct);
    // Without a window nothing shows the rows: they are not even queued,
    // unless a progress line counts them.
    if (m_indexFiles.countsRows())
        connect(thread, &CIndexFolderThread::IndexRowUpdate, this,
                [this](const QString &path, int row, int action) {
                    queueProgress({Progress::Row, path, row, action});
                },
                direct);
    // A message box waits for the user: what came before it is shown first.
    connect(thread, &CIndexFolderThread::Message, this,
            [this, thread](const QString &text) {
                flushProgress();
                m_app.dialogs().message(text);
                HandOffReturned(thread);
            },
            Qt::BlockingQueuedConnection);
    connect(thread, &CIndexFolderThread::IndexingFinished, this,
            &IndexingController::onIndexingFinished, Qt::QueuedConnection);
    m_progressTimer.setInterval(50);
    connect(&m_progressTimer, &QTimer::timeout, this, &IndexingController::showProgress,
            Qt::UniqueConnection);
    m_progressTimer.start();
    thread->start();
}

void IndexingController::queueProgress(Progress item)
{
    constexpr size_t kMostPending = 4096;
    std::unique_lock lock(m_progressMutex);
    m_progressShown.wait(lock, [this] { return m_progress.size() + m_unshown < kMostPending; });
    m_progress.push_back(std::move(item));
    // Half full: the main thread is asked at once rather than at its next
    // timer tick, so that a fast indexer does not wait for it.
    if (m_progress.size() >= kMostPending / 2 && !m_showAsked) {
        m_showAsked = true;
        QMetaObject::invokeMethod(this, &IndexingController::showProgress, Qt::QueuedConnection);
    }
}

void IndexingController::showProgress()
{
    showQueued(false);
}

void IndexingController::flushProgress()
{
    showQueued(true);
}

void IndexingController::showQueued(bool all)
{
    // Long enough for hundreds of rows, short enough not to be seen.
    constexpr qint64 kSliceMs = 10;
    {
        std::lock_guard lock(m_progressMutex);
        std::move(m_progress.begin(), m_progress.end(), std::back_inserter(m_showing));
        m_progress.clear();
        m_showAsked = false;
        m_unshown = m_showing.size();
    }
    QElapsedTimer clock;
    clock.start();
    while (!m_showing.empty()) {
        if (!all && clock.elapsed() >= kSliceMs) {
            // The rest after whatever else waits in the event loop.
            if (!m_sliceQueued) {
                m_sliceQueued = true;
                QTimer::singleShot(0, this, [this] {
                    m_sliceQueued = false;
                    showProgress();
                });
            }
            break;
        }
        const Progress item = std::move(m_showing.front());
        m_showing.pop_front();
        switch (item.kind) {
        case Progress::Line:
            m_app.log().OutputLog(item.text);
            break;
        case Progress::Error:
            m_app.logError(item.text);
            break;
        case Progress::Row:
            m_indexFiles.update(item.text, item.row, item.action);
            break;
        }
    }
    {
        std::lock_guard lock(m_progressMutex);
        m_unshown = m_showing.size();
    }
    m_progressShown.notify_all();
}

void IndexingController::StopIndexing()
{
    // The pages are all in: what is left of the run no longer stops.
    if (m_closing)
        return;
    if (isIndexing())
        m_stopped = true;
    if (m_folderThread)
        m_folderThread->requestStop();
    if (m_crawl)
        m_crawl->StopIndexing();
}

void IndexingController::onIndexingFinished(int filesIndexed)
{
    // What the indexer reported is shown first, a slice at a time, so that the
    // end of a run that left the window far behind does not hold it either.
    bool drained = false;
    {
        std::lock_guard lock(m_progressMutex);
        drained = m_progress.empty() && m_showing.empty();
    }
    if (!drained) {
        showProgress();
        QTimer::singleShot(0, this, [this, filesIndexed] { onIndexingFinished(filesIndexed); });
        return;
    }
    // A run that missed its folder or its start page, or that was stopped,
    // holds only part of the site: it removes nothing from the index and does
    // not replace the search engine built before.
    // A storage fault (a full disk, a damaged index) fails the run the same way.
    m_fault = m_database.fault();
    const bool failed = (m_folderThread && m_folderThread->folderMissing())
                        || (m_crawl && m_crawl->startPageMissed()) || m_fault != IndexFault::None;
    const bool partial = failed || m_stopped;
    if (m_folderThread) {
        m_folderThread->wait();
        m_folderThread.reset();
    }
    m_progressTimer.stop();
    flushProgress();
    m_crawl.reset();
    // Removing the pages not visited, making the word index and compacting
    // take seconds on a large site: they run beside the window, whose reports
    // come in order through its event loop. The run counts as under way until
    // they are done.
    const auto onWindow = [this](std::function<void()> call) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    };
    IndexDatabaseReport report;
    report.output = [this, onWindow](const QString &text) { onWindow([this, text] { m_app.log().OutputLog(text); }); };
    report.error = [this, onWindow](const QString &text) { onWindow([this, text] { m_app.logError(text); }); };
    report.message = [this, onWindow](const QString &text) {
        onWindow([this, text] { m_app.dialogs().message(text); });
    };
    const bool compress = m_app.options().AutoCompressDB == 1 && !partial;
    const bool stopped = m_stopped;
    m_closing = true;
    m_closingThread = std::thread([this, compress, report, onWindow, filesIndexed, failed, stopped] {
        m_database.RemoveUnvisitedAndCompact(compress, m_app.translator(), report);
        onWindow([this, filesIndexed, failed, stopped] { endRun(filesIndexed, failed, stopped); });
    });
}

QString IndexingController::faultText(IndexFault fault) const
{
    const QString index = QDir::toNativeSeparators(databasePath());
    switch (fault) {
    case IndexFault::Full:
        return m_app.Translate("The disk that holds the index %1 is full: the index could not be written. Free some "
                               "space, then index again.")
            .arg(index);
    case IndexFault::ReadOnly:
        return m_app.Translate("The index %1 cannot be written: the file or its folder is read-only. Make it "
                               "writable, then index again.")
            .arg(index);
    case IndexFault::Io:
        return m_app.Translate("The disk failed to read or write the index %1. Check the disk, then index again.")
            .arg(index);
    case IndexFault::Damaged:
        return m_app.Translate("The index %1 is damaged. Index all pages again to make it anew: Build > Re-Index All "
                               "Pages in the window, or vexora index --all %2.")
            .arg(index, m_app.CurProject());
    case IndexFault::None:
        break;
    }
    return {};
}

void IndexingController::endRun(int filesIndexed, bool failed, bool stopped)
{
    if (m_closingThread.joinable())
        m_closingThread.join();
    m_closing = false;
    const bool partial = failed || stopped;
    const ProjectOptions &options = m_app.options();
    m_indexingIdle = 1;
    const char *end = failed ? "Indexing failed" : stopped ? "Indexing stopped" : "Indexing finished";
    m_app.log().OutputLog(
        QStringLiteral("\r\n%1 -  %2 %3\r\n")
            .arg(m_app.Translate(end), QString::number(filesIndexed),
                m_app.Translate("file(s) have been indexed")));
    if (m_fault != IndexFault::None)
        m_app.logError(faultText(m_fault));
    Q_EMIT indexingFinished(filesIndexed);

    if (partial) {
        if (options.AutoBuildSearch)
            m_app.log().OutputLog(
                failed ? m_app.Translate("The search engine was not built, so the one built before stays as it was.")
                       : m_app.Translate("The search engine was not built from this partial index: use Build to "
                                         "build it anyway."));
        if (!m_app.autoRunList().empty())
            m_app.AdvanceAutoRun(m_app.CurProject(), 0);
    } else if (options.AutoBuildSearch && m_buildAfterIndexing) {
        if (!m_build.StartBuild() && !m_app.autoRunList().empty())
            m_app.AdvanceAutoRun(m_app.CurProject(), 0);
    } else if (!m_app.autoRunList().empty()) {
        m_app.AdvanceAutoRun(m_app.CurProject(), 1);
    }
    m_app.unlockIdleProjectRuns();
}

} // namespace vexora
