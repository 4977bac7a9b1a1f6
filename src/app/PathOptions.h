#pragma once

#include <QString>
#include <QStringList>

namespace vexora {

class VexoraApp;

// The path options of a project checked against their meaning, for options
// that come from elsewhere: an imported project (another user may have
// written it) or `vexora set` (a script may pass it on).

// "~" or "~/..." as a path in the home folder; other text as it stands.
QString expandHome(const QString &path);

// True when `inner` is the folder `outer` or lies somewhere inside it, both
// compared with their symbolic links resolved as far as they exist.
bool isSameOrInside(const QString &inner, const QString &outer);

// Why `folder` cannot be a project's output folder; empty when it can. A build
// writes and deletes files there, so it must be an absolute path (or "~/...")
// that lies neither in the program's own folders nor holds one of them or the
// home folder, and has no hidden folder on its way, where programs keep their
// settings. The program's Output folder and the folders in it are always fine.
QString outputFolderProblem(const VexoraApp &app, const QString &folder);

// Why `folder` cannot be indexed; empty when it can. What is indexed is
// published, so the same folders are refused as for an output folder, the
// Output folder included.
QString indexedFolderProblem(const VexoraApp &app, const QString &folder);

// Checks the options file of a project just imported as `project`: a template
// set name that is no name, an output folder refused (it builds into its own
// folder of Output instead) and folders refused for indexing (taken off) are
// mended in the file, one line for each in the result. *places gets the
// places the project writes to or publishes, for the user to see before its
// first run.
QStringList checkImportedProject(
    const VexoraApp &app, const QString &optionsFile, const QString &project, QStringList *places);

} // namespace vexora
