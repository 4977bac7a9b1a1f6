/*
 * The application core: it sets up the user's folders and language files, loads the global
 * settings and the translator, and gives the rest of the program options contexts, output folders,
 * logging, language switching and the version check. initialize must come before startUp, since
 * startUp reads the CurProject that the loaded settings hold. startUp opens the last project or
 * the first entry of an unattended run list, and AdvanceAutoRun then walks that list one project
 * at a time. A run lock file per project keeps indexing, builds and uploads of one project from
 * running twice; confirmClose and shutDown handle the end of the program.
 */
#include "app/VexoraApp.h"

#include "app/Dialogs.h"
#include "app/IndexingService.h"
#include "platform/CharsetTable.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QMetaObject>

namespace vexora {

VexoraApp::VexoraApp(ProgramFolders folders, SystemLocale locale, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_folders(std::move(folders)),
      m_locale(locale),
      m_dialogs(dialogs),
      m_projects(std::make_unique<ProjectManager>(*this))
{
}

VexoraApp::~VexoraApp() = default;

void VexoraApp::createUserFolders()
{
    for (const QString &folder : {m_folders.defaultProjectsFolder, m_folders.defaultLogsFolder,
                                  m_folders.defaultTempFolder, m_folders.defaultOutputFolder,
                                  m_folders.dataFolder, m_folders.languageFolder}) {
        // A folder that exists is left as it is; a failure is shown and the loop goes on with the
        // next folder.
        if (fs::isFolder(folder))
            continue;
        QString error;
        if (!fs::createFolder(folder, &error))
            m_dialogs.message(QStringLiteral("Create directory '%1' failure! \n%2").arg(folder, error));
    }
    // Comes last, so the language folder has been created before files are copied into it.
    installLanguageFiles();
}

void VexoraApp::installLanguageFiles()
{
    // The language files live where the user may add, edit and rename them. A
    // shipped language the user does not have yet is copied in; the user's own
    // edits are kept. "English.ini" is only the template of new languages, so it
    // follows the shipped one and carries the keys of this version.
    const QString shipped = m_folders.shippedLanguageFolder + QLatin1Char('/');
    const QString user = m_folders.languageFolder + QLatin1Char('/');
    // When both folders are the same place there is nothing to copy.
    if (shipped == user)
        return;
    for (const QString &name : fs::filesMatching(shipped, {QStringLiteral("*.ini")})) {
        const bool isTemplate = name == QLatin1String("English.ini");
        // For example, a missing "German.ini" is copied and an existing one is kept as the user
        // left it, while an "English.ini" that differs from the shipped one is replaced.
        if (fs::exists(user + name)
            && (!isTemplate || fs::sameContents(shipped + name, user + name)))
            continue;
        QString error;
        // A failed copy is shown and the other files are still tried.
        if (!fs::copyFileWritable(shipped + name, user + name, &error))
            m_dialogs.message(QStringLiteral("Copy file '%1' to '%2' failure! \n%3")
                                      .arg(shipped + name, user + name, error));
    }
}

void VexoraApp::initialize()
{
    // Folders are made before the settings are read; the translator is set before Translate words
    // the title, and the default options come last because optionsContext needs both the settings
    // and the translator.
    createUserFolders();
    m_settings = LoadGlobalSettings(m_folders, m_locale, m_dialogs);
    m_translator.setLanguageFile(translatorFile(m_settings.LangFilePath));
    m_languageMenu.build(m_folders.languageFolder, m_settings.LangFilePath);
    m_appTitle = Translate("Vexora Professional");
    m_options = defaultOptions(optionsContext());
}

QString VexoraApp::defaultOutputFolder(const QString &project) const
{
    // Each project builds into a folder of its own, so that no build replaces
    // another project's search engine.
    if (project.isEmpty())
        return m_folders.defaultOutputFolder;
    // For project "Shop" this gives the default output folder plus "Shop/"; with no project it is
    // the shared default folder itself.
    return m_folders.defaultOutputFolder + project + QLatin1Char('/');
}

// Empty input gives the current project's default folder, a relative name such as "site" is put
// under the default output folder, and an absolute path stays where it is; cleanPath removes "."
// and ".." parts and doubled separators before a trailing separator is added.
QString VexoraApp::outputFolderFor(const QString &typed) const
{
    QString folder = typed.trimmed();
    if (folder.isEmpty())
        folder = defaultOutputFolder(m_settings.CurProject);
    else if (QDir::isRelativePath(folder))
        folder = m_folders.defaultOutputFolder + folder;
    return fs::withTrailingSeparator(QDir::cleanPath(folder));
}

OptionsContext VexoraApp::optionsContext() const
{
    OptionsContext context;
    // The context points at this app's translator, so it is valid only while the app lives.
    context.translator = &m_translator;
    context.defaultOutputFolder = defaultOutputFolder(m_settings.CurProject);
    context.defaultSelCodePage = defaultSelCodePage(m_locale);
    context.passphrase = m_settings.ProtectPassphrase;
    return context;
}

void VexoraApp::logError(const QString &message)
{
    // The log line carries a translated "Error" prefix; the signal carries only the message.
    m_log.OutputLog(QStringLiteral("%1: %2").arg(Translate("Error"), message));
    Q_EMIT errorLogged(message);
}

void VexoraApp::logNotice(const QString &message)
{
    m_log.OutputLog(message);
    Q_EMIT noticeLogged(message);
}

void VexoraApp::showNotice(const QString &message)
{
    logNotice(message);
    // During an unattended run the notice is only logged, so nothing waits for a click.
    if (m_autoRunList.empty())
        m_dialogs.message(message);
}

QString VexoraApp::windowTitle() const
{
    return m_settings.CurProject + QStringLiteral(" - ") + AppTitleVersion();
}

void VexoraApp::retitle()
{
    // Words the title again in the current language and tells the window its new title.
    m_appTitle = Translate("Vexora Professional");
    Q_EMIT titleChanged(windowTitle());
}

QString VexoraApp::translatorFile(const QString &languagePath) const
{
    // English (no path, a folder or a missing file) is the built-in language;
    // English.ini words it where its keys are awkward, and its keys stand when
    // that file is missing too.
    if (languagePath.isEmpty() || fs::isFolder(languagePath) || !fs::exists(languagePath))
        return m_folders.languageFolder + QStringLiteral("/English.ini");
    return languagePath;
}

void VexoraApp::setLanguageFile(const QString &path)
{
    m_settings.LangFilePath = path;
    m_translator.setLanguageFile(translatorFile(path));
    retitle();
    Q_EMIT languageChanged();
}

bool VexoraApp::SwitchLanguage(int position)
{
    // A position that is not in the menu changes nothing and returns false.
    const std::optional<QString> path = m_languageMenu.pathForPosition(position);
    if (!path)
        return false;
    m_languageMenu.check(position);
    setLanguageFile(*path);
    return true;
}

void VexoraApp::refreshLanguageMenu()
{
    m_languageMenu.build(m_folders.languageFolder, m_settings.LangFilePath);
}

bool VexoraApp::SwitchLanguageByName(const QString &name)
{
    // The menu is rebuilt first, so a language file added since the last build can be found by its
    // name.
    refreshLanguageMenu();
    const std::optional<int> position = m_languageMenu.positionOfName(name);
    return position && SwitchLanguage(*position);
}

VersionCheckResult VexoraApp::CheckNewVersion()
{
    return vexora::CheckNewVersion(m_dialogs, m_settings.VersionCheckURL,
                                   QLatin1String(kProgramVersion), QDir::tempPath());
}

void VexoraApp::startUp(const CCommandLineInfoEx &commandLine)
{
    AutoRunList list;
    QString projectsOption;
    if (commandLine.GetOption(QStringLiteral("i"), &projectsOption)) {
        QString error;
        // A value for "-i" that cannot be resolved is shown to the user, and the program then
        // starts with an empty list, as an ordinary interactive start.
        if (const std::optional<QString> value = resolveAutoRunValue(projectsOption, &error))
            list = parseAutoRunList(*value);
        else
            m_dialogs.message(error);
    }
    startUp(std::move(list));
}

void VexoraApp::startUp(AutoRunList autoRunList)
{
    m_autoRunList = std::move(autoRunList);
    // The first entry's project becomes current before the project list is filled, so it is the
    // project that gets opened.
    if (!m_autoRunList.empty())
        m_settings.CurProject = m_autoRunList.front().name;
    Q_EMIT titleChanged(windowTitle());
    m_projectModified = false;

    ProjectManager &projects = *m_projects;
    projects.FillProjectList();
    // With no projects nothing is selected; the last project is reopened only if its folder still
    // exists, otherwise the first project of the list is opened.
    if (!projects.projects().isEmpty()) {
        const QString &last = m_settings.CurProject;
        if (!last.isEmpty() && fs::isFolder(projects.projectFolder(last)))
            projects.SelectProjectByName(last);
        else
            projects.SelectProjectByIndex(0);
    }

    if (m_autoRunList.empty())
        return;
    TASKPROJECTSNODE &first = m_autoRunList.front();
    if (first.name == m_settings.CurProject) {
        // Opened just now with its password check: when it could not be opened or
        // started, it fails here rather than being opened (and reported) again.
        first.state = TASKPROJECTSNODE::Running;
        // Once started, the run waits for its finish to call AdvanceAutoRun; otherwise the call
        // below fails the first entry and moves on.
        if (m_projectOpen && startAutoRunIndexing())
            return;
    }
    AdvanceAutoRun(m_settings.CurProject, 0);
}

bool VexoraApp::startAutoRunIndexing()
{
    // A step set on the app takes the place of the indexing service; with neither, nothing can
    // start.
    if (m_autoRunStep)
        return m_autoRunStep();
    return m_indexing && m_indexing->StartIndexing(false);
}

// For a list A running, B and C pending: AdvanceAutoRun("A", 1) marks A finished and drops its
// lock, then opens and starts B and returns 1. If B cannot start it is marked failed and C is
// tried. When no pending entry starts, closing is requested. Returns 0 only when there is no list.
int VexoraApp::AdvanceAutoRun(const QString &finishedProject, int outcome)
{
    if (m_autoRunList.empty())
        return 0;
    for (TASKPROJECTSNODE &entry : m_autoRunList) {
        if (entry.state == TASKPROJECTSNODE::Running && entry.name == finishedProject) {
            entry.state = outcome == 1 ? TASKPROJECTSNODE::Finished : TASKPROJECTSNODE::Failed;
            unlockProjectRun(entry.name);
            continue;
        }
        if (entry.state != TASKPROJECTSNODE::Pending)
            continue;
        entry.state = TASKPROJECTSNODE::Running;
        if (!m_projects->projects().isEmpty() && !entry.name.isEmpty()
            && fs::isFolder(m_projects->projectFolder(entry.name)))
            m_projects->SelectProjectByName(entry.name);
        // A run that cannot start (nothing to index, say) fails this entry at
        // once instead of waiting for a finish that never comes.
        if (m_settings.CurProject == entry.name && m_projectOpen && startAutoRunIndexing())
            return 1;
        entry.state = TASKPROJECTSNODE::Failed;
    }
    // Queued, so the close comes only after the current call chain has returned.
    QMetaObject::invokeMethod(this, &VexoraApp::closeRequested, Qt::QueuedConnection);
    return 1;
}

int VexoraApp::autoRunExitStatus() const
{
    // The exit status is 0 only when every entry finished; an empty list also gives 0.
    for (const TASKPROJECTSNODE &entry : m_autoRunList)
        if (entry.state != TASKPROJECTSNODE::Finished)
            return 1;
    return 0;
}

bool VexoraApp::lockProjectRun()
{
    const QString project = m_settings.CurProject;
    // A lock this run already holds for the project counts as taken, and the file is not touched
    // again.
    if (holdsProjectRun(project))
        return true;
    auto lock = std::make_unique<RunLock>();
    QString error;
    // Busy means another run holds the project's Run.lock; Failed shows the system's error text.
    switch (lock->acquire(m_projects->projectFolder(project) + QStringLiteral("Run.lock"), &error)) {
    case RunLock::Result::Acquired:
        m_runLocks.emplace(project, std::move(lock));
        return true;
    case RunLock::Result::Busy:
        m_dialogs.message(QStringLiteral("%1: %2").arg(
                project, Translate("Another run of Vexora is indexing, building or uploading this project "
                                   "now. Try again when it has finished.")));
        return false;
    case RunLock::Result::Failed:
        break;
    }
    m_dialogs.message(QStringLiteral("%1: %2").arg(project, error));
    return false;
}

void VexoraApp::unlockProjectRun(const QString &project)
{
    // Drops the lock held for project; nothing happens when none is held.
    m_runLocks.erase(project);
}

void VexoraApp::unlockIdleProjectRuns()
{
    // Every lock is dropped at once, but only while no indexing service exists or it is not busy.
    if (!m_indexing || !m_indexing->isBusy())
        m_runLocks.clear();
}

bool VexoraApp::confirmClose()
{
    // The order of questions: stop a running indexing, wait for a running build, then save
    // changes; Cancel at the save question keeps the program open.
    if (m_indexing && m_indexing->isIndexing()) {
        const QString question = Translate("Current indexing has not been finished yet!If exit may "
                                           "cause the index file unusable.Are you sure to exit?");
        if (m_dialogs.question(question) != Answer::Yes)
            return false;
        // Indexing is stopped before the close goes ahead.
        m_indexing->StopIndexing();
    } else if (m_indexing && m_indexing->isBuilding()
        && m_dialogs.question(Translate("The search engine is still being built. Exit when the build "
                                        "has finished?"))
            != Answer::Yes) {
        return false;
    }
    if (m_projectModified) {
        switch (m_dialogs.question(Translate("Current project was changed. Do you want to save it?"),
                                   Buttons::YesNoCancel)) {
        case Answer::Yes:
            m_projects->Save();
            break;
        case Answer::Cancel:
            return false;
        case Answer::No:
            break;
        }
    }
    return true;
}

bool VexoraApp::shutDown()
{
    QString error;
    // Only the global settings are written here; a failure is shown and returns false.
    if (SaveGlobalSettings(m_settings, m_folders, &error))
        return true;
    m_dialogs.message(QStringLiteral("Write file '%1' failure! \n%2")
                              .arg(m_folders.dataFolder + QStringLiteral("Settings.ini"), error));
    return false;
}

} // namespace vexora
