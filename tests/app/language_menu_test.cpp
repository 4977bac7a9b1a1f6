/*
 * Tests LanguageMenu, which turns a language folder into menu items and maps item positions to
 * file paths and back. The tests use a temporary folder filled with real and decoy entries.
 * build(folder, path) scans the folder and checks the item whose rebuilt path equals the given
 * language file. English comes first as item 0 and stands for no file. The last test moves up to
 * the app, switching language by position and by name, and checks that the choice survives
 * shutDown and restart.
 */
#include "app/LanguageMenu.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

// A language folder as users leave it: the template, real languages (one in lower
// case, one with a second dot), a folder that looks like a language file, other files.
class LanguageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only .ini files with a name before the extension count. notes.txt, Dutch.ini.bak and
        // .Hidden.ini are decoys, and x.ini, made below as a folder, must be skipped too.
        for (const char *name :
            { "English.ini", "Svenska.ini", "German.ini", "dansk.ini", "Norsk.old.ini",
                "Chinese(Simple).ini", "notes.txt", "Dutch.ini.bak", ".Hidden.ini" })
            dir.write(QStringLiteral("language/") + QLatin1String(name), "[String]\n");
        ASSERT_TRUE(QDir(dir.path()).mkpath("language/x.ini"));
        folder = dir.file("language");
    }

    QString file(const char *name) const { return folder + QLatin1Char('/') + name; }

    test::TempDir dir;
    QString folder;
};

// English comes first, then the rest sorted case-insensitively. English.ini adds no second
// English, and Norsk.old.ini is cut at its first dot.
const QStringList kItems = { "English", "Chinese(Simple)", "dansk", "German", "Norsk", "Svenska" };

} // namespace

TEST_F(LanguageFolder, MenuListsLanguageFilesAfterEnglish)
{
    LanguageMenu menu;
    menu.build(folder, {});
    EXPECT_EQ(menu.items(), kItems);
    EXPECT_EQ(menu.count(), kItems.size());
    EXPECT_EQ(menu.folder(), folder);

    // A trailing separator on the folder changes neither the items nor the paths.
    LanguageMenu slashed;
    // Position 1 gives a path with a single separator, so the trailing slash is dropped for item
    // paths as well as for the check.
    slashed.build(folder + "/", file("German.ini"));
    EXPECT_EQ(slashed.items(), kItems);
    EXPECT_EQ(slashed.checkedPosition(), kItems.indexOf("German"));
    EXPECT_EQ(slashed.pathForPosition(1), file("Chinese(Simple).ini"));
}

