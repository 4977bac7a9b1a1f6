/*
 * Applies the edited global settings to the running app. The three folders are checked and made
 * one after another by takeFolder, and the first problem returns before any setting changes. A
 * different projects folder first saves a modified project, then the settings are copied and the
 * new folder is listed with its first project selected.
 */
#include "app/GlobalSettingsChange.h"

#include "app/GlobalSettings.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"

#include <QDir>

#include <utility>

namespace vexora {

namespace {

// The folder to use for a typed one, or what is wrong with it.
QString takeFolder(const VexoraApp &app, QString &folder, const QString &fallback)
{
    folder = folder.trimmed();
    if (folder.isEmpty())
        folder = fallback;
    if (QDir::isRelativePath(folder))
        return app.Translate("Type the full path of the folder \"%1\".").arg(folder);
    // cleanPath drops doubled separators and "." or ".." parts, and the trailing separator gives
    // the stored form, so the comparison with the current ProjectsDir is not fooled by spelling
    // alone.
    folder = fs::withTrailingSeparator(QDir::cleanPath(folder));
    QString why;
    if (!fs::createFolder(folder, &why))
        return app.Translate("The folder \"%1\" cannot be created: %2").arg(folder, why);
    return {};
}

} // namespace

QString applyGlobalSettingsChange(VexoraApp &app, GlobalSettingsChange change)
{
    const ProgramFolders &folders = app.folders();
    // Each folder is written back through its pointer, so change holds the cleaned paths
    // afterwards. A folder made for an earlier entry stays made when a later entry fails.
    for (const auto &[folder, fallback] :
         {std::pair{&change.ProjectsDir, folders.defaultProjectsFolder},
          std::pair{&change.LogsDir, folders.defaultLogsFolder},
          std::pair{&change.TempDir, folders.defaultTempFolder}}) {
        if (const QString problem = takeFolder(app, *folder, fallback); !problem.isEmpty())
            return problem;
    }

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
    return {};
}

} // namespace vexora
