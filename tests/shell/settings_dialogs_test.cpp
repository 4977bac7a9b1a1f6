/*
 * Drives the global settings dialog, the backup and import dialogs, and the desktop QtDialogs
 * wrappers that run those two modally. The backup and import dialogs receive a
 * ProjectFolderActions bundle of callbacks. Recorded builds one that logs every call and answers
 * folder requests from a queue, so a test can script browsing and then read back warnings, opened
 * folders and help requests. The behaviour the two dialogs share runs once for each entry of a
 * table of Kind values, each holding a factory and a reader that turns the dialog's choice into
 * projects plus folder. Small helpers find named children, click buttons, tick list items and
 * collect displayed texts.
 */
#include "shell/BackupDialog.h"
#include "shell/GlobalSettingsDialog.h"
#include "shell/ImportDialog.h"
#include "shell/QtDialogs.h"
#include "support/AppFixture.h"
#include "support/ModalDialogs.h"
#include "support/PageTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// Does nothing when no button has that name, so a wrong name shows up as a later failed
// expectation rather than a crash.
void click(QWidget *parent, const char *name)
{
    if (auto *button = child<QPushButton>(parent, name))
        button->click();
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

// Requires exactly one exact match. The ASSERT leaves only this helper on failure, and the message
// names the item.
void tick(QListWidget *list, const QString &name)
{
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    found.front()->setCheckState(Qt::Checked);
}

// findChildren searches recursively by default, so labels on every page of the dialog are
// collected.
QStringList labelTexts(QWidget *parent)
{
    QStringList out;
    for (const QLabel *label : parent->findChildren<QLabel *>())
        out.append(label->text());
    return out;
}

// What the backup and import dialogs asked of their owner.
struct Recorded
{
    std::deque<std::optional<QString>> folders; // answers of the folder browser
    // The start folder passed to each browse request, in call order.
    QStringList browseStarts;
    QStringList warnings;
    QStringList openedFolders;
    int helps = 0;

    ProjectFolderActions actions()
    {
        ProjectFolderActions a;
        // Pops the next scripted answer. An empty queue yields no value, just as a cancelled
        // browser does.
        a.chooseFolder = [this](const QString &start) {
            browseStarts.append(start);
            std::optional<QString> answer;
            if (!folders.empty()) {
                answer = folders.front();
                folders.pop_front();
            }
            return answer;
        };
        a.warn = [this](const QString &text) { warnings.append(text); };
        a.openFolder = [this](const QString &folder) { openedFolders.append(folder); };
        a.help = [this] { ++helps; };
        return a;
    }
};


} // namespace

TEST(GlobalSettingsDialog, ShowsTheSettingsBrowsesAndStoresOnOk)
{
    AppFixture f;
    f.makeProject("alpha");
    f.app->startUp(CCommandLineInfoEx::parse({}));
    // Set before the dialog is built, so its combo opens at index 2.
    f.app->settings().ActAfterBuild = 2;
    // A copy, taken so later checks can compare against the values from before OK.
    const GlobalSettings before = f.app->settings();

    GlobalSettingsDialog dialog(*f.app);
    EXPECT_EQ(dialog.windowTitle(), "Global Settings");
    auto *tree = child<QTreeWidget>(&dialog, "PageTree");
    auto *pages = child<QStackedWidget>(&dialog, "Pages");
    ASSERT_TRUE(tree && pages);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "General");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Specify Directory");
    // Selecting a tree item switches the stacked widget to the matching page.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(pages->currentIndex(), 1);

    auto *act = child<QComboBox>(&dialog, "ActAfterBuild");
    auto *projects = child<QLineEdit>(&dialog, "ProjectsDirField");
    auto *logs = child<QLineEdit>(&dialog, "LogsDirField");
    auto *temp = child<QLineEdit>(&dialog, "TempDirField");
    ASSERT_TRUE(act && projects && logs && temp);
    EXPECT_EQ(comboTexts(act),
        (QStringList { "Keep Silence", "Show Upload Dialog", "Open Output Directory" }));
    EXPECT_EQ(act->currentIndex(), 2);
    EXPECT_EQ(projects->text(), before.ProjectsDir);
    EXPECT_EQ(logs->text(), before.LogsDir);
    EXPECT_EQ(temp->text(), before.TempDir);
    const QStringList labels = labelTexts(&dialog);
    for (const char *label :
        { "when building finished.", "Projects Directory:", "Logs Directory:", "Temporary Directory:" })
        EXPECT_TRUE(labels.contains(label)) << label;

    // "...": a chosen folder replaces the field, a cancelled browser leaves it.
    const QString newLogs = f.home() + "/newlogs/";
    ASSERT_TRUE(QDir().mkpath(newLogs));
    // The first browse gets newLogs and the second gets a cancel.
    f.dialogs.folders = { newLogs, std::nullopt };
    click(&dialog, "LogsDirBrowse");
    EXPECT_EQ(logs->text(), newLogs);
    click(&dialog, "TempDirBrowse");
    EXPECT_EQ(temp->text(), before.TempDir);
    EXPECT_EQ(f.dialogs.folderTitles, (QStringList { "", "" })); // "Select Folder"

    // A folder that cannot be made keeps the dialog open with what was typed.
    act->setCurrentIndex(0);
    // A plain file is made so that a folder beneath it cannot be created.
    ASSERT_TRUE(QFile(f.home() + "/plain-file").open(QIODevice::WriteOnly));
    temp->setText(f.home() + "/plain-file/temp");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The message shows the path with a trailing slash added, followed by the system's error text.
    EXPECT_EQ(f.dialogs.messageTexts(),
        QStringList { "The folder \"" + f.home() + "/plain-file/temp/\" cannot be created: Not a directory" });
    // The typed text stays in the field, and the stored settings are left unchanged.
    EXPECT_EQ(temp->text(), f.home() + "/plain-file/temp");
    EXPECT_EQ(f.app->settings().TempDir, before.TempDir);

    // OK stores the values; a typed folder that does not exist yet is made.
    temp->setText(f.home() + "/no/such/folder");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const GlobalSettings &after = f.app->settings();
    EXPECT_EQ(after.ActAfterBuild, 0);
    EXPECT_EQ(after.LogsDir, newLogs);
    EXPECT_EQ(after.TempDir, f.home() + "/no/such/folder/");
    EXPECT_TRUE(QFileInfo(after.TempDir).isDir());
    EXPECT_EQ(after.ProjectsDir, before.ProjectsDir);
    // Saving the settings does not change the current project.
    EXPECT_EQ(f.app->CurProject(), "alpha");
}

