/*
 * Loads and saves the program-wide settings, kept in two INI files. Settings.ini in the data
 * folder holds the folders, the current project and the backup and import choices. The profile
 * file holds the run URLs, the language file, the passphrase, the maker's addresses and the window
 * layout. LoadGlobalSettings supplies defaults for missing keys, replaces folders that do not
 * exist, picks a language file from the system locale and moves old language file names to new
 * ones. SaveGlobalSettings writes the same keys back, and text passes through UTF-8 in both
 * directions.
 */
#include "app/GlobalSettings.h"

#include "app/Dialogs.h"
#include "app/VersionCheck.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Protect.h"

namespace vexora {

namespace {

constexpr char kGlobal[] = "GlobalSettings";
constexpr char kCustomize[] = "Customize";

// The default is converted to UTF-8 as well, so a missing key returns def unchanged.
QString readText(const IniFile &ini, const char *section, const char *key, const QString &def)
{
    return QString::fromUtf8(ini.readString(section, key, def.toUtf8()));
}

void writeText(IniFile &ini, const char *section, const char *key, const QString &value)
{
    ini.writeString(section, key, value.toUtf8());
}

// A renamed language file: oldName as it may appear in a stored path, and newName as its
// replacement in the language folder.
struct OldLanguageName
{
    const char *oldName;
    const char *newName;
};

constexpr OldLanguageName kOldLanguageNames[] = {
    {"ChineseSimple.ini", "Chinese(Simple).ini"},
    {"ChineseTrad.ini", "Chinese(Traditional).ini"},
};

} // namespace

// Several ids can share one file. An id with no case returns an empty name, which
// LoadGlobalSettings replaces with the file of the general language.
QString languageFileForLangId(quint16 langId)
{
    switch (langId) {
    case 0x0401:
    case 0x0801:
        return QStringLiteral("Arabic.ini");
    case 0x0804:
        return QStringLiteral("Chinese(Simple).ini");
    case 0x0404:
    case 0x0C04:
        return QStringLiteral("Chinese(Traditional).ini");
    case 0x0405:
        return QStringLiteral("Czech.ini");
    case 0x0406:
        return QStringLiteral("Danish.ini");
    case 0x0413:
        return QStringLiteral("Dutch.ini");
    case 0x0407:
        return QStringLiteral("German.ini");
    case 0x0421:
        return QStringLiteral("Indonesia.ini");
    case 0x0410:
    case 0x0810:
        return QStringLiteral("Italian.ini");
    case 0x0419:
        return QStringLiteral("Russian.ini");
    case 0x2C0A:
        return QStringLiteral("Spanish(Argentina).ini");
    // Languages whose files are shipped besides those above.
    case 0x040A:
    case 0x080A:
    case 0x0C0A:
        return QStringLiteral("Spanish.ini");
    case 0x040C:
        return QStringLiteral("French.ini");
    case 0x0411:
        return QStringLiteral("Japanese.ini");
    case 0x041D:
    case 0x081D:
        return QStringLiteral("Svenska.ini");
    default:
        return {};
    }
}

// Only folder is checked for existence; fallback is used as given. Either way the result goes
// through withTrailingSeparator, which projectDatabasePath relies on.
QString existingFolderOr(const QString &folder, const QString &fallback)
{
    return fs::withTrailingSeparator(fs::isFolder(folder) ? folder : fallback);
}

GlobalSettings LoadGlobalSettings(const ProgramFolders &folders, const SystemLocale &locale,
                                  Dialogs &dialogs)
{
    const IniFile ini = IniFile::load(folders.dataFolder + QStringLiteral("Settings.ini"));
    GlobalSettings s;
    // A missing key gives 1, which BuildController turns into a request for the upload dialog
    // after a build.
    s.ActAfterBuild = ini.readInt(kGlobal, "ActAfterBuild", 1);
    s.ProjectsDir = existingFolderOr(readText(ini, kGlobal, "ProjectsDir", folders.defaultProjectsFolder),
                                     folders.defaultProjectsFolder);
    s.LogsDir = existingFolderOr(readText(ini, kGlobal, "LogsDir", folders.defaultLogsFolder),
                                 folders.defaultLogsFolder);
    s.TempDir = existingFolderOr(readText(ini, kGlobal, "TempDir", folders.defaultTempFolder),
                                 folders.defaultTempFolder);
    // These keys default to an empty string until they have been written once.
    s.CurProject = readText(ini, kCustomize, "CurProject", {});
    s.BackupToPath = readText(ini, kCustomize, "BackupToPath", {});
    s.ImportProjectsPath = readText(ini, kCustomize, "ImportProjectsPath", {});
    s.ProjectsOverwrite = ini.readInt(kCustomize, "ProjectsOverwrite", 0);

    const IniFile profile = IniFile::load(folders.profileFile);
    s.RunSearchURLASP = readText(profile, kCustomize, "RunSearchURLASP",
                                 QStringLiteral("http://localhost/mysearch/search.asp"));
    s.RunSearchURLPHP = readText(profile, kCustomize, "RunSearchURLPHP",
                                 QStringLiteral("http://localhost/mysearch/search.php"));
    s.RunSearchURLFrame = readText(profile, kCustomize, "RunSearchURLFrame",
                                   QStringLiteral("http://localhost/mysearch/framesearch.html"));
    // A country the table does not name gets its language's file (de_AT: German),
    // and so does one whose own file is not there while the language's is (es_AR).
    QString languageFile = languageFileForLangId(locale.langId);
    const QString general = languageFileForLangId(locale.languageLangId);
    // The locale's own file is kept when it exists, even if the general one exists too. When
    // neither file exists, the locale's own name is kept.
    if (languageFile.isEmpty()
        || (!fs::exists(folders.languageFolder + QLatin1Char('/') + languageFile)
            && fs::exists(folders.languageFolder + QLatin1Char('/') + general)))
        languageFile = general;
    const QString defaultLanguage = folders.languageFolder + QLatin1Char('/') + languageFile;
    s.LangFilePath = readText(profile, kCustomize, "LangFilePath", defaultLanguage);
    // The passphrase is read as raw bytes with no UTF-8 conversion, and a key that is present but
    // empty also falls back to the default.
    s.ProtectPassphrase = profile.readString(kCustomize, "ProtectPassphrase", kDefaultPassphrase);
    if (s.ProtectPassphrase.isEmpty())
        s.ProtectPassphrase = kDefaultPassphrase;
    s.VersionCheckURL = readText(profile, kCustomize, "VersionCheckURL",
                                 QString::fromLatin1(kDefaultVersionCheckUrl));
    s.MakerWebsite = readText(profile, kCustomize, "MakerWebsite", QString::fromLatin1(kDefaultMakerWebsite));
    s.SupportEmail = readText(profile, kCustomize, "SupportEmail", QString::fromLatin1(kDefaultSupportEmail));
    s.MakerName = readText(profile, kCustomize, "MakerName", QString::fromLatin1(kDefaultMakerName));
    s.WebSearchURL = readText(profile, kCustomize, "WebSearchURL", QString::fromLatin1(kDefaultWebSearchUrl));

    // Stored as base64; a missing key decodes to an empty array, which SaveGlobalSettings then
    // leaves unwritten.
    s.BarState = QByteArray::fromBase64(profile.readString("BarState", "State"));
    s.WindowGeometry = QByteArray::fromBase64(profile.readString("BarState", "Geometry"));

    // Only a stored path that contains an old name is touched: its file is deleted if present, and
    // the path becomes the new name in the current language folder even when the deletion failed.
    for (const OldLanguageName &old : kOldLanguageNames) {
        if (!s.LangFilePath.contains(QLatin1String(old.oldName)))
            continue;
        // Nothing to delete is no failure: only an existing old file is reported.
        QString error;
        if (fs::exists(s.LangFilePath) && !fs::removeFile(s.LangFilePath, &error))
            dialogs.message(QStringLiteral("Delete old language file '%1' failure! \n%2")
                                    .arg(s.LangFilePath, error));
        s.LangFilePath = folders.languageFolder + QLatin1Char('/') + QLatin1String(old.newName);
    }
    return s;
}

bool SaveGlobalSettings(const GlobalSettings &s, const ProgramFolders &folders, QString *error)
{
    // Each file is loaded first and then changed, so the writes start from its current content.
    IniFile ini = IniFile::load(folders.dataFolder + QStringLiteral("Settings.ini"));
    ini.writeInt(kGlobal, "ActAfterBuild", s.ActAfterBuild);
    writeText(ini, kGlobal, "ProjectsDir", s.ProjectsDir);
    writeText(ini, kGlobal, "LogsDir", s.LogsDir);
    writeText(ini, kGlobal, "TempDir", s.TempDir);
    writeText(ini, kCustomize, "CurProject", s.CurProject);
    writeText(ini, kCustomize, "BackupToPath", s.BackupToPath);
    writeText(ini, kCustomize, "ImportProjectsPath", s.ImportProjectsPath);
    ini.writeInt(kCustomize, "ProjectsOverwrite", s.ProjectsOverwrite);

    // The two saves at the end run in order; if Settings.ini fails to save, the profile is not
    // saved and *error describes that first failure.
    IniFile profile = IniFile::load(folders.profileFile);
    writeText(profile, kCustomize, "RunSearchURLASP", s.RunSearchURLASP);
    writeText(profile, kCustomize, "RunSearchURLPHP", s.RunSearchURLPHP);
    writeText(profile, kCustomize, "RunSearchURLFrame", s.RunSearchURLFrame);
    writeText(profile, kCustomize, "LangFilePath", s.LangFilePath);
    profile.writeString(kCustomize, "ProtectPassphrase", s.ProtectPassphrase);
    writeText(profile, kCustomize, "VersionCheckURL", s.VersionCheckURL);
    writeText(profile, kCustomize, "MakerWebsite", s.MakerWebsite);
    writeText(profile, kCustomize, "SupportEmail", s.SupportEmail);
    writeText(profile, kCustomize, "MakerName", s.MakerName);
    writeText(profile, kCustomize, "WebSearchURL", s.WebSearchURL);
    // An empty state or geometry writes nothing, leaving whatever the file already held.
    if (!s.BarState.isEmpty())
        profile.writeString("BarState", "State", s.BarState.toBase64());
    if (!s.WindowGeometry.isEmpty())
        profile.writeString("BarState", "Geometry", s.WindowGeometry.toBase64());

    // The profile holds the passphrase of stored passwords: owner only.
    return ini.save(error)
            && profile.save(error, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vexora
