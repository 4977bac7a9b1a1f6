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

// Takes the dialog's values: an empty folder is its default, a folder that does
// not exist yet is made, every folder ends in "/". A different projects folder
// first saves a modified project (without asking), then lists the new folder
// and opens its first project. A folder that is no full path or cannot be made
// changes nothing: the result then says what is wrong, else it is empty.
QString applyGlobalSettingsChange(VexoraApp &app, GlobalSettingsChange change);

} // namespace vexora
