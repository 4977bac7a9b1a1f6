#pragma once

#include "platform/Locale.h"
#include "platform/ProgramFolders.h"

#include <QByteArray>
#include <QString>

namespace vexora {

class Dialogs;

// Settings that hold for every project: "Settings.ini" in the data folder and the
// values of the per-user profile.
inline constexpr char kDefaultMakerWebsite[] = "https://vexora.example.org/";
inline constexpr char kDefaultSupportEmail[] = "support@vexora.example.org";
inline constexpr char kDefaultMakerName[] = "Vexora";
inline constexpr char kDefaultWebSearchUrl[] = "https://www.google.com/search?q=";

struct GlobalSettings
{
    // Settings.ini
    int ActAfterBuild = 1; // 0 keep silence, 1 show the upload dialog, 2 open the output folder
    QString ProjectsDir;   // always ends in a separator once loaded
    QString LogsDir;
    QString TempDir;
    QString CurProject;
    QString BackupToPath;
    QString ImportProjectsPath;
    int ProjectsOverwrite = 0;

    // profile
    QString RunSearchURLASP;
    QString RunSearchURLPHP;
    QString RunSearchURLFrame;
    QString LangFilePath;
    QByteArray ProtectPassphrase; // the passphrase of stored passwords
    QString VersionCheckURL;      // where the version information file is published
    // What every generated search engine names: the maker's web site, support
    // address and name (the "Powered by" line), and the web search that a
    // search can be handed on to.
    QString MakerWebsite;
    QString SupportEmail;
    QString MakerName;
    QString WebSearchURL; // ends in "?q=" or another key, the words are appended
    // The window's placement and the positions and visibility of its bars, as
    // the window saves them (section "BarState" of the profile).
    QByteArray BarState;
    QByteArray WindowGeometry;
};

// The language file chosen on first start for a Windows language identifier;
// empty for languages without a file (English).
QString languageFileForLangId(quint16 langId);

// Reads Settings.ini and the profile; folders that do not exist fall back to the
// defaults. Old Chinese language file names are rewritten (the old file deleted).
GlobalSettings LoadGlobalSettings(const ProgramFolders &folders, const SystemLocale &locale,
                                  Dialogs &dialogs);
// Writes Settings.ini and the profile, keeping whatever else those files hold.
bool SaveGlobalSettings(const GlobalSettings &settings, const ProgramFolders &folders,
                        QString *error);

// A folder setting as it is kept: the default when the folder does not exist,
// then with a trailing separator.
QString existingFolderOr(const QString &folder, const QString &fallback);

} // namespace vexora
