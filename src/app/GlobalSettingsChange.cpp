#include "app/GlobalSettingsChange.h"

#include "app/GlobalSettings.h"
#include "app/VexoraApp.h"

namespace vexora {

void applyGlobalSettingsChange(VexoraApp &app, GlobalSettingsChange change)
{
    const ProgramFolders &folders = app.folders();
    change.ProjectsDir = existingFolderOr(change.ProjectsDir, folders.defaultProjectsFolder);
    change.LogsDir = existingFolderOr(change.LogsDir, folders.defaultLogsFolder);
    change.TempDir = existingFolderOr(change.TempDir, folders.defaultTempFolder);

    GlobalSettings &settings = app.settings();
    const bool projectsMoved = change.ProjectsDir != settings.ProjectsDir;
    // Saved while ProjectsDir still names the folder the project came from.
    if (projectsMoved && app.ProjectModified())
        app.projects().Save();

    settings.ActAfterBuild = change.ActAfterBuild;
    settings.ProjectsDir = change.ProjectsDir;
    settings.LogsDir = change.LogsDir;
    settings.TempDir = change.TempDir;

    if (projectsMoved) {
        app.projects().FillProjectList();
        app.projects().SelectProjectByIndex(0);
    }
}

} // namespace vexora
