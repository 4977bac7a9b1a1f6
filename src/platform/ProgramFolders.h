#pragma once

#include <QString>

namespace vexora {

// Where the program's files live. The read-only resources (scripts, templates,
// help, the shipped language files) are found beside the program; everything the
// program writes (Data, Projects, Logs, Temp, Output, and the language files that
// the user may add and edit) lives in the user folder.
struct ProgramFolders
{
    QString resources;      // no trailing separator
    QString userFolder;     // no trailing separator
    QString languageFolder; // the user's language files: userFolder/language
    QString shippedLanguageFolder; // resources/language, copied into languageFolder
    QString scriptFolder;   // resources/Script
    QString templateFolder; // resources/Template: the shipped template sets
    QString userTemplateFolder; // userFolder/Template: the sets the user adds
    QString toolsFolder;    // resources/Tools
    QString helpFile;       // resources/help/index.html
    QString dataFolder;     // ends in "/"
    QString defaultProjectsFolder;
    QString defaultLogsFolder;
    QString defaultTempFolder;
    QString defaultOutputFolder;
    QString profileFile;    // the per-user profile

    // Resources: $VEXORA_RESOURCES, else <prefix>/share/vexora beside the installed
    // program, else the resources staged in the build tree. User folder: $VEXORA_HOME, else
    // $XDG_DATA_HOME/vexora, else ~/.local/share/vexora. Profile:
    // $XDG_CONFIG_HOME/vexora/profile.ini, else ~/.config/vexora/profile.ini.
    static ProgramFolders locate(const QString &programFile);
    static ProgramFolders at(const QString &resources, const QString &userFolder,
                             const QString &profileFile);
};

} // namespace vexora
