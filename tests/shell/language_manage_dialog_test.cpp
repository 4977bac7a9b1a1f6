/*
 * Drives the language management dialog against a fixture application whose language folder holds
 * English, the shipped Svenska and a user language Testish written before start-up. Each test
 * builds a LanguageManageDialog over the fixture's app, finds its widgets by object name and
 * checks the list, the read-only path field, the command buttons and retranslation on Apply.
 * Questions, text inputs and opened folders go through the fixture's dialog recorder, whose queued
 * answers the tests fill before clicking, so no real message box appears.
 */
#include "shell/LanguageManageDialog.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

// A language of the user's, present at start-up so that it can be applied.
constexpr char kTestish[]
    = "[String]\n"
      "Language Manage=Sprachverwaltung\n"
      "Language list=Sprachenliste\n"
      "Manage languages for the user interface of this program=Sprachen verwalten\n"
      "&Add=&Neu\n"
      "A&pply=&Anwenden\n";

class ManageDialog : public ::testing::Test
{
protected:
    // The language file is written before initialize() so the application finds Testish when it
    // starts; keepShippedLanguages then narrows the shipped ones to Svenska, which with English
    // and Testish gives the three entries of kLanguages.
    ManageDialog()
        : f(false)
    {
        writeFile(file("Testish"), kTestish);
        f.app->initialize();
        f.keepShippedLanguages({ QStringLiteral("Svenska.ini") });
    }

    // Builds the path the dialog is expected to show, e.g. file("Svenska") gives
    // <languageFolder>/Svenska.ini.
    QString file(const QString &name) const
    {
        return f.folders.languageFolder + "/" + name + ".ini";
    }

    // A miss is recorded as a failure naming the widget but still returns null, so callers that go
    // on to use the widget guard it with ASSERT_NE.
    template <class T> static T *child(const QWidget &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QStringList items(const QListWidget &list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts.append(list.item(row)->text());
        return texts;
    }
    static QStringList selectedItems(const QListWidget &list)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->isSelected())
                texts.append(list.item(row)->text());
        return texts;
    }
    // The ASSERT_NE returns only from this helper, not from the calling test, so a missing button
    // skips the click and the test's later checks report what follows from it.
    static void click(const QWidget &dialog, const char *button)
    {
        QPushButton *b = child<QPushButton>(dialog, button);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    AppFixture f;
};

// The list order the dialog is expected to show; the tests use indexOf on it to pick rows.
const QStringList kLanguages = { "English", "Svenska", "Testish" };

} // namespace

TEST_F(ManageDialog, ShowsTheLanguagesWithTheCurrentOneSelected)
{
    const struct
    {
        const char *language; // switched to before the dialog opens
        QString selected;
    } cases[] = { { "English", "English" }, { "Svenska", "Svenska" }, { "Testish", "Testish" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Each case switches language first, so the entry selected when the dialog opens is the
        // language active at construction.
        ASSERT_TRUE(f.app->SwitchLanguageByName(c.language));
        LanguageManageDialog dialog(*f.app);
        QListWidget *list = child<QListWidget>(dialog, "LanguageList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(items(*list), kLanguages);
        EXPECT_EQ(selectedItems(*list), QStringList { c.selected });
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QLineEdit *path = child<QLineEdit>(dialog, "PathField");
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isReadOnly());
        // The path field shows the file of the selected entry, English included.
        EXPECT_EQ(path->text(), file(c.selected));
    }

    ASSERT_TRUE(f.app->SwitchLanguageByName("English"));
    LanguageManageDialog dialog(*f.app);
    // Title and labels are the English key texts; the description and list labels get a period and
    // a colon added after the key, which shows once a language file translates the key alone.
    EXPECT_EQ(dialog.windowTitle(), "Language Manage");
    EXPECT_EQ(child<QLabel>(dialog, "DescriptionLabel")->text(),
        "Manage languages for the user interface of this program.");
    EXPECT_EQ(child<QLabel>(dialog, "ListLabel")->text(), "Language list:");
    const std::pair<const char *, const char *> buttons[] = {
        { "AddButton", "&Add..." },
        { "DeleteButton", "&Delete" },
        { "EditButton", "&Edit" },
        { "RenameButton", "&Rename" },
        { "CopyToButton", "&Copy to..." },
        { "OpenFolderButton", "&Open Folder" },
        { "ApplyButton", "A&pply" },
        { "ExitButton", "E&xit" },
    };
    for (const auto &[name, text] : buttons) {
        QPushButton *button = child<QPushButton>(dialog, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), text) << name;
    }
}

