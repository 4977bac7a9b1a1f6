#pragma once

#include "app/CommandLine.h"
#include "app/GlobalSettings.h"
#include "app/LanguageMenu.h"
#include "app/OutputLogModel.h"
#include "app/ProjectManager.h"
#include "app/ProjectOptions.h"
#include "platform/Translator.h"
#include "app/VersionCheck.h"
#include "platform/Locale.h"
#include "platform/ProgramFolders.h"
#include "platform/RunLock.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace vexora {

class Dialogs;
class IndexingService;

inline constexpr char kProgramVersion[] = VEXORA_VERSION_TEXT;

// The application object: the program's folders and settings, the current
// project's options and flags, the unattended project list, and the steps of
// start-up and of the unattended run. It owns no window; the desktop shell and
// the headless run both drive it.
class VexoraApp : public QObject
{
    Q_OBJECT
public:
    VexoraApp(ProgramFolders folders, SystemLocale locale, Dialogs &dialogs,
              QObject *parent = nullptr);
    ~VexoraApp() override;

    // Start-up before any window: the user folders, the global settings and the
    // interface language.
    void initialize();
    // Start-up once the window (if any) is up: reads the unattended list from the
    // command line, fills the project list, reopens the last project, and starts
    // the first unattended project.
    void startUp(const CCommandLineInfoEx &commandLine);
    // The same with the unattended list given (empty: no unattended run).
    void startUp(AutoRunList autoRunList);

    const ProgramFolders &folders() const { return m_folders; }
    const SystemLocale &locale() const { return m_locale; }
    GlobalSettings &settings() { return m_settings; }
    const GlobalSettings &settings() const { return m_settings; }
    ProjectOptions &options() { return m_options; }
    void setOptions(ProjectOptions options) { m_options = std::move(options); }
    OptionsContext optionsContext() const;
    // The output folder a project has unless told otherwise: its own, inside
    // the user's Output folder.
    QString defaultOutputFolder(const QString &project) const;
    // The output folder a typed path names, as Output > Advanced takes it: an
    // empty path is the open project's own folder, a relative one lies inside
    // the user's Output folder. Ends in "/".
    QString outputFolderFor(const QString &typed) const;
    Translator &translator() { return m_translator; }
    const Translator &translator() const { return m_translator; }
    OutputLogModel &log() { return m_log; }
    Dialogs &dialogs() { return m_dialogs; }
    ProjectManager &projects() { return *m_projects; }
    AutoRunList &autoRunList() { return m_autoRunList; }
    const AutoRunList &autoRunList() const { return m_autoRunList; }

    QString Translate(const char *english, int bufferSize = kMessageBuffer) const
    {
        return m_translator.Translate(english, bufferSize);
    }
    // An error line of the output log: "Error: message".
    void logError(const QString &message);
    // A line of the log that the user should see even where only errors are
    // shown (the command line's plain output): advice, not a failure.
    void logNotice(const QString &message);
    // A notice that the window also shows in a message, as the log's bar cuts
    // long lines.
    void showNotice(const QString &message);

    const QString &CurProject() const { return m_settings.CurProject; }
    void setCurProject(const QString &name) { m_settings.CurProject = name; }
    bool ProjectOpen() const { return m_projectOpen; }
    void setProjectOpen(bool open) { m_projectOpen = open; }
    bool ProjectModified() const { return m_projectModified; }
    void setProjectModified(bool modified) { m_projectModified = modified; }

    QString AppTitle() const { return m_appTitle; }
    QString AppTitleVersion() const { return m_appTitle + QLatin1Char(' ') + QLatin1String(kProgramVersion); }
    // "<current project> - <AppTitleVersion>"
    QString windowTitle() const;
    // Re-reads AppTitle after the language changed and tells the window.
    void retitle();
    // Switches the interface language file ("" for English).
    void setLanguageFile(const QString &path);
    // The file the translator reads for a language path: English.ini for English.
    QString translatorFile(const QString &languagePath) const;
    // The Language sub-menu, built from the language folder at start-up and
    // again by refreshLanguageMenu.
    const LanguageMenu &languageMenu() const { return m_languageMenu; }
    // Reads the language folder again (after files were added, renamed or
    // deleted) with the current language checked.
    void refreshLanguageMenu();
    // Switches to the language at this menu position; false (nothing changes) for
    // a position that is not an item.
    bool SwitchLanguage(int position);
    // Switches to the language of this exact name, as the folder now holds it;
    // false when there is none.
    bool SwitchLanguageByName(const QString &name);

    void setIndexing(IndexingService *indexing) { m_indexing = indexing; }
    // What an unattended run does with each project once it is open: unless
    // set, it starts indexing (and what follows it as the project says). The
    // step returns false when nothing started.
    void setAutoRunStep(std::function<bool()> step) { m_autoRunStep = std::move(step); }
    IndexingService *indexing() const { return m_indexing; }

    // Asks the published version information whether a newer release exists and
    // offers its download address.
    VersionCheckResult CheckNewVersion();

    // Moves the unattended run on after `finishedProject` ended with `outcome`
    // (1 success). Returns 0 without a list, 1 when the last entry is done.
    int AdvanceAutoRun(const QString &finishedProject, int outcome);
    // A run of the current project (its indexing, build or upload, and what
    // follows them) holds a lock on the project, so that two runs of the program
    // never write its index and output at once. True when this program holds it
    // now; otherwise the user has been told why and nothing must start.
    bool lockProjectRun();
    void unlockProjectRun(const QString &project);
    // Drops every project lock while nothing runs any more.
    void unlockIdleProjectRuns();
    bool holdsProjectRun(const QString &project) const { return m_runLocks.count(project) > 0; }

    // The questions before the program closes; false keeps it open.
    bool confirmClose();
    // Writes the global settings; called once as the program ends.
    bool shutDown();
    // 0 when every unattended project finished, 1 otherwise.
    int autoRunExitStatus() const;

Q_SIGNALS:
    void titleChanged(const QString &title);
    void languageChanged();
    // The unattended run is over: the program should close (queued).
    void closeRequested();
    // An error line was written to the output log (without its "Error: ").
    void errorLogged(const QString &message);
    // A notice was written to the output log.
    void noticeLogged(const QString &message);

private:
    void createUserFolders();
    void installLanguageFiles();
    // Starts indexing of the open project for the unattended run; false when the
    // run could not start.
    bool startAutoRunIndexing();

    ProgramFolders m_folders;
    SystemLocale m_locale;
    Dialogs &m_dialogs;
    GlobalSettings m_settings;
    ProjectOptions m_options;
    Translator m_translator;
    LanguageMenu m_languageMenu;
    OutputLogModel m_log;
    std::unique_ptr<ProjectManager> m_projects;
    AutoRunList m_autoRunList;
    IndexingService *m_indexing = nullptr;
    std::function<bool()> m_autoRunStep;
    std::map<QString, std::unique_ptr<RunLock>> m_runLocks;
    QString m_appTitle = QStringLiteral("Vexora Professional");
    bool m_projectOpen = false;
    bool m_projectModified = false;
};

} // namespace vexora
