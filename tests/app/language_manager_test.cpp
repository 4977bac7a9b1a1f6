/*
 * Tests LanguageManager, the list behind the language commands, against a real language folder
 * held by AppFixture. Each test builds a fresh manager from the app, sets selected rows, queues
 * answers, typed names and saved-file paths in f.dialogs, runs one command, and then checks the
 * recorded dialogs, the files on disk, the list and the selection. Rows index languages(), which
 * is sorted case-insensitively and includes English. Commands that act on one file take the
 * topmost selected row, while Delete walks the selection from the bottom up. Edit starts an
 * outside editor chosen through VISUAL and EDITOR, which ScopedEnv sets for one test at a time.
 */
#include "app/LanguageManager.h"
#include "support/AppFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace vexora;
using namespace vexora::test;

namespace {

// This text is both the warning for a name with a forbidden character and the tail of the name
// prompt that Add and Rename show.
constexpr char kForbidden[] = "It cannot contain \\/:*?\"<>|";
const QString kNothingSelected = QStringLiteral("No item is selected!");

// A language folder that holds, besides the shipped files, two languages of the
// user and a file whose language name does not lead back to it.
class Languages : public ::testing::Test
{
protected:
    // Files are written before f.app->initialize() so the app finds them when it starts.
    // Norsk.old.ini gives the entry Norsk, whose rebuilt path Norsk.ini does not exist; the Delete
    // and Rename failure tests rely on that. Testish translates the title and &Project so that
    // Apply can be seen to take effect.
    Languages()
        : f(false)
    {
        for (const char *name : { "Deutsch", "dansk" })
            writeFile(file(name), QByteArray("[String]\n; ") + name + "\n");
        writeFile(f.folders.languageFolder + "/Norsk.old.ini", "[String]\n");
        writeFile(
            file("Testish"), "[String]\nVexora Professional=Vexoratest\n&Project=Pr&oject-t\n");
        f.app->initialize();
        f.keepShippedLanguages({ QStringLiteral("Svenska.ini") });
    }

    QString file(const QString &name) const
    {
        return f.folders.languageFolder + "/" + name + ".ini";
    }
    LanguageManager manager() { return LanguageManager(*f.app); }
    // Turns selected rows back into names, so checks read as language names rather than indices,
    // which shift when entries are added or removed.
    static QStringList selectedNames(const LanguageManager &m)
    {
        QStringList names;
        for (const int row : m.selected())
            names.append(m.languages().at(row));
        return names;
    }
    // A name not in the list gives row -1, which setSelected drops (see the first test). The size
    // assertion therefore catches a misspelt name instead of quietly selecting fewer rows. An
    // ASSERT inside this void helper returns only from the helper.
    static void select(LanguageManager &m, const QStringList &names)
    {
        QList<int> rows;
        for (const QString &name : names)
            rows.append(int(m.languages().indexOf(name)));
        m.setSelected(rows);
        ASSERT_EQ(selectedNames(m).size(), names.size());
    }

    AppFixture f;
};

// Expected order is a case-insensitive sort with English placed by name like any other entry;
// Norsk comes from Norsk.old.ini cut at its first dot.
const QStringList kLanguages = { "dansk", "Deutsch", "English", "Norsk", "Svenska", "Testish" };

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    // A null value unsets the variable, so a test can reach the unset case; an empty but non-null
    // value would set it to empty instead.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    // Kept apart from m_old because qgetenv gives an empty value both for an unset variable and
    // for one set to empty, and the destructor must restore whichever of the two it was.
    bool m_had;
    QByteArray m_old;
};

// The editor is a separate process, so its output appears some time after Edit returns. This polls
// every 20 ms for up to 10 s and then reads whatever is there, so a timeout shows up as a mismatch
// in the caller's comparison.
QByteArray waitForFile(const QString &path)
{
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return readFile(path);
}

} // namespace