// The behaviour the backup and import dialogs share, for each of them.
TEST(ProjectFolderDialogs, TickListFolderAndButtons)
{
    // Projects are written out of alphabetical order, and each is a folder holding an Options.ini.
    TempDir source;
    for (const char *name : { "zeta", "alpha", "mid" })
        source.write(QString(name) + "/Options.ini", "[Info]\n");
    // A folder without Options.ini must not appear in the import list.
    ASSERT_TRUE(QDir().mkpath(source.file("plain"))); // no Options.ini: not a project
    const QString folder = source.path();
    const Translator english;

    struct Kind
    {
        const char *name;
        const char *warning;
        const char *tickWarning;
        std::function<std::unique_ptr<QDialog>(ProjectFolderActions)> make;
        // The reader returns the chosen projects first and the folder second.
        std::function<std::pair<QStringList, QString>(QDialog *)> choice; // projects, folder
    };
    const Kind kinds[] = {
        { "backup", "Please select a path for backuping projects files to!", "Tick the projects to back up.",
            [&](ProjectFolderActions a) {
                // The backup dialog is given its project names directly, with an empty target
                // folder.
                return std::make_unique<BackupDialog>(
                    english, QStringList { "alpha", "mid", "zeta" }, QString(), std::move(a));
            },
            [](QDialog *d) {
                const BackupChoice c = static_cast<BackupDialog *>(d)->choice();
                return std::make_pair(c.projects, c.targetFolder);
            } },
        { "import", "Please select a path to import projects files from!", "Tick the projects to import.",
            [&](ProjectFolderActions a) {
                // The import dialog starts with no source folder, overwrite mode 0, and
                // importableProjects to scan any folder set later.
                return std::make_unique<ImportDialog>(
                    english, QString(), 0, &ProjectManager::importableProjects, std::move(a));
            },
            [](QDialog *d) {
                const ImportChoice c = static_cast<ImportDialog *>(d)->choice();
                return std::make_pair(c.projects, c.sourceFolder);
            } },
    };
    for (const Kind &kind : kinds) {
        // Failures are labelled with the dialog kind, because the same checks run for both.
        SCOPED_TRACE(kind.name);
        Recorded recorded;
        const std::unique_ptr<QDialog> dialog = kind.make(recorded.actions());
        auto *list = child<QListWidget>(dialog.get(), "ProjectList");
        auto *field = child<QLineEdit>(dialog.get(), "FolderField");
        ASSERT_TRUE(list && field);

        // OK without a folder warns and keeps the dialog open.
        dialog->accept();
        EXPECT_EQ(recorded.warnings, QStringList { kind.warning });
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // A field holding only spaces counts as no folder and warns again.
        field->setText("   ");
        dialog->accept();
        EXPECT_EQ(recorded.warnings.size(), 2);

        recorded.folders = { folder };
        field->setText("typed");
        click(dialog.get(), "FolderBrowse");
        // The browser starts from the text already in the field.
        EXPECT_EQ(recorded.browseStarts, QStringList { "typed" });
        EXPECT_EQ(field->text(), folder);
        // Both dialogs list alpha, mid and zeta in this order once the folder is set.
        EXPECT_EQ(itemTexts(list), (QStringList { "alpha", "mid", "zeta" }));
        // OK with nothing ticked says so and keeps the dialog open.
        dialog->accept();
        EXPECT_EQ(recorded.warnings.last(), kind.tickWarning);
        EXPECT_NE(dialog->result(), QDialog::Accepted);

        click(dialog.get(), "SelectAll");
        EXPECT_EQ(kind.choice(dialog.get()).first, (QStringList { "alpha", "mid", "zeta" }));
        click(dialog.get(), "ClearAll");
        EXPECT_EQ(kind.choice(dialog.get()).first, QStringList());
        tick(list, "zeta");
        tick(list, "alpha");
        // The choice follows list order, not tick order: zeta was ticked first, but alpha comes
        // first.
        EXPECT_EQ(kind.choice(dialog.get()).first, (QStringList { "alpha", "zeta" }));
        // The chosen folder gets a trailing slash. The folder opened below is passed without one.
        EXPECT_EQ(kind.choice(dialog.get()).second, folder + "/");

        click(dialog.get(), "OpenFolder");
        EXPECT_EQ(recorded.openedFolders, QStringList { folder });
        click(dialog.get(), "Help");
        EXPECT_EQ(recorded.helps, 1);

        // The final accept succeeds and adds no warning: the count stays at two empty-folder
        // warnings plus one tick warning.
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(recorded.warnings.size(), 3);
    }
}

