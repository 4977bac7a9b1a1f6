/*
 * Tests LoadGlobalSettings and SaveGlobalSettings against folders laid out under a fresh temporary
 * directory by the Settings helper. Loading reads Settings.ini from the data folder and the
 * profile file, picks a language file from the locale, and falls back to the default folders when
 * stored ones are missing or are not folders. Problems are reported through the scripted dialogs.
 * Saving writes both files, and a later load reads the values back. Damaged input, from empty to
 * binary, must still load as defaults.
 */
#include "app/GlobalSettings.h"
#include "platform/IniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// Each instance owns a fresh TempDir and creates the default and language folders, so every load
// starts from existing defaults and empty stores.
struct Settings
{
    TempDir dir;
    ProgramFolders folders = ProgramFolders::at(dir.file("res"), dir.file("user"),
                                                dir.file("config/profile.ini"));
    ScriptedDialogs dialogs;

    Settings()
    {
        for (const QString &f : {folders.defaultProjectsFolder, folders.defaultLogsFolder,
                                 folders.defaultTempFolder, folders.dataFolder, folders.languageFolder})
            QDir().mkpath(f);
    }
    // With the default en_US locale, loading picks no language file.
    GlobalSettings load(const char *locale = "en_US.UTF-8")
    {
        return LoadGlobalSettings(folders, SystemLocale::fromName(locale), dialogs);
    }
    void writeSettings(const QByteArray &bytes) { writeFile(folders.dataFolder + "Settings.ini", bytes); }
};

} // namespace

TEST(GlobalSettings, DefaultsWhenNothingIsStored)
{
    Settings s;
    const GlobalSettings g = s.load();
    EXPECT_EQ(g.ActAfterBuild, 1);
    EXPECT_EQ(g.ProjectsDir, s.folders.defaultProjectsFolder);
    EXPECT_EQ(g.LogsDir, s.folders.defaultLogsFolder);
    EXPECT_EQ(g.TempDir, s.folders.defaultTempFolder);
    EXPECT_TRUE(g.CurProject.isEmpty());
    EXPECT_EQ(g.ProjectsOverwrite, 0);
    EXPECT_EQ(g.RunSearchURLPHP, "http://localhost/mysearch/search.php");
    EXPECT_EQ(g.RunSearchURLFrame, "http://localhost/mysearch/framesearch.html");
    EXPECT_EQ(g.LangFilePath, s.folders.languageFolder + "/"); // English: no file
    EXPECT_EQ(g.ProtectPassphrase, "dunvel");
    EXPECT_EQ(g.VersionCheckURL, "https://vexora.example.org/version.ini");
    EXPECT_EQ(g.WebSearchURL, "https://www.google.com/search?q=");
    EXPECT_EQ(g.MakerName, "Vexora");
}

TEST(GlobalSettings, FoldersFallBackAndGainASeparator)
{
    Settings s;
    const QString projects = s.dir.file("elsewhere/projects");
    QDir().mkpath(projects);
    // Each stored value is bad in a different way: a folder without a trailing slash, a folder
    // that does not exist, a path that is a plain file (written next), and an action that is not a
    // number.
    s.writeSettings("[GlobalSettings]\nProjectsDir=" + projects.toUtf8()
                    + "\nLogsDir=" + s.dir.file("deleted-logs").toUtf8()
                    + "\nTempDir=" + s.dir.file("a-file").toUtf8() + "\nActAfterBuild=abc\n");
    writeFile(s.dir.file("a-file"), "not a folder");
    const GlobalSettings g = s.load();
    EXPECT_EQ(g.ProjectsDir, projects + "/");
    EXPECT_EQ(g.LogsDir, s.folders.defaultLogsFolder);
    EXPECT_EQ(g.TempDir, s.folders.defaultTempFolder);
    // ActAfterBuild=abc loads as 0, not as the default 1, so a value that is present but not
    // numeric counts as zero.
    EXPECT_EQ(g.ActAfterBuild, 0);
}

TEST(GlobalSettings, LanguageFileFromTheLocale)
{
    const struct
    {
        const char *locale;
        const char *file;
    } cases[] = {{"sv_SE.UTF-8", "Svenska.ini"}, {"sv_FI.UTF-8", "Svenska.ini"},
                 {"de_AT.UTF-8", "German.ini"},  {"zh_TW.UTF-8", "Chinese(Traditional).ini"},
                 {"zh_CN.GB2312", "Chinese(Simple).ini"}, {"es_AR.UTF-8", "Spanish(Argentina).ini"},
                 {"es_ES.UTF-8", "Spanish.ini"}, {"en_GB.UTF-8", ""}, {"C", ""}, {"ar_EG", "Arabic.ini"},
                 {"zh_SG.UTF-8", "Chinese(Simple).ini"}, {"fr_CA.UTF-8", "French.ini"},
                 {"ja_JP.UTF-8", "Japanese.ini"}};
    for (const auto &c : cases) {
        Settings s;
        // A country can have a file of its own (es_AR gives Spanish(Argentina).ini) or share its
        // language's (sv_FI gives Svenska.ini), and English and C give the bare folder. When
        // neither file exists, the country's own file is named anyway.
        EXPECT_EQ(s.load(c.locale).LangFilePath, s.folders.languageFolder + "/" + c.file) << c.locale;
    }
    // A country's own file that is not there gives way to the language's.
    Settings s;
    writeFile(s.folders.languageFolder + "/Spanish.ini", "[String]\n");
    EXPECT_EQ(s.load("es_AR.UTF-8").LangFilePath, s.folders.languageFolder + "/Spanish.ini");
    // Once both files exist, the country's own file is preferred again.
    writeFile(s.folders.languageFolder + "/Spanish(Argentina).ini", "[String]\n");
    EXPECT_EQ(s.load("es_AR.UTF-8").LangFilePath, s.folders.languageFolder + "/Spanish(Argentina).ini");
}