TEST_F(Languages, ListsEveryLanguageFileAndSelectsTheCurrentOne)
{
    // Runs when the case list is built and gives a Svenska.ini with the same name outside the
    // language folder, which must select nothing.
    const auto anotherFolderFile = [this] {
        writeFile(f.home() + "/Svenska.ini", "[String]\n");
        return f.home() + "/Svenska.ini";
    };
    const struct
    {
        const char *name;
        QString langFilePath;
        QStringList selected;
    } cases[] = {
        { "English needs no file", "", { "English" } },
        { "a language file", file("Svenska"), { "Svenska" } },
        { "lower-case name", file("dansk"), { "dansk" } },
        // The interface is English when the path names no language file.
        { "a file that is not there", file("Suomi"), { "English" } },
        { "the folder itself, as a first start in English leaves it", f.folders.languageFolder + "/",
            { "English" } },
        // A file elsewhere is not one of the list.
        { "another folder", anotherFolderFile(), {} },
    };
    // Each case builds a new manager after setting LangFilePath, because the selection follows the
    // path as it is when the manager is built.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.app->settings().LangFilePath = c.langFilePath;
        const LanguageManager m = manager();
        EXPECT_EQ(m.languages(), kLanguages);
        EXPECT_EQ(selectedNames(m), c.selected);
    }

    LanguageManager m = manager();
    // filePath maps a row to its .ini in the language folder and gives an empty string for a row
    // outside 0..size-1.
    EXPECT_EQ(m.filePath(int(kLanguages.indexOf("Svenska"))), file("Svenska"));
    EXPECT_EQ(m.filePath(-1), "");
    EXPECT_EQ(m.filePath(int(kLanguages.size())), "");
    // setSelected drops out-of-range rows (99, -1), drops duplicates and sorts the rest, so {4,
    // 99, 1, -1, 4} becomes {1, 4}.
    m.setSelected({ 4, 99, 1, -1, 4 });
    EXPECT_EQ(m.selected(), (QList<int> { 1, 4 }));
}

TEST_F(Languages, AddCopiesTheTemplateUnlessTheNameIsRefused)
{
    const QString exists = QStringLiteral("A language file '%1' already exists.");
    // A nullopt input is a cancelled dialog; it and an empty name are refused silently. English is
    // refused because the template English.ini exists. A tab is refused with the same text,
    // although the text does not list it.
    const struct
    {
        std::optional<QString> typed;
        QString message; // empty: none
    } refused[] = {
        { std::nullopt, "" },
        { "", "" },
        { "Deutsch", exists.arg(file("Deutsch")) },
        { "English", exists.arg(file("English")) },
        { "Tab\there", kForbidden },
        { "a\\b", kForbidden },
        { "a/b", kForbidden },
        { "a:b", kForbidden },
        { "a*b", kForbidden },
        { "a?b", kForbidden },
        { "a\"b", kForbidden },
        { "a<b", kForbidden },
        { "a>b", kForbidden },
        { "a|b", kForbidden },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.typed.value_or("(cancelled)").toStdString());
        f.dialogs.messages.clear();
        f.dialogs.inputs = { c.typed };
        LanguageManager m = manager();
        m.Add();
        EXPECT_EQ(m.languages(), kLanguages);
        EXPECT_EQ(f.dialogs.messageTexts(),
            c.message.isEmpty() ? QStringList() : QStringList { c.message });
        for (const ScriptedDialogs::Message &message : f.dialogs.messages)
            EXPECT_EQ(message.icon, MessageIcon::Warning);
    }
    EXPECT_FALSE(QFile::exists(file("a")));

    f.dialogs.messages.clear();
    f.dialogs.inputRequests.clear();
    // With LangFilePath cleared, the selection is English at row 2. Inserting Eesti before it
    // moves English to row 3, and the later check that the selection still names English shows the
    // selection moved with its entry.
    f.dialogs.inputs = { QStringLiteral("Eesti") };
    f.app->settings().LangFilePath.clear();
    LanguageManager m = manager();
    ASSERT_EQ(selectedNames(m), QStringList { "English" });
    m.Add();
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_EQ(readFile(file("Eesti")), readFile(file("English")));
    // The new file must be writable by its owner so that it can be edited afterwards.
    EXPECT_TRUE(QFile::permissions(file("Eesti")) & QFileDevice::WriteOwner);
    // In its place in the list; the selection stays on the same entry.
    EXPECT_EQ(m.languages(),
        (QStringList { "dansk", "Deutsch", "Eesti", "English", "Norsk", "Svenska", "Testish" }));
    EXPECT_EQ(selectedNames(m), QStringList { "English" });

    // One request only, so the successful Add asked once and did not ask again.
    ASSERT_EQ(f.dialogs.inputRequests.size(), 1u);
    const TextInputRequest &request = f.dialogs.inputRequests.front();
    EXPECT_EQ(request.title, "Input language name");
    EXPECT_EQ(request.label, "Name:");
    EXPECT_EQ(
        request.prompt, QStringLiteral("(Enter the name of the language to add, %1 )").arg(kForbidden));
}