TEST(ImportDialog, ListFollowsTheSourceFolderAndModeIsPreset)
{
    TempDir home;
    home.write("one/site/Options.ini", "[Info]\n");
    home.write("two/blog/Options.ini", "[Info]\n");
    home.write("two/shop/Options.ini", "[Info]\n");
    const Translator english;
    Recorded recorded;
    // The dialog starts on home/one with overwrite mode 2 preset.
    ImportDialog dialog(
        english, home.file("one"), 2, &ProjectManager::importableProjects, recorded.actions());
    auto *list = child<QListWidget>(&dialog, "ProjectList");
    auto *field = child<QLineEdit>(&dialog, "FolderField");
    auto *mode = child<QComboBox>(&dialog, "OverwriteMode");
    ASSERT_TRUE(list && field && mode);
    EXPECT_EQ(dialog.windowTitle(), "Import Projects");
    EXPECT_EQ(comboTexts(mode), (QStringList { "Ask", "Skip", "Replace", "Rename" }));
    EXPECT_EQ(mode->currentIndex(), 2);

    // Each step sets the folder text and checks the list. A trailing slash makes no difference,
    // and a missing or empty folder lists nothing.
    const struct
    {
        QString folder;
        QStringList listed;
    } folders[] = {
        { home.file("one"), { "site" } },
        { home.file("two") + "/", { "blog", "shop" } },
        { home.file("missing"), {} },
        { QString(), {} },
    };
    for (const auto &step : folders) {
        field->setText(step.folder);
        EXPECT_EQ(itemTexts(list), step.listed) << step.folder.toStdString();
    }

    // A folder changed after ticking lists its projects afresh, none ticked.
    field->setText(home.file("two"));
    tick(list, "shop");
    field->setText(home.file("one"));
    field->setText(home.file("two"));
    // Setting the folder again rebuilds the list, so the earlier tick on shop is lost.
    EXPECT_EQ(dialog.choice().projects, QStringList());

    mode->setCurrentIndex(3);
    EXPECT_EQ(dialog.choice().overwriteMode, 3);

    // A stored mode outside the list asks.
    for (const int stored : { 0, 1, 3, 4, -1 }) {
        // Empty actions are enough here, because this loop triggers no callback.
        ImportDialog preset(english, QString(), stored, &ProjectManager::importableProjects, {});
        EXPECT_EQ(preset.choice().overwriteMode, stored >= 0 && stored <= 3 ? stored : 0) << stored;
    }
}

// The desktop's dialogs run the real backup and import dialogs modally.
TEST(QtDialogs, BackupAndImportReturnWhatTheDialogShows)
{
    TempDir home;
    home.write("from/site/Options.ini", "[Info]\n");
    QtDialogs dialogs;

    // One handler answers the backup dialog. It ticks the second row only when exactly two
    // projects are listed, then accepts.
    onModalDialog([](QDialog *d) {
        auto *list = child<QListWidget>(d, "ProjectList");
        if (list && list->count() == 2)
            list->item(1)->setCheckState(Qt::Checked);
        d->accept();
    });
    const std::optional<BackupChoice> backup
        = dialogs.chooseBackup({ "one", "two" }, home.file("to"));
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->projects, QStringList { "two" });
    // The returned target folder gets a trailing slash, as it does in the dialog itself.
    EXPECT_EQ(backup->targetFolder, home.file("to") + "/");

    // A rejected dialog yields no choice at all.
    onModalDialog([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(dialogs.chooseBackup({ "one" }, home.file("to")).has_value());

    onModalDialog([](QDialog *d) {
        click(d, "SelectAll");
        d->accept();
    });
    const std::optional<ImportChoice> import
        = dialogs.chooseImport(home.file("from"), 1, &ProjectManager::importableProjects);
    ASSERT_TRUE(import.has_value());
    EXPECT_EQ(import->sourceFolder, home.file("from") + "/");
    EXPECT_EQ(import->projects, QStringList { "site" });
    EXPECT_EQ(import->overwriteMode, 1);
}
