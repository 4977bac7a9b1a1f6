/*
 * Drives the project manager through a full application fixture. Each test creates project folders
 * on disk, calls start() to run start-up with an empty command line, then issues commands such as
 * New, SaveAs, Rename, Delete, Password, Backup, Import and the clear commands. The fixture's
 * scripted dialogs hand out queued inputs, answers and choices, and record every message, question
 * and input request. Assertions check the project list, the current project, the Options.ini files
 * on disk and that recorded dialog traffic. Queued inputs must be set before the command that
 * consumes them, and projects are made before start() so start-up sees them.
 */
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/Protect.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QSignalSpy>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// Expected refusal text for a name holding a forbidden character. A name with a line break gets
// the same text, and the New prompt embeds it between "(Enter a name for the new project. " and "
// )".
constexpr char kForbidden[] = "It cannot contain \\/:*?\"<>|";

// The [Info] section makes the file read as the encoded format, so ProjectID holds the Base64 of
// the plain password rather than a hash; OldFormatPasswordIsPlainText expects such a file to open
// with that password.
QByteArray protectedOptions(const QByteArray &password)
{
    return "[Customize]\nProjectID=" + password.toBase64()
            + "\n[Info]\nVersionName=Professional Version\nVersionNumber=V2.82\n";
}

class Projects : public ::testing::Test
{
protected:
    AppFixture f;
    ProjectManager &pm() { return f.app->projects(); }
    // An empty argument list, so start-up picks the project itself rather than one named on the
    // command line.
    void start() { f.app->startUp(CCommandLineInfoEx::parse({})); }
    // projectsDir() ends in a separator, since the project name is appended to it directly.
    QString projectFile(const QString &name, const QString &file = "Options.ini") const
    {
        return f.projectsDir() + name + "/" + file;
    }
};

} // namespace

TEST_F(Projects, AnEmptyProjectsFolderGetsWebsite1Open)
{
    // With no project folders at all, start-up creates website1 and opens it.
    start();
    EXPECT_EQ(pm().projects(), QStringList{"website1"});
    EXPECT_TRUE(QFileInfo(f.projectsDir() + "website1").isDir());
    EXPECT_TRUE(f.app->ProjectOpen());
    EXPECT_EQ(f.app->CurProject(), "website1");
    // A new project opens with every default.
    EXPECT_EQ(f.app->options().ProjectID, "");
}

TEST_F(Projects, ListIsSortedAndSelectionIgnoresCase)
{
    // The mixed-case names check ordering; the text file beside them is not a folder and must not
    // appear in the list.
    for (const char *name : {"beta", "Alpha", "gamma"})
        f.makeProject(name);
    writeFile(f.projectsDir() + "not-a-project.txt", "x");
    start();
    EXPECT_EQ(pm().projects(), (QStringList{"Alpha", "beta", "gamma"}));
    // Selection matches "GAMMA" to the folder "gamma" and reports its position in the sorted list,
    // 2.
    EXPECT_TRUE(pm().SelectProjectByName("GAMMA"));
    EXPECT_EQ(f.app->CurProject(), "gamma");
    EXPECT_EQ(pm().currentIndex(), 2);
    // An unknown name fails and leaves the open project as it was.
    EXPECT_FALSE(pm().SelectProjectByName("delta"));
    EXPECT_EQ(f.app->CurProject(), "gamma");

    // The Open sub-menu: command 700 is the first listed project.
    const struct
    {
        int command;
        bool handled;
        QString project; // the current project afterwards
    } items[] = {
        {699, false, "gamma"}, {700, true, "Alpha"}, {702, true, "gamma"},
        {703, false, "gamma"}, {901, false, "gamma"},
    };
    // Commands map to list positions as command minus 700: 700 is Alpha at 0 and 702 is gamma at
    // 2. 699, 703 (one past the three entries) and 901 are not handled and change nothing.
    for (const auto &item : items) {
        EXPECT_EQ(pm().OpenMenuItem(item.command), item.handled) << item.command;
        EXPECT_EQ(f.app->CurProject(), item.project) << item.command;
    }
}