TEST_F(Languages, AddWithoutTheTemplateReportsTheFailedCopy)
{
    // Removing the template is what makes the copy fail here, so Add must report it and add no
    // entry.
    ASSERT_TRUE(QFile::remove(file("English")));
    f.dialogs.inputs = { QStringLiteral("Eesti") };
    LanguageManager m = manager();
    m.Add();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    // Only the start is compared, because the message goes on after the line break with further
    // text.
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Copy file '%1' to '%2' failure! \n").arg(file("English"), file("Eesti"))))
        << f.dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(file("Eesti")));
    EXPECT_FALSE(m.languages().contains("Eesti"));
}

TEST_F(Languages, DeleteAsksForEachSelectedFileFromTheBottomUp)
{
    LanguageManager m = manager();
    select(m, { "dansk", "Deutsch", "Svenska" });
    // Answers are used in the order asked: Svenska (the bottom row) Yes, Deutsch Cancel, dansk
    // Yes. Cancel skips only its own file, and the loop goes on.
    f.dialogs.answers = { Answer::Yes, Answer::Cancel, Answer::Yes };
    m.Delete();

    const QString question = QStringLiteral("Delete the language file %1?");
    EXPECT_EQ(f.dialogs.questions,
        (QStringList { question.arg(file("Svenska")), question.arg(file("Deutsch")),
            question.arg(file("dansk")) }));
    EXPECT_TRUE(f.dialogs.messages.empty());
    // English.ini was not selected and must survive; of the selected files only Deutsch, the
    // cancelled one, keeps both its file and its entry.
    const std::pair<const char *, bool> files[]
        = { { "Svenska", false }, { "Deutsch", true }, { "dansk", false }, { "English", true } };
    for (const auto &[name, kept] : files) {
        EXPECT_EQ(QFile::exists(file(name)), kept) << name;
        EXPECT_EQ(m.languages().contains(name), kept) << name;
    }
    // The entry that was kept is still selected.
    EXPECT_EQ(selectedNames(m), QStringList { "Deutsch" });
}