TEST_F(LanguageFolder, ChecksTheItemWhosePathIsTheLanguageFile)
{
    // Matching is on the exact path. The folder itself, another folder, another letter case, an
    // unnormalised path or a file not offered all leave English checked.
    const struct
    {
        const char *name;
        QString langFilePath;
        QString checked;
    } cases[] = {
        { "exact path", file("German.ini"), "German" },
        { "lower-case name", file("dansk.ini"), "dansk" },
        { "name with a second dot", file("Norsk.old.ini"), "Norsk" },
        { "empty path", QString(), "English" },
        { "English.ini", file("English.ini"), "English" },
        { "the folder itself", folder + "/", "English" },
        { "another folder", dir.file("other/German.ini"), "English" },
        { "other letter case", file("german.ini"), "English" },
        { "not normalised", folder + "/./German.ini", "English" },
        { "file not offered", file("notes.txt"), "English" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageMenu menu;
        menu.build(folder, c.langFilePath);
        ASSERT_EQ(menu.items(), kItems);
        // value() turns an out-of-range position into an empty name, so a bad checked position
        // fails the comparison instead of reading past the list.
        EXPECT_EQ(menu.items().value(menu.checkedPosition()), c.checked);
    }
}

TEST_F(LanguageFolder, PositionsMapToLanguageFilePaths)
{
    LanguageMenu menu;
    menu.build(folder, file("Svenska.ini"));
    EXPECT_EQ(menu.pathForPosition(0), QString());
    EXPECT_EQ(menu.pathForPosition(kItems.indexOf("German")), file("German.ini"));
    // The path is rebuilt from the name, so a name cut at its first dot names another file.
    EXPECT_EQ(menu.pathForPosition(kItems.indexOf("Norsk")), file("Norsk.ini"));
    // Positions outside 0..count-1 give nullopt and cannot be checked, unlike position 0, which
    // gives an empty path for English.
    for (const int outside : { -1, int(kItems.size()), 1000 }) {
        EXPECT_EQ(menu.pathForPosition(outside), std::nullopt) << outside;
        EXPECT_FALSE(menu.check(outside)) << outside;
    }
    EXPECT_EQ(menu.checkedPosition(), kItems.indexOf("Svenska"));

    // Names match exactly, including letter case.
    EXPECT_EQ(menu.positionOfName("English"), 0);
    EXPECT_EQ(menu.positionOfName("dansk"), kItems.indexOf("dansk"));
    EXPECT_EQ(menu.positionOfName("Dansk"), std::nullopt);
    EXPECT_EQ(menu.positionOfName("notes"), std::nullopt);
    EXPECT_EQ(menu.positionOfName(""), std::nullopt);

    EXPECT_TRUE(menu.check(0));
    EXPECT_EQ(menu.checkedPosition(), 0);
}

TEST_F(LanguageFolder, ManageListNamesEveryLanguageFileWithEnglish)
{
    // Unlike the menu, this list sorts English in among the rest.
    EXPECT_EQ(LanguageMenu::languageFileNames(folder),
        QStringList({ "Chinese(Simple)", "dansk", "English", "German", "Norsk", "Svenska" }));
    EXPECT_EQ(LanguageMenu::languageFilePath(folder, "Svenska"), file("Svenska.ini"));
}

TEST(LanguageMenu, MissingFolderLeavesOnlyEnglish)
{
    test::TempDir dir;
    // An empty folder path behaves like a missing folder.
    for (const QString &folder : { dir.file("missing"), QString() }) {
        LanguageMenu menu;
        menu.build(folder, folder + "/German.ini");
        EXPECT_EQ(menu.items(), QStringList { "English" }) << folder.toStdString();
        EXPECT_EQ(menu.checkedPosition(), 0);
        EXPECT_EQ(menu.pathForPosition(1), std::nullopt);
        EXPECT_TRUE(LanguageMenu::languageFileNames(folder).isEmpty());
    }
}

#include "support/AppFixture.h"

#include <QSignalSpy>

TEST(SwitchLanguage, ChangesTextsTitleAndCheckMarkAndLastsAcrossStarts)
{
    test::AppFixture f;
    VexoraApp &app = *f.app;
    const LanguageMenu &menu = app.languageMenu();
    ASSERT_EQ(menu.items().first(), "English");
    EXPECT_EQ(menu.checkedPosition(), 0);
    EXPECT_EQ(app.Translate("&Project", kTitleBuffer), "&Project");

    // The spy shows that one successful switch emits exactly one title change.
    QSignalSpy titles(&app, &VexoraApp::titleChanged);
    ASSERT_TRUE(app.SwitchLanguageByName("Svenska"));
    EXPECT_EQ(app.settings().LangFilePath, f.folders.languageFolder + "/Svenska.ini");
    EXPECT_EQ(menu.items().at(menu.checkedPosition()), "Svenska");
    EXPECT_EQ(app.Translate("&Project", kTitleBuffer), "&Projekt");
    EXPECT_EQ(titles.size(), 1);

    // Names are exact and positions must be items: nothing changes otherwise.
    EXPECT_FALSE(app.SwitchLanguageByName("svenska"));
    EXPECT_FALSE(app.SwitchLanguage(menu.count()));
    EXPECT_FALSE(app.SwitchLanguage(-1));
    EXPECT_EQ(app.Translate("&Project", kTitleBuffer), "&Projekt");

    // The choice is saved when the program ends and comes back at the next start.
    ASSERT_TRUE(app.shutDown());
    f.restart();
    EXPECT_EQ(f.app->Translate("&Project", kTitleBuffer), "&Projekt");
    EXPECT_EQ(f.app->languageMenu().items().at(f.app->languageMenu().checkedPosition()), "Svenska");

    // English needs no file, even though the template English.ini exists.
    ASSERT_TRUE(f.app->SwitchLanguage(0));
    EXPECT_EQ(f.app->settings().LangFilePath, "");
    EXPECT_EQ(f.app->Translate("&Project", kTitleBuffer), "&Project");
}
