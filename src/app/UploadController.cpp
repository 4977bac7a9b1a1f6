/*
 * Turns the open project's upload options into transfer settings and hands uploads to the transfer
 * manager, which reports through the app's log and dialogs. Before an upload, withTemplateFiles
 * adds the template set's files that the build left in the output folder, using the upload record
 * to skip those this target already has when UploadNoTemplate is set. StartUpload takes the
 * project's run lock first, and a scope guard calls unlockIdleProjectRuns on every return after
 * that. When a burst ends, onUploadFinished passes the counts on, moves an unattended run to its
 * next project and releases idle run locks again.
 */
#include "app/UploadController.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"
#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>

namespace vexora {

namespace {

// Both callbacks hold app by reference, so the report must not outlive it; ask counts only a Yes
// answer as true.
publish::TransferReport reportFor(VexoraApp &app)
{
    publish::TransferReport report;
    report.output = [&app](const QString &line) { app.log().OutputLog(line); };
    report.ask = [&app](const QString &text) { return app.dialogs().question(text) == Answer::Yes; };
    return report;
}

// The first key of the user's that SFTP can use.
QString userKeyFile()
{
    // Looks in the home folder's .ssh in the order ed25519, ECDSA, RSA and takes the first file
    // found; an empty path when there is none.
    const QDir ssh(QDir::homePath() + QStringLiteral("/.ssh"));
    for (const char *name : { "id_ed25519", "id_ecdsa", "id_rsa" }) {
        if (ssh.exists(QLatin1String(name)))
            return ssh.filePath(QLatin1String(name));
    }
    return {};
}

} // namespace

UploadController::UploadController(VexoraApp &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_manager(app.translator(), reportFor(app))
{
    // Every burst's end reaches onUploadFinished, which passes the counts on and moves an
    // unattended run.
    connect(&m_manager, &publish::TransferManager::uploadFinished, this, &UploadController::onUploadFinished);
}

QStringList UploadController::standardOutputNames()
{
    return { QStringLiteral("search.html"), QStringLiteral("searchfunc.js"), QStringLiteral("webdata.js"),
        QStringLiteral("search.asp"), QStringLiteral("searchfunc.asp"), QStringLiteral("webdata.asp"),
        QStringLiteral("IndexData.mdb"), QStringLiteral("search.php"), QStringLiteral("searchfunc.php"),
        QStringLiteral("webdata.php"), QStringLiteral("config.php"), QStringLiteral("installdb.php"),
        QStringLiteral("framesearch.html"), QStringLiteral("result.html") };
}

publish::UploadSettings UploadController::uploadSettings() const
{
    const ProjectOptions &o = m_app.options();
    publish::UploadSettings s;
    s.host = o.UploadFTPHost;
    // A port outside 1 to 65535, such as the 0 of a default record or 70000, falls back to 21.
    s.port = o.UploadFTPPort > 0 && o.UploadFTPPort < 65536 ? o.UploadFTPPort : 21;
    s.passive = o.UploadFTPUsePASV != 0;
    s.user = o.UploadFTPUserName;
    s.password = o.UploadFTPPassword;
    // At least one try is always made, and a negative delay becomes 0.
    s.retry = std::max(1, o.UploadFTPRetry);
    s.retryDelay = std::max(0, o.UploadFTPRetryDelay);
    s.serverFolder = o.UploadServerFolder;
    // Any value other than 1 or 2 reads as plain FTP.
    s.protocol = o.UploadProtocol == 2 ? publish::UploadProtocol::Sftp
        : o.UploadProtocol == 1        ? publish::UploadProtocol::Ftps
                                       : publish::UploadProtocol::Ftp;
    // Zero or negative means 4 jobs at a time.
    s.maxConnections = o.UploadMaxConnections > 0 ? o.UploadMaxConnections : 4;
    // Only exactly 1 turns this on.
    s.onlyChanged = o.UploadOnlyChanged == 1;
    s.knownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
    s.privateKeyFile = userKeyFile();
    return s;
}

QString UploadController::recordPath() const
{
    return m_app.settings().ProjectsDir + m_app.CurProject() + QStringLiteral("/Uploads.ini");
}

QStringList UploadController::templateFileNames() const
{
    const ProjectOptions &o = m_app.options();
    // The build said so when the name is none; it built the default set.
    const QString folder = build::TemplateSetFolder(m_app.folders().templateFolder,
        m_app.folders().userTemplateFolder, o.ScriptType, QFile::decodeName(o.SelTemplateName));
    QStringList names;
    // Subfolders are walked too, so a name can hold a path such as "images/logo.gif"; sorting
    // gives a fixed order.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

QStringList UploadController::withTemplateFiles(QStringList names) const
{
    const bool leaveOutSent = m_app.options().UploadNoTemplate != 0;
    const publish::UploadRecord record(recordPath());
    const QByteArray target = publish::UploadRecord::targetKey(uploadSettings());
    const QDir output(QFile::decodeName(m_app.options().OutputPath));
    for (const QString &name : templateFileNames()) {
        // The build removes the pages of the result windows it does not use.
        if (!output.exists(name))
            continue;
        // Left out only once this server folder has it: an engine without
        // its style sheet and pictures is no engine.
        if (leaveOutSent && record.sent(target, name))
            continue;
        // A name the caller already listed is not added a second time.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

bool UploadController::StartUpload(const QString &folder, const QStringList &names)
{
    if (m_app.options().UploadFTPHost.trimmed().isEmpty()) {
        const QString text = QStringLiteral("%1. %2?").arg(
            m_app.Translate("You need to config upload FTP before upload"), m_app.Translate("Do you want to continue"));
        // In an unattended run no dialog is shown; the missing host is logged as an error. Either
        // way nothing starts.
        if (!m_app.autoRunList().empty())
            m_app.logError(m_app.Translate("You need to config upload FTP before upload"));
        else if (m_app.dialogs().question(text) == Answer::Yes)
            Q_EMIT optionsRequested();
        return false;
    }
    // lockProjectRun tells the user why on its own when the lock cannot be had.
    if (!m_app.lockProjectRun())
        return false;
    // Runs on every return from here on, whether or not the manager started anything.
    const auto unlock = qScopeGuard([this] { m_app.unlockIdleProjectRuns(); });
    return m_manager.StartUpload(
        folder, names, uploadSettings(), publish::UploadRecord(recordPath()));
}

void UploadController::onUploadFinished(int finished, int failed)
{
    Q_EMIT uploadFinished(finished, failed);
    // A failed upload counts the project as failed.
    if (!m_app.autoRunList().empty())
        m_app.AdvanceAutoRun(m_app.CurProject(), failed == 0 ? 1 : 0);
    // Releases the run locks unless indexing is still busy.
    m_app.unlockIdleProjectRuns();
}

} // namespace vexora