TEST_F(Languages, DeleteThatFailsKeepsTheEntryAndGoesOn)
{
    // "Norsk" stands for Norsk.ini, which is not there (the file is Norsk.old.ini).
    LanguageManager m = manager();
    // Rows are visited from the bottom up, so Norsk fails first and dansk is still deleted after
    // it.
    select(m, { "dansk", "Norsk" });
    m.Delete();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Delete the language file '%1' failure! \n").arg(file("Norsk"))));
    EXPECT_EQ(f.dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(m.languages().contains("Norsk"));
    EXPECT_FALSE(m.languages().contains("dansk"));
    EXPECT_FALSE(QFile::exists(file("dansk")));
    // Norsk.old.ini is untouched because Delete targets the rebuilt path Norsk.ini.
    EXPECT_TRUE(QFile::exists(f.folders.languageFolder + "/Norsk.old.ini"));
    EXPECT_EQ(selectedNames(m), QStringList { "Norsk" });
}

TEST_F(Languages, CommandsWithoutASelectionOnlyWarn)
{
    // Apply is the only command here that returns a result; with nothing selected it must return
    // false.
    const struct
    {
        const char *name;
        std::function<void(LanguageManager &)> run;
    } commands[] = {
        { "Delete", [](LanguageManager &m) { m.Delete(); } },
        { "Edit", [](LanguageManager &m) { m.Edit(); } },
        { "Rename", [](LanguageManager &m) { m.Rename(); } },
        { "CopyTo", [](LanguageManager &m) { m.CopyTo(); } },
        { "Apply", [](LanguageManager &m) { EXPECT_FALSE(m.Apply()); } },
    };
    // The editor would write here if it were started.
    TempDir scratch;
    // If Edit started an editor despite the empty selection, VISUAL would run touch and create the
    // started file.
    const ScopedEnv visual("VISUAL", "touch " + QFile::encodeName(scratch.file("started")));
    const QString language = f.app->settings().LangFilePath;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        f.dialogs.messages.clear();
        // A name and a save path are queued so that a command that wrongly went on would have what
        // it needs and leave a trace, such as a renamed file or copy.ini.
        f.dialogs.inputs = { QStringLiteral("Eesti") };
        f.dialogs.savedFiles = { scratch.file("copy.ini") };
        LanguageManager m = manager();
        m.setSelected({});
        c.run(m);
        ASSERT_EQ(f.dialogs.messages.size(), 1u);
        EXPECT_EQ(f.dialogs.messages[0].text, kNothingSelected);
        EXPECT_EQ(f.dialogs.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(m.languages(), kLanguages);
        EXPECT_TRUE(f.dialogs.questions.isEmpty());
        EXPECT_TRUE(f.dialogs.inputRequests.empty());
        EXPECT_TRUE(f.dialogs.fileRequests.empty());
        EXPECT_EQ(f.app->settings().LangFilePath, language);
    }
    // Gives a wrongly started editor time to run before its absence is checked.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(scratch.file("started")));
    EXPECT_FALSE(QFile::exists(scratch.file("copy.ini")));
}

TEST_F(Languages, RenameMovesTheTopmostSelectedFile)
{
    const QByteArray deutsch = readFile(file("Deutsch"));
    LanguageManager m = manager();
    // Deutsch has the lower row of the two, so it is the one renamed.
    select(m, { "Deutsch", "Svenska" });
    f.dialogs.inputs = { QStringLiteral("Zulu") };
    m.Rename();
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_FALSE(QFile::exists(file("Deutsch")));
    EXPECT_EQ(readFile(file("Zulu")), deutsch);
    // The entry names the renamed file and stays selected.
    EXPECT_EQ(
        m.languages(), (QStringList { "dansk", "English", "Norsk", "Svenska", "Testish", "Zulu" }));
    // The list is re-sorted after the rename, with Zulu moving to the end, and the selection
    // follows both selected entries.
    EXPECT_EQ(selectedNames(m), (QStringList { "Svenska", "Zulu" }));
    EXPECT_EQ(f.dialogs.inputRequests.at(0).title, "Input language name");

    // The names Add refuses are refused here too, and nothing moves.
    const QByteArray svenska = readFile(file("Svenska"));
    // Each Rename uses one queued name: the first hits the existing Testish.ini, the second a
    // forbidden character.
    f.dialogs.inputs = { QStringLiteral("Testish"), QStringLiteral("a|b") };
    select(m, { "Svenska" });
    m.Rename();
    m.Rename();
    EXPECT_EQ(f.dialogs.messageTexts(),
        (QStringList { QStringLiteral("A language file '%1' already exists.").arg(file("Testish")),
            kForbidden }));
    EXPECT_EQ(readFile(file("Svenska")), svenska);

    // A failed move is reported with both paths.
    f.dialogs.messages.clear();
    // Norsk stands for Norsk.ini, which does not exist, so the move fails.
    f.dialogs.inputs = { QStringLiteral("Noorsk") };
    select(m, { "Norsk" });
    m.Rename();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Rename file '%1' to '%2' failure! \n").arg(file("Norsk"), file("Noorsk"))));
    EXPECT_TRUE(m.languages().contains("Norsk"));
    EXPECT_FALSE(QFile::exists(file("Noorsk")));
}

TEST_F(Languages, CopyToAsksBeforeOverwritingATarget)
{
    TempDir target;
    const QString existing = target.write("existing.ini", "[String]\nold=old\n");
    const QString fresh = target.file("fresh.ini");
    const QByteArray svenska = readFile(file("Svenska"));
    const QString question = QStringLiteral("\"%1\" already exists. Overwrite it?");
    // The answer is nullopt when the target does not exist yet and no question is asked. No and
    // Cancel both leave the old contents in place.
    const struct
    {
        const char *name;
        QString target;
        std::optional<Answer> answer; // nullopt: no question expected
        QByteArray contents; // of the target afterwards
    } cases[] = {
        { "overwrite declined", existing, Answer::No, "[String]\nold=old\n" },
        { "overwrite cancelled", existing, Answer::Cancel, "[String]\nold=old\n" },
        { "overwrite", existing, Answer::Yes, svenska },
        { "new file", fresh, std::nullopt, svenska },
        // Copying a file onto itself must not empty it.
        { "the file itself", file("Svenska"), Answer::Yes, svenska },
    };
    // Recorded dialogs are cleared each round so the checks see only this CopyTo. Svenska is the
    // source because it is the topmost of the two selected rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.dialogs.questions.clear();
        f.dialogs.messages.clear();
        f.dialogs.fileRequests.clear();
        f.dialogs.savedFiles = { c.target };
        if (c.answer)
            f.dialogs.answers = { *c.answer };
        LanguageManager m = manager();
        select(m, { "Svenska", "Testish" });
        m.CopyTo();
        EXPECT_EQ(
            f.dialogs.questions, c.answer ? QStringList { question.arg(c.target) } : QStringList());
        EXPECT_EQ(readFile(c.target), c.contents);
        ASSERT_EQ(f.dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(f.dialogs.fileRequests[0].filter, "INI Files (*.ini)");
        EXPECT_EQ(f.dialogs.fileRequests[0].defaultSuffix, "ini");
        EXPECT_EQ(m.languages(), kLanguages);
    }
    // Only the copy onto itself failed, and said so.
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    // The self-copy is the only case that warns: the question is still asked and answered Yes,
    // then the copy fails and Svenska.ini keeps its contents.
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Copy file '%1' to '%1' failure! \n").arg(file("Svenska"))));
    EXPECT_EQ(readFile(file("Svenska")), svenska);

    // A cancelled file dialog copies nothing.
    f.dialogs.questions.clear();
    // A nullopt save path is a cancelled file dialog.
    f.dialogs.savedFiles = { std::nullopt };
    LanguageManager m = manager();
    m.CopyTo();
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
}

TEST_F(Languages, OpenFolderShowsTheLanguageFolder)
{
    LanguageManager m = manager();
    m.OpenFolder();
    EXPECT_EQ(f.dialogs.opened, QStringList { f.folders.languageFolder });
}

TEST_F(Languages, ApplySwitchesToTheTopmostSelectedLanguage)
{
    // The spy collects every titleChanged emission so the last one can be checked after switching
    // to Testish.
    QSignalSpy titles(f.app.get(), &VexoraApp::titleChanged);
    LanguageManager m = manager();
    select(m, { "Svenska", "Testish" });
    EXPECT_TRUE(m.Apply());
    EXPECT_EQ(f.app->settings().LangFilePath, file("Svenska"));
    // &Projekt can only come from the shipped Svenska.ini, since no file written by the fixture
    // holds that text.
    EXPECT_EQ(f.app->Translate("&Project", kTitleBuffer), "&Projekt");

    select(m, { "Testish" });
    EXPECT_TRUE(m.Apply());
    EXPECT_EQ(f.app->settings().LangFilePath, file("Testish"));
    EXPECT_EQ(f.app->AppTitle(), "Vexoratest");
    ASSERT_FALSE(titles.isEmpty());
    // The window title ends with the translated program name followed by the version.
    EXPECT_TRUE(titles.constLast().at(0).toString().endsWith(
        QStringLiteral(" - Vexoratest ") + kProgramVersion));

    // A language added now is applied at once and becomes an item of the menu.
    f.dialogs.inputs = { QStringLiteral("Eesti") };
    // Eesti is a copy of English.ini, so applying it changes no text, but it must be selectable
    // and must appear in the app's language menu.
    m.Add();
    select(m, { "Eesti" });
    EXPECT_TRUE(m.Apply());
    EXPECT_EQ(f.app->settings().LangFilePath, file("Eesti"));
    EXPECT_TRUE(f.app->languageMenu().items().contains("Eesti"));

    select(m, { "English" });
    EXPECT_TRUE(m.Apply());
    // English is stored as an empty LangFilePath, not as the path of English.ini, and the
    // untranslated title comes back.
    EXPECT_EQ(f.app->settings().LangFilePath, "");
    EXPECT_EQ(f.app->AppTitle(), "Vexora Professional");
}

TEST_F(Languages, EditOpensTheTopmostSelectedFileInTheTextEditor)
{
    TempDir scratch;
    // The editor writes the file it was given (its last argument) into the file
    // named by its own first argument.
    const QString script = scratch.write(
        "editor.sh", "#!/bin/sh\nprintf '%s' \"$2\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    // The script must be executable for the command line to run it directly.
    ASSERT_TRUE(
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Builds the quoted command line "script" "out". Edit adds the language file as the next
    // argument, so in the script $1 is out and $2 is the file to edit. Writing to .tmp and then
    // moving it keeps waitForFile from reading a half-written file.
    const auto command = [&](const char *out) {
        return '"' + QFile::encodeName(script) + "\" \"" + QFile::encodeName(scratch.file(out))
            + '"';
    };
    // The cases show VISUAL winning over EDITOR (false would write nothing), an unset VISUAL
    // falling back to EDITOR, and a VISUAL of only spaces counting as unset.
    const struct
    {
        const char *name;
        QByteArray visual; // null: unset
        QByteArray editor;
        const char *out; // the file the started editor writes
    } cases[] = {
        { "VISUAL first", command("visual.out"), "false", "visual.out" },
        { "EDITOR when VISUAL is unset", QByteArray(), command("editor.out"), "editor.out" },
        { "EDITOR when VISUAL is blank", "  ", command("blank.out"), "blank.out" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv visual("VISUAL", c.visual);
        const ScopedEnv editor("EDITOR", c.editor);
        f.dialogs.messages.clear();
        LanguageManager m = manager();
        select(m, { "Deutsch", "Svenska" });
        m.Edit();
        EXPECT_TRUE(f.dialogs.messages.empty());
        // The editor received Deutsch, the topmost selected file, as a path in the file system
        // encoding.
        EXPECT_EQ(waitForFile(scratch.file(c.out)), QFile::encodeName(file("Deutsch")));
    }

    // An editor that cannot be started is reported with the reason.
    const ScopedEnv visual("VISUAL", QFile::encodeName(scratch.file("no-such-editor")) + " --wait");
    f.dialogs.messages.clear();
    LanguageManager m = manager();
    select(m, { "Svenska" });
    m.Edit();
    // The failure to start is reported only after Edit returns, so the test waits up to 5 s for
    // the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.dialogs.messages.empty(); }, 5000));
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.contains(scratch.file("no-such-editor")))
        << f.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(f.dialogs.messages[0].icon, MessageIcon::Warning);
}