TEST_F(Projects, NewOpensExactlyTheProjectItCreated)
{
    // "site" is accepted next to "Site" because names differ by case, and ".hidden" must still be
    // listed, so the project list includes dot folders.
    f.makeProject("Site");
    start();
    // Folder names are case-sensitive here, and a leading dot hides a folder
    // from a plain listing.
    for (const char *name : {"site", ".hidden"}) {
        f.dialogs.inputs = {QString(name)};
        pm().New();
        EXPECT_EQ(f.app->CurProject(), name);
        EXPECT_TRUE(pm().projects().contains(name)) << name;
        EXPECT_TRUE(f.app->ProjectOpen()) << name;
    }
    // Neither name was refused, so no message was shown.
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST_F(Projects, NewRefusesBadNamesAndOpensTheNewProject)
{
    start();
    const struct
    {
        std::optional<QString> typed;
        QString message; // empty: no message
    } cases[] = {
        {std::nullopt, {}},
        {QString(), "Type a name for the project."},
        {"a/b", kForbidden},
        {"a:b", kForbidden},
        {"line\nbreak", kForbidden},
        {"website1", "A project named 'website1' already exists."},
    };
    // Each case queues a single input. After a refusal, New asks again, and with nothing left
    // queued it ends without creating a project, so the list stays {"website1"}.
    for (const auto &c : cases) {
        f.dialogs.messages.clear();
        f.dialogs.inputs = {c.typed};
        pm().New();
        EXPECT_EQ(f.dialogs.messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
                << c.typed.value_or("<cancel>").toStdString();
        EXPECT_EQ(pm().projects(), QStringList{"website1"});
        // A refused name is asked again with what was typed.
        if (!c.message.isEmpty()) {
            // Only refused cases reach this, so c.typed holds a value here; the cancel case has an
            // empty message.
            EXPECT_EQ(f.dialogs.inputRequests.back().initial, *c.typed);
        }
    }
    // One New call: "a/b" is refused, the re-ask takes "ab", and that project opens.
    f.dialogs.inputs = {QString("a/b"), QString("ab")};
    pm().New();
    EXPECT_EQ(f.app->CurProject(), "ab");
    const TextInputRequest &asked = f.dialogs.inputRequests.back();
    EXPECT_EQ(asked.title, "Project Name");
    EXPECT_EQ(asked.label, "Name:");
    EXPECT_EQ(asked.prompt, QString("(Enter a name for the new project. ") + kForbidden + " )");

    f.dialogs.inputs = {QString("shop")};
    pm().New();
    EXPECT_EQ(pm().projects(), (QStringList{"ab", "shop", "website1"}));
    EXPECT_EQ(f.app->CurProject(), "shop");
    EXPECT_TRUE(f.app->ProjectOpen());
}

TEST_F(Projects, SaveAsCopiesTheSavedProjectAndRenameMovesIt)
{
    // The project has both an Options.ini and a nested file, so SaveAs must copy subfolders too.
    f.makeProject("site", "[Template]\nSelTemplateName=Fancy\n");
    writeFile(projectFile("site", "sub/data.bin"), "db");
    start();
    f.dialogs.inputs = {QString("copy")};
    pm().SaveAs();
    EXPECT_EQ(f.app->CurProject(), "copy");
    EXPECT_EQ(readFile(projectFile("copy", "sub/data.bin")), "db");
    EXPECT_EQ(IniFile::load(projectFile("copy")).readString("Template", "SelTemplateName"), "Fancy");

    // Renaming with unsaved changes: the save offered on reopening goes into the
    // renamed folder, and no folder of the old name comes back.
    f.app->setProjectModified(true);
    f.dialogs.inputs = {QString("renamed")};
    f.dialogs.answers = {Answer::Yes};
    pm().Rename();
    // The rename prompt is pre-filled with the current name "copy".
    EXPECT_EQ(f.dialogs.inputRequests.back().initial, "copy"); // the field starts with the name
    EXPECT_EQ(pm().projects(), (QStringList{"renamed", "site"}));
    EXPECT_EQ(f.app->CurProject(), "renamed");
    EXPECT_FALSE(QFileInfo::exists(f.projectsDir() + "copy"));
    EXPECT_EQ(readFile(projectFile("renamed", "sub/data.bin")), "db");
    EXPECT_FALSE(f.app->ProjectModified());
}

// A project's output path defaults to the default output folder plus its name and a slash, e.g.
// "site" gives output + "site/".
TEST_F(Projects, EachProjectBuildsIntoAFolderOfItsOwn)
{
    const QString output = f.app->folders().defaultOutputFolder;
    f.makeProject("site");
    // This project stores exactly the shared default folder. Its copy still gets a folder of its
    // own (old2/), while the original keeps the shared folder.
    f.makeProject("old", "[Output]\nOutputPath=" + QFile::encodeName(output) + "\n"); // the shared folder of older versions
    // A user-chosen folder outside the default output folder is kept as is by a copy.
    f.makeProject("mine", "[Output]\nOutputPath=" + QFile::encodeName(f.home()) + "/web/\n");
    start();
    const auto stored = [&](const QString &name) {
        return QFile::decodeName(IniFile::load(projectFile(name)).readString("Output", "OutputPath"));
    };
    pm().SelectProjectByName("site");
    EXPECT_EQ(QFile::decodeName(f.app->options().OutputPath), output + "site/");
    f.dialogs.inputs = {QString("shop")};
    pm().New();
    EXPECT_EQ(QFile::decodeName(f.app->options().OutputPath), output + "shop/");

    // A copy builds into a folder of its own name, unless its folder was chosen.
    const struct
    {
        const char *from, *copy;
        QString folder;
    } copies[] = {{"site", "site2", output + "site2/"},
                  {"old", "old2", output + "old2/"},
                  {"mine", "mine2", f.home() + "/web/"}};
    for (const auto &c : copies) {
        pm().SelectProjectByName(c.from);
        // Saving first puts the selected project's current options on disk before SaveAs copies
        // the folder.
        ASSERT_TRUE(pm().Save());
        f.dialogs.inputs = {QString(c.copy)};
        pm().SaveAs();
        ASSERT_EQ(f.app->CurProject(), c.copy);
        EXPECT_EQ(QFile::decodeName(f.app->options().OutputPath), c.folder) << c.copy;
        EXPECT_EQ(stored(c.copy), c.folder) << c.copy;
    }
    EXPECT_EQ(stored("old"), output); // the original keeps its folder

    // A renamed project takes its folder and the engine built there along.
    writeFile(output + "site2/search.html", "built");
    pm().SelectProjectByName("site2");
    f.dialogs.inputs = {QString("bakery")};
    pm().Rename();
    EXPECT_EQ(QFile::decodeName(f.app->options().OutputPath), output + "bakery/");
    EXPECT_EQ(stored("bakery"), output + "bakery/");
    EXPECT_EQ(readFile(output + "bakery/search.html"), "built");
    EXPECT_FALSE(QFileInfo::exists(output + "site2"));
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST_F(Projects, DeletingTheLastProjectLeavesANewWebsite1)
{
    f.makeProject("only");
    start();
    // Answering No to the delete question leaves the folder in place.
    f.dialogs.answers = {Answer::No};
    pm().Delete();
    EXPECT_TRUE(QFileInfo(f.projectsDir() + "only").isDir());
    EXPECT_EQ(f.dialogs.questions.last(), "Delete the project \"only\"? This deletes every file in its "
                                          "folder, the index included.");
    EXPECT_EQ(f.dialogs.questionButtons.back(), Buttons::YesNo);

    // Marking the project modified checks that deleting does not ask to save first; the two
    // recorded questions are both delete questions.
    f.app->setProjectModified(true); // nothing of a deleted project is saved
    f.dialogs.answers = {Answer::Yes};
    pm().Delete();
    EXPECT_FALSE(QFileInfo::exists(f.projectsDir() + "only"));
    // Deleting the only project leaves an empty projects folder, which is handled like start-up:
    // website1 is created and opened.
    EXPECT_EQ(pm().projects(), QStringList{"website1"});
    EXPECT_EQ(f.app->CurProject(), "website1");
    EXPECT_TRUE(f.app->ProjectOpen());
    EXPECT_EQ(f.dialogs.questions.size(), 2); // no save question for the deleted project
}

TEST_F(Projects, PasswordIsSetCheckedAndRemoved)
{
    f.makeProject("site");
    f.makeProject("other");
    start();
    pm().SelectProjectByName("site");
    // The first pair differs and is rejected with a message, then the dialog is shown again and
    // the matching pair is taken.
    f.dialogs.passwordPairs = {PasswordPair{"a", "b"}, PasswordPair{"s3cret", "s3cret"}};
    pm().Password();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{"The two passwords are not the same. Please enter them again."});
    EXPECT_TRUE(f.app->ProjectModified());
    ASSERT_TRUE(pm().Save());
    // ProjectID is stored Base64-encoded and holds a password hash, not the password.
    const QByteArray stored
            = base64Decode(IniFile::load(projectFile("site")).readString("Customize", "ProjectID"));
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.constData();
    EXPECT_TRUE(PasswordMatches(stored, "s3cret"));

    // Wrong, cancelled, then right password.
    pm().SelectProjectByName("other");
    f.dialogs.messages.clear();
    f.dialogs.inputs = {QString("nope")};
    pm().SelectProjectByName("site");
    EXPECT_FALSE(f.app->ProjectOpen());
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList{"The password is wrong!"});
    EXPECT_EQ(f.dialogs.inputRequests.back().title, "Input password");
    EXPECT_EQ(f.dialogs.inputRequests.back().prompt, "Input password to access the project \"site\"");
    EXPECT_TRUE(f.dialogs.inputRequests.back().masked);
    // A failed password leaves no project open, and commands that need one return false.
    EXPECT_FALSE(pm().Save()); // commands need an open project
    // A cancelled password prompt also leaves the project closed.
    f.dialogs.inputs = {std::nullopt};
    pm().SelectProjectByName("site");
    EXPECT_FALSE(f.app->ProjectOpen());
    f.dialogs.inputs = {QString("s3cret")};
    pm().SelectProjectByName("site");
    EXPECT_TRUE(f.app->ProjectOpen());
    // Once open, the in-memory ProjectID is the stored hash bytes.
    EXPECT_EQ(f.app->options().ProjectID, stored);

    // Two empty fields remove the protection.
    f.dialogs.passwordPairs = {PasswordPair{}};
    pm().Password();
    pm().Save();
    pm().SelectProjectByName("other");
    const size_t asked = f.dialogs.inputRequests.size();
    pm().SelectProjectByName("site");
    EXPECT_TRUE(f.app->ProjectOpen());
    EXPECT_EQ(f.dialogs.inputRequests.size(), asked);
}

TEST_F(Projects, OldFormatPasswordIsPlainText)
{
    // "old" has no [Info] section, so its ProjectID is read as plain text; "new" holds the same
    // password in the encoded format.
    f.makeProject("old", "[Customize]\nProjectID=plain\n");
    f.makeProject("new", protectedOptions("plain"));
    start();
    for (const char *name : {"old", "new"}) {
        f.dialogs.inputs = {QString("plain")};
        pm().SelectProjectByName(name);
        EXPECT_TRUE(f.app->ProjectOpen()) << name;
        // The next save replaces the password with its hash.
        ASSERT_TRUE(pm().Save());
        const QByteArray stored
                = base64Decode(IniFile::load(projectFile(name)).readString("Customize", "ProjectID"));
        EXPECT_TRUE(IsPasswordHash(stored)) << name;
    }
    for (const char *name : {"old", "new"}) {
        // After the hash is saved, "wrong" fails and the next selection with "plain" opens the
        // project.
        f.dialogs.inputs = {QString("wrong"), QString("plain")};
        pm().SelectProjectByName(name);
        EXPECT_FALSE(f.app->ProjectOpen()) << name;
        pm().SelectProjectByName(name);
        EXPECT_TRUE(f.app->ProjectOpen()) << name;
    }
}

TEST_F(Projects, BackupCopiesTickedProjects)
{
    f.makeProject("a", "[Template]\nSelTemplateName=A\n");
    f.makeProject("b");
    start();
    const QString target = f.home() + "/backup";
    // The first choice has no target folder and is refused with a message, and the dialog is shown
    // again; the second backs up only the ticked "a".
    f.dialogs.backups = {BackupChoice{{"a"}, {}}, BackupChoice{{"a"}, target}};
    pm().Backup();
    EXPECT_EQ(f.dialogs.messageTexts(), (QStringList{"Choose a folder for the backup!",
                                                     "1 project(s) backed up to " + target + "/."}));
    // The chosen backup folder is remembered with a trailing slash added.
    EXPECT_EQ(f.app->settings().BackupToPath, target + "/");
    EXPECT_EQ(readFile(target + "/a/Options.ini"), "[Template]\nSelTemplateName=A\n");
    EXPECT_FALSE(QFileInfo::exists(target + "/b"));

    // Import says how many came in; a project that is there already is skipped in mode Skip.
    f.dialogs.messages.clear();
    writeFile(target + "/c/Options.ini", "[Template]\nSelTemplateName=C\n");
    // Mode 1 is Skip: "a" already exists and is skipped, so only "c" of the two counts as
    // imported.
    f.dialogs.imports = {ImportChoice{target, {"a", "c"}, 1}};
    pm().Import();
    // Before its first run the user reads where the imported project writes.
    EXPECT_EQ(f.dialogs.messageTexts(),
        QStringList { "1 of 2 project(s) imported from " + target
            + "/.\n\nProject c:\nIt writes its search "
              "engine to "
            + f.app->defaultOutputFolder("c") });
    EXPECT_EQ(readFile(projectFile("c")), "[Template]\nSelTemplateName=C\n");
    EXPECT_EQ(pm().projects(), (QStringList{"a", "b", "c"}));
}

TEST_F(Projects, ImportHonoursTheOverwriteMode)
{
    // Import source with three project folders, one that clashes with an existing project, and a
    // folder without Options.ini that is not importable.
    const QString source = f.home() + "/import/";
    for (const char *name : {"site", "fresh", "ask1", "ask2"})
        writeFile(source + name + "/Options.ini", QByteArray("[Template]\nSelTemplateName=") + name + "\n");
    QDir().mkpath(source + "no-options");
    f.makeProject("site", "[Template]\nSelTemplateName=mine\n");
    f.makeProject("site1");
    f.makeProject("ask1", "[Template]\nSelTemplateName=mine\n");
    f.makeProject("ask2", "[Template]\nSelTemplateName=mine\n");
    start();
    // Only folders holding an Options.ini are listed, sorted by name.
    EXPECT_EQ(ProjectManager::importableProjects(source), (QStringList{"ask1", "ask2", "fresh", "site"}));

    auto templateOf = [&](const QString &name) {
        return IniFile::load(projectFile(name)).readString("Template", "SelTemplateName");
    };
    // Rename: site and site1 exist, so the import becomes site2.
    ASSERT_TRUE(pm().ImportProjects({source, {"site", "fresh"}, 3}));
    EXPECT_EQ(templateOf("site2"), "site");
    EXPECT_EQ(templateOf("site"), "mine");
    EXPECT_EQ(templateOf("fresh"), "fresh");
    // A run remembers both the source folder and the mode in the settings.
    EXPECT_EQ(f.app->settings().ImportProjectsPath, source);
    EXPECT_EQ(f.app->settings().ProjectsOverwrite, 3);
    // Skip and Replace.
    pm().ImportProjects({source, {"site"}, 1});
    EXPECT_EQ(templateOf("site"), "mine");
    pm().ImportProjects({source, {"site"}, 2});
    EXPECT_EQ(templateOf("site"), "site");
    // Ask: Cancel skips only that project.
    f.dialogs.answers = {Answer::Cancel, Answer::Yes};
    pm().ImportProjects({source, {"ask1", "ask2"}, 0});
    EXPECT_EQ(templateOf("ask1"), "mine");
    EXPECT_EQ(templateOf("ask2"), "ask2");
    EXPECT_EQ(f.dialogs.questions.first(),
              "'" + f.projectsDir() + "ask1/' already exists. Overwrite it?");
    // The list is refilled only the next time.
    EXPECT_FALSE(pm().projects().contains("site2"));
}

TEST_F(Projects, ClearCommandsDeleteOnlyAfterYes)
{
    start();
    const QString logs = f.app->settings().LogsDir;
    const QString temp = f.app->settings().TempDir;
    writeFile(logs + "urls.log", "x");
    writeFile(logs + "folderurls.log", "x");
    writeFile(logs + "keep.log", "x");
    writeFile(temp + "deep/file.tmp", "x");
    QSignalSpy cleared(&pm(), &ProjectManager::addressHistoryCleared);

    // No declines the address log and Cancel declines the temporary files, so both commands leave
    // everything in place.
    f.dialogs.answers = {Answer::No, Answer::Cancel};
    pm().ClearWebAddressLog();
    pm().ClearTemporalFiles();
    EXPECT_TRUE(QFile::exists(logs + "urls.log"));
    EXPECT_TRUE(QFile::exists(temp + "deep/file.tmp"));
    EXPECT_EQ(f.dialogs.questions.last(),
              "Delete all temporary files in the folder \"" + temp + "\" ?");

    // With no answers left queued, both commands go ahead.
    pm().ClearWebAddressLog();
    pm().ClearTemporalFiles();
    EXPECT_FALSE(QFile::exists(logs + "urls.log"));
    EXPECT_FALSE(QFile::exists(logs + "folderurls.log"));
    // Only the two address logs are removed; other log files stay.
    EXPECT_TRUE(QFile::exists(logs + "keep.log"));
    // The temporary folder is emptied, nested folders included, but the folder itself is kept.
    EXPECT_TRUE(QDir(temp).isEmpty());
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The history signal fires once, only for the clear that really happened.
    EXPECT_EQ(cleared.size(), 1);
}

TEST_F(Projects, AProjectFolderRemovedWhileOpenIsSavedAgain)
{
    f.makeProject("site");
    start();
    QDir(f.projectsDir() + "site").removeRecursively();
    f.app->setProjectModified(true);
    ASSERT_TRUE(pm().Save());
    EXPECT_TRUE(QFile::exists(projectFile("site")));
    // The recreated file is written with no read permission for group or others.
    EXPECT_EQ(QFileInfo(projectFile("site")).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(Projects, AProjectsFolderThatIsAFileIsReported)
{
    QDir(f.projectsDir()).removeRecursively();
    // chopped(1) drops the trailing slash, so a regular file takes the place of the projects
    // folder.
    writeFile(f.projectsDir().chopped(1), "a file where the projects folder should be");
    // The fixture is restarted so start-up runs again against the blocked path.
    f.restart();
    start();
    EXPECT_TRUE(pm().projects().isEmpty());
    EXPECT_FALSE(f.app->ProjectOpen());
    ASSERT_FALSE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.dialogs.messageTexts().last().startsWith("Create directory '"));
}

TEST_F(Projects, ACopyNeverGoesIntoItsOwnSource)
{
    f.makeProject("site", "[Template]\nSelTemplateName=mine\n");
    start();
    // A backup into a folder inside the project would copy itself endlessly.
    const QString inside = f.projectsDir() + "site/backups";
    // The target lies inside the project it copies, so the backup is refused with one message and
    // nothing is copied.
    EXPECT_FALSE(pm().BackupProjects({{"site"}, inside}));
    EXPECT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(inside + "/site/backups"));

    // Importing from the projects folder itself: replacing would delete the
    // source first. Rename still makes a copy.
    f.dialogs.messages.clear();
    // Importing a project onto itself with mode 0 or 2 changes nothing and asks nothing, yet still
    // reports success.
    for (int mode : {0, 2}) {
        EXPECT_TRUE(pm().ImportProjects({f.projectsDir(), {"site"}, mode})) << mode;
        EXPECT_EQ(IniFile::load(projectFile("site")).readString("Template", "SelTemplateName"), "mine")
                << mode;
    }
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    // Rename copies it under a free name, "site1", without a message.
    EXPECT_TRUE(pm().ImportProjects({f.projectsDir(), {"site"}, 3}));
    EXPECT_EQ(IniFile::load(projectFile("site1")).readString("Template", "SelTemplateName"), "mine");
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST_F(Projects, AFailedCopyEndsTheCommand)
{
    // A named pipe cannot be copied, not even by root.
    f.makeProject("site");
    // mkfifo creates a named pipe in the project, which the folder copy cannot copy.
    ASSERT_EQ(::mkfifo(QFile::encodeName(projectFile("site", "pipe")).constData(), 0600), 0);
    start();
    f.dialogs.inputs = {QString("copy")};
    pm().SaveAs();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messageTexts().first().startsWith("Copy directory '")) << f.dialogs.messageTexts().first().toStdString();
    // A failed SaveAs keeps the original project open and adds no half-made copy to the list.
    EXPECT_EQ(f.app->CurProject(), "site");
    EXPECT_EQ(pm().projects(), QStringList{"site"});

    // The import stops at the project that failed; the next one is not imported.
    f.dialogs.messages.clear();
    const QString source = f.home() + "/import/";
    writeFile(source + "b/Options.ini", "[Template]\nSelTemplateName=b\n");
    writeFile(source + "a/Options.ini", "[Template]\nSelTemplateName=a\n");
    // "a" comes first in the list, so its failure stops the import before "b" is reached and the
    // call returns false.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "a/pipe").constData(), 0600), 0);
    EXPECT_FALSE(pm().ImportProjects({source, {"a", "b"}, 0}));
    EXPECT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(projectFile("b")));
}
