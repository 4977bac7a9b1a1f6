#pragma once

#include <QString>

namespace vexora {

class VexoraApp;

// The values the "Global Settings" dialog edits, as the user left them.
struct GlobalSettingsChange
{
    int ActAfterBuild = 1;
    QString ProjectsDir;
    QString LogsDir;
    QString TempDir;
};

// Takes the dialog's values: a folder that does not exist falls back to its
// default, every folder ends in "/". A different projects folder first saves a
// modified project (without asking), then lists the new folder and opens its
// first project.
void applyGlobalSettingsChange(VexoraApp &app, GlobalSettingsChange change);

} // namespace vexora