TEST_F(ManageDialog, SelectionDrivesThePathFieldAndTheCommands)
{
    LanguageManageDialog dialog(*f.app);
    QListWidget *list = child<QListWidget>(dialog, "LanguageList");
    QLineEdit *path = child<QLineEdit>(dialog, "PathField");
    ASSERT_TRUE(list && path);

    // A click selects only the clicked entry; a Ctrl-click adds to the selection.
    list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(path->text(), file("Testish"));
    // The path field follows the current row, now row 1, while the selection holds rows 1 and 2,
    // which manager().selected() reports in ascending order.
    list->setCurrentRow(1, QItemSelectionModel::Select);
    EXPECT_EQ(path->text(), file("Svenska"));
    EXPECT_EQ(dialog.manager().selected(), (QList<int> { 1, 2 }));

    // Delete asks bottom up; the entry answered with Yes leaves the list.
    f.dialogs.answers = { Answer::No, Answer::Yes };
    // Rows are asked about from the last selected upward: the first question names Testish (row 2)
    // and gets No, the second names Svenska and gets Yes, so only Svenska's file is removed and
    // Testish stays selected.
    click(dialog, "DeleteButton");
    EXPECT_EQ(f.dialogs.questions.size(), 2);
    EXPECT_TRUE(f.dialogs.questions[0].endsWith(file("Testish") + "?"));
    EXPECT_EQ(items(*list), (QStringList { "English", "Testish" }));
    EXPECT_EQ(selectedItems(*list), QStringList { "Testish" });
    EXPECT_EQ(path->text(), file("Testish"));
    EXPECT_FALSE(QFile::exists(file("Svenska")));

    // Add shows the new language in its place, the selection unchanged.
    f.dialogs.inputs = { QStringLiteral("Eesti") };
    // Eesti sorts before English, so it lands at row 0 while Testish keeps its selection.
    click(dialog, "AddButton");
    EXPECT_EQ(items(*list), (QStringList { "Eesti", "English", "Testish" }));
    EXPECT_EQ(selectedItems(*list), QStringList { "Testish" });
    EXPECT_TRUE(QFile::exists(file("Eesti")));

    click(dialog, "OpenFolderButton");
    EXPECT_EQ(f.dialogs.opened, QStringList { f.folders.languageFolder });

    // With nothing selected the path is empty and a command only warns.
    list->clearSelection();
    EXPECT_EQ(path->text(), "");
    EXPECT_TRUE(dialog.manager().selected().isEmpty());
    // With an empty selection Rename only warns, and the list is left as it was.
    click(dialog, "RenameButton");
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList { "No item is selected!" });
    EXPECT_EQ(items(*list), (QStringList { "Eesti", "English", "Testish" }));
}

TEST_F(ManageDialog, ApplyRetranslatesTheDialog)
{
    LanguageManageDialog dialog(*f.app);
    QListWidget *list = child<QListWidget>(dialog, "LanguageList");
    ASSERT_NE(list, nullptr);
    // Row 2 is Testish; Apply takes the selected entry, not the language the dialog opened with.
    list->setCurrentRow(int(kLanguages.indexOf("Testish")), QItemSelectionModel::ClearAndSelect);
    click(dialog, "ApplyButton");

    EXPECT_EQ(f.app->settings().LangFilePath, file("Testish"));
    // Each translated key comes back with the punctuation the dialog adds: "&Add" becomes "&Neu"
    // and then "&Neu...".
    EXPECT_EQ(dialog.windowTitle(), "Sprachverwaltung");
    EXPECT_EQ(child<QLabel>(dialog, "DescriptionLabel")->text(), "Sprachen verwalten.");
    EXPECT_EQ(child<QLabel>(dialog, "ListLabel")->text(), "Sprachenliste:");
    EXPECT_EQ(child<QPushButton>(dialog, "AddButton")->text(), "&Neu...");
    EXPECT_EQ(child<QPushButton>(dialog, "ApplyButton")->text(), "&Anwenden");
    // A text the language file lacks stays English.
    EXPECT_EQ(child<QPushButton>(dialog, "CopyToButton")->text(), "&Copy to...");
    EXPECT_EQ(selectedItems(*list), QStringList { "Testish" });

    // Back to English, and the dialog follows.
    list->setCurrentRow(int(kLanguages.indexOf("English")), QItemSelectionModel::ClearAndSelect);
    click(dialog, "ApplyButton");
    // Applying English stores an empty language path rather than a file.
    EXPECT_EQ(f.app->settings().LangFilePath, "");
    EXPECT_EQ(dialog.windowTitle(), "Language Manage");
    EXPECT_EQ(child<QPushButton>(dialog, "AddButton")->text(), "&Add...");
}

TEST_F(ManageDialog, ExitClosesTheDialog)
{
    LanguageManageDialog dialog(*f.app);
    dialog.show();
    // Exit hides the shown dialog without any message box.
    click(dialog, "ExitButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(f.dialogs.messages.empty());
}