TEST(GlobalSettings, OldChineseLanguageFilesAreRenamed)
{
    Settings s;
    const QString old = s.folders.languageFolder + "/ChineseTrad.ini";
    writeFile(old, "[String]\n");
    writeFile(s.folders.profileFile, "[Customize]\nLangFilePath=" + old.toUtf8() + "\n");
    // The profile names the old file name; loading switches to the new name and deletes the old
    // file without showing a message.
    EXPECT_EQ(s.load().LangFilePath, s.folders.languageFolder + "/Chinese(Traditional).ini");
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(s.dialogs.messages.empty());

    // A file that cannot be deleted is reported; the new name is taken anyway.
    const QString stuck = s.dir.file("ro/ChineseSimple.ini");
    writeFile(stuck, "x");
    // The folder loses its write permission so the file inside cannot be deleted; the permission
    // is restored right after the load so the TempDir can be removed.
    QFile::setPermissions(s.dir.file("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeFile(s.folders.profileFile, "[Customize]\nLangFilePath=" + stuck.toUtf8() + "\n");
    const GlobalSettings g = s.load();
    QFile::setPermissions(s.dir.file("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(g.LangFilePath, s.folders.languageFolder + "/Chinese(Simple).ini");
    if (QFile::exists(stuck)) { // root may delete it all the same
        ASSERT_EQ(s.dialogs.messages.size(), 1u);
        EXPECT_TRUE(s.dialogs.messages[0].text.startsWith("Delete old language file '" + stuck + "' failure! \n"));
    }
}

TEST(GlobalSettings, SaveWritesBothStoresAndKeepsForeignLines)
{
    Settings s;
    // Foreign content written before the load must survive the save unchanged, with the
    // GlobalSettings section added after it.
    s.writeSettings("; kept\n[Mine]\nx=1\n");
    GlobalSettings g = s.load();
    g.CurProject = "site one";
    g.ActAfterBuild = 2;
    g.BackupToPath = "/backups/";
    g.ProjectsOverwrite = 3;
    g.RunSearchURLASP = "http://host/s.asp";
    g.LangFilePath = s.folders.languageFolder + "/Svenska.ini";
    g.VersionCheckURL = "http://127.0.0.1:8080/v.ini";
    g.WebSearchURL = "https://search.example/search?q=";
    g.SupportEmail = "help@example.net";
    QString error;
    ASSERT_TRUE(SaveGlobalSettings(g, s.folders, &error)) << error.toStdString();

    const GlobalSettings back = s.load();
    EXPECT_EQ(back.CurProject, "site one");
    EXPECT_EQ(back.ActAfterBuild, 2);
    EXPECT_EQ(back.BackupToPath, "/backups/");
    EXPECT_EQ(back.ProjectsOverwrite, 3);
    EXPECT_EQ(back.RunSearchURLASP, "http://host/s.asp");
    EXPECT_EQ(back.LangFilePath, g.LangFilePath);
    EXPECT_EQ(back.VersionCheckURL, g.VersionCheckURL);
    EXPECT_EQ(back.WebSearchURL, g.WebSearchURL);
    EXPECT_EQ(back.SupportEmail, g.SupportEmail);
    const QByteArray settings = readFile(s.folders.dataFolder + "Settings.ini");
    EXPECT_TRUE(settings.startsWith("; kept\n[Mine]\nx=1\n[GlobalSettings]\nActAfterBuild=2\nProjectsDir="));
    // The profile file must not be readable by other users.
    EXPECT_EQ(QFileInfo(s.folders.profileFile).permissions() & QFileDevice::ReadOther, 0);
}

TEST(GlobalSettings, MangledFilesGiveDefaults)
{
    // The cases are an empty file, bytes that are not text followed by a cut-off section name, a
    // section header without its closing bracket, and keys placed before any section or on a
    // header's line.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x00\x01\xff\xfe[Glob", 9),
        QByteArray("[GlobalSettings\nActAfterBuild=7"),
        QByteArray("ActAfterBuild=5\n[Customize]CurProject=x\n"),
    };
    for (const QByteArray &bytes : cases) {
        Settings s;
        s.writeSettings(bytes);
        // The same bytes go into both stores, so neither store can supply a good value.
        writeFile(s.folders.profileFile, bytes);
        const GlobalSettings g = s.load();
        EXPECT_EQ(g.ProjectsDir, s.folders.defaultProjectsFolder) << bytes.toHex().constData();
        EXPECT_TRUE(g.CurProject.isEmpty()) << bytes.toHex().constData();
        EXPECT_FALSE(g.ProtectPassphrase.isEmpty());
    }
}
