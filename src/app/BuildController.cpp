/*
 * Runs the search-engine build of the open project on a CBuildSearchThread and acts on its end.
 * StartBuild checks the project, its index database and any running indexing, then takes the
 * project run lock. It wires the thread's notices to this object with blocking connections, so the
 * build thread waits while each log line, error, message, progress step or finish is handled here.
 * onBuildingFinished marks the build completed and keeps the created files. onThreadFinished,
 * queued after the thread stops, destroys the thread and emits buildEnded, then starts the upload,
 * advances an unattended run or performs the after-build action, releasing the run lock last. A
 * non-null m_thread is what isBuilding reports and what refuses a second StartBuild.
 */
#include "app/BuildController.h"

#include "app/Dialogs.h"
#include "app/IndexingService.h"
#include "app/ProjectManager.h"
#include "app/ThreadWait.h"
#include "app/VexoraApp.h"
#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"
#include "platform/HandOff.h"
#include "store/IndexDatabase.h"

#include <QFile>
#include <QScopeGuard>

namespace vexora {

using build::CBuildSearchThread;

// No separator is added after ProjectsDir because LoadGlobalSettings passes it through
// existingFolderOr, which gives it a trailing separator. The result is ProjectsDir, then the
// project name, then "/", then the database file name.
QString projectDatabasePath(VexoraApp &app)
{
    return app.settings().ProjectsDir + app.CurProject() + QLatin1Char('/')
           + QLatin1String(kIndexDatabaseFile);
}

// Copies the options, folders and user settings as they are at call time; later edits to the
// options do not change the returned value.
build::BuildSettings buildSettings(VexoraApp &app)
{
    const ProjectOptions &o = app.options();
    const GlobalSettings &g = app.settings();
    build::BuildSettings s;
    s.scriptFolder = app.folders().scriptFolder;
    s.templateFolder = app.folders().templateFolder;
    s.userTemplateFolder = app.folders().userTemplateFolder;
    s.databasePath = projectDatabasePath(app);
    // The options hold OutputPath as bytes; decodeName turns them into a QString the way Qt
    // decodes file names.
    s.OutputPath = QFile::decodeName(o.OutputPath);
    s.SelTemplateName = o.SelTemplateName;
    s.ScriptType = o.ScriptType;
    s.UseDatabaseSearch = o.UseDatabaseSearch;
    s.DatabaseType = o.DatabaseType;
    s.OutputWindowType = o.OutputWindowType;
    s.OutPutTarget = o.OutPutTarget;

    s.webData.SelCodePage = o.SelCodePage;
    s.webData.OutDescripMeta = o.OutDescripMeta;
    s.OutputSplitData = o.OutputSplitData;
    s.webData.OutputDateFormat = o.OutputDateFormat;

    build::SearchScriptSettings &c = s.script;
    c.TRANSLATEYourSearch = o.TRANSLATEYourSearch;
    c.TRANSLATENewSearch = o.TRANSLATENewSearch;
    c.TRANSLATECloseWindow = o.TRANSLATECloseWindow;
    c.TRANSLATEFind = o.TRANSLATEFind;
    c.TRANSLATEItems = o.TRANSLATEItems;
    c.TRANSLATEResultPage = o.TRANSLATEResultPage;
    c.TRANSLATEPrevious = o.TRANSLATEPrevious;
    c.TRANSLATENext = o.TRANSLATENext;
    c.MatchingStrategy = o.MatchingStrategy;
    c.SearchStrategy = o.SearchStrategy;
    c.OutputItemsPerPage = o.OutputItemsPerPage;
    c.MatchCaseSensitive = o.MatchCaseSensitive;
    c.SearchWordForms = o.SearchWordForms;
    c.LinkTarget = o.LinkTarget;
    c.OutPutNewWinProp = o.OutPutNewWinProp;
    c.OutPutNewWindowOpenMode = o.OutPutNewWindowOpenMode;
    c.SearchFormFrame = o.SearchFormFrame;
    c.ChangeLinkCaseProp = o.ChangeLinkCaseProp;
    c.NumberSearchResult = o.NumberSearchResult;
    c.OutputMaxCharsPerResultText = o.OutputMaxCharsPerResultText;
    c.OutputResultTitle = o.OutputResultTitle;
    c.OutputResultText = o.OutputResultText;
    c.OutputResultUrl = o.OutputResultUrl;
    c.OutputResultInfo = o.OutputResultInfo;
    c.OutputFileSize = o.OutputFileSize;
    c.OutputFileDate = o.OutputFileDate;
    c.NoHorizLine = o.NoHorizLine;
    c.NoPoweredBy = o.NoPoweredBy;
    // Each style group's ResultStyle fills the font with the same index, for all StyleGroupCount
    // groups.
    for (int group = 0; group < StyleGroupCount; ++group) {
        const ResultStyle &style = o.Styles[size_t(group)];
        build::ResultFont &font = c.fonts[group];
        font.SpecifyClass = style.SpecifyClass;
        font.Class = style.Class;
        font.NoFormat = style.NoFormat;
        font.Size = style.Size;
        font.Face = style.Face;
        font.Shape = style.Shape;
        font.Color = style.Color;
        font.Underline = style.Underline;
    }
    c.DecorateBefore = o.DecorateBefore;
    c.DecorateAfter = o.DecorateAfter;
    c.AddLinksParameters = o.AddLinksParameters;
    c.ExcludedSearchWords = o.ExcludedSearchWords;
    c.IndexSiteNumMode = o.IndexSiteNumMode;
    c.UseLinksType = o.UseLinksType;
    c.ReplaceURL = o.ReplaceURL;
    c.SelCodePage = o.SelCodePage;
    // The maker and web-search strings reach the script settings as UTF-8 bytes.
    c.makerWebsite = g.MakerWebsite.toUtf8();
    c.supportEmail = g.SupportEmail.toUtf8();
    c.makerName = g.MakerName.toUtf8();
    c.webSearchUrl = g.WebSearchURL.toUtf8();

    s.mySql.MySQLHost = o.MySQLHost;
    s.mySql.MySQLUser = o.MySQLUser;
    s.mySql.MySQLPassword = o.MySQLPassword;
    s.mySql.MySQLDatabase = o.MySQLDatabase;
    s.mySql.MySQLTableIndexData = o.MySQLTableIndexData;
    s.mySql.MySQLTableWordList = o.MySQLTableWordList;
    return s;
}

BuildController::BuildController(VexoraApp &app, QObject *parent)
    : QObject(parent), m_app(app), m_upload(app)
{
}

QStringList BuildController::filesToUpload() const
{
    return m_upload.withTemplateFiles(m_createdFiles);
}

BuildController::~BuildController()
{
    // disconnect(this) removes every connection whose receiver is this object, so no lambda
    // capturing this runs once destruction has begun; only then does the wait happen, before the
    // unique_ptr destroys the thread.
    if (m_thread) {
        // Nobody is left to take its notices: the build runs out on its own.
        m_thread->disconnect(this);
        WaitReleasingNotices(*m_thread, this);
    }
}

bool BuildController::StartBuild()
{
    // A call while a build is running returns false without any message. The checks come before
    // lockProjectRun, so none of these refusals needs to release the lock.
    if (!m_app.ProjectOpen() || m_thread)
        return false;
    if (!fs::exists(projectDatabasePath(m_app))) {
        m_app.dialogs().message(m_app.Translate(
                "To build or run the search engine you must index a folder or website first.Please "
                "input websites or folders in the \"Files\" page then press \"Index\" toolbar button "
                "to start indexing."));
        return false;
    }
    if (m_app.indexing() && m_app.indexing()->isIndexing()) {
        m_app.dialogs().message(m_app.translator().TranslateKey(
                "Current indexing work has not been finished yet!Please wait or stop the work to continue.",
                "Current indexing work has not been finished yet!\nPlease wait or stop the work to "
                "continue."));
        return false;
    }
    // From here the project stays locked until the scope guard in onThreadFinished releases it.
    if (!m_app.lockProjectRun())
        return false;
    m_app.log().OutputLog(m_app.Translate("Building") + QStringLiteral("..."));
    // Both are reset before the thread exists, so a build that never reports finishing ends with
    // buildEnded(false) and no stale progress.
    m_progress = 0;
    m_completed = false;
    m_thread = std::make_unique<CBuildSearchThread>(buildSettings(m_app), m_app.translator());
    CBuildSearchThread *thread = m_thread.get();
    // The build waits until each notice has been shown.
    const auto blocking = Qt::BlockingQueuedConnection;
    // The notices are emitted from the build thread; if one were emitted from this object's own
    // thread, a blocking queued connection would deadlock.
    connect(thread, &CBuildSearchThread::LogLine, this,
            [this, thread](const QString &text) {
                m_app.log().OutputLog(text);
                HandOffReturned(thread);
            },
            blocking);
    connect(thread, &CBuildSearchThread::ErrorLine, this,
            [this, thread](const QString &text) {
                m_app.logError(text);
                HandOffReturned(thread);
            },
            blocking);
    connect(thread, &CBuildSearchThread::Message, this,
            [this, thread](const QString &text) {
                m_app.dialogs().message(text);
                HandOffReturned(thread);
            },
            blocking);
    connect(thread, &CBuildSearchThread::Progress, this,
            [this, thread](int percent) {
                m_progress = percent;
                Q_EMIT progressChanged(percent);
                HandOffReturned(thread);
            },
            blocking);
    connect(thread, &CBuildSearchThread::BuildingFinished, this,
            [this, thread](const QStringList &createdFiles, const QString &advice) {
                onBuildingFinished(createdFiles, advice);
                HandOffReturned(thread);
            },
            blocking);
    // Queued rather than blocking, so onThreadFinished runs later on this object's thread, after
    // the thread's run has returned.
    connect(thread, &QThread::finished, this, &BuildController::onThreadFinished, Qt::QueuedConnection);
    thread->start();
    return true;
}

void BuildController::onBuildingFinished(const QStringList &createdFiles, const QString &advice)
{
    // m_completed is set only here, so a thread that stops without emitting BuildingFinished is
    // treated as not completed.
    m_completed = true;
    m_createdFiles = createdFiles;
    m_app.log().OutputLog(
        QStringLiteral("\r\n%1 - %2 %3\r\n")
            .arg(m_app.Translate("Building Finished"), QString::number(createdFiles.size()),
                m_app.Translate("file(s) have been created")));
    // A site too large for its engine is said where the build ends.
    if (!advice.isEmpty())
        m_app.showNotice(advice);
    Q_EMIT buildingFinished(createdFiles);
}

void BuildController::onThreadFinished()
{
    // Returns early when no thread is held, so a finished notice that arrives after the thread was
    // released does nothing.
    if (!m_thread)
        return;
    // wait() makes sure the thread has fully stopped before reset destroys it.
    m_thread->wait();
    m_thread.reset();
    const bool completed = m_completed;
    // buildEnded is emitted before the unlock guard exists, so listeners see the end while the
    // project is still locked.
    Q_EMIT buildEnded(completed);

    // Whatever follows, the project is free once nothing runs any more.
    const auto unlock = qScopeGuard([this] { m_app.unlockIdleProjectRuns(); });
    // A non-empty auto-run list is what marks an unattended run.
    const bool unattended = !m_app.autoRunList().empty();
    if (!completed) {
        // A build that ended early has shown why; an unattended run moves on
        // with this project counted as failed instead of waiting for ever.
        if (unattended)
            m_app.AdvanceAutoRun(m_app.CurProject(), 0);
        return;
    }
    // At most one of these branches runs: the automatic upload, advancing the run with 1, the
    // upload dialog request when ActAfterBuild is 1, or opening the output folder when it is 2.
    // Any other ActAfterBuild value does nothing more.
    if (m_app.options().UploadAutoUpload) {
        // The end of the upload moves an unattended run on.
        if (!m_upload.StartUpload(QFile::decodeName(m_app.options().OutputPath), filesToUpload())
            && unattended)
            m_app.AdvanceAutoRun(m_app.CurProject(), 0);
    } else if (unattended) {
        m_app.AdvanceAutoRun(m_app.CurProject(), 1);
    } else if (m_app.settings().ActAfterBuild == 1) {
        Q_EMIT uploadDialogRequested(filesToUpload());
    } else if (m_app.settings().ActAfterBuild == 2) {
        m_app.dialogs().openExternal(QFile::decodeName(m_app.options().OutputPath));
    }
}

} // namespace vexora
