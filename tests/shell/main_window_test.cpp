/*
 * Tests the main window over a whole fixture application: menus, toolbar, dock bars, project list,
 * option pages, language switching, closing with unsaved changes, and a full index, build and run
 * cycle with the real indexing controller. The MainWindowTest fixture creates the controller,
 * registers it with the app, builds and shows the window, and only then starts the application, so
 * start-up work lands in a live window. Commands are looked up by object name through
 * window->command() and triggered, and every dialog goes through the fixture's recorder, whose
 * queued inputs and answers the tests fill beforehand. One test runs the built program as its own
 * process to draw a screenshot.
 */
#include "app/BuildController.h"
#include "app/IndexingController.h"
#include "app/MainCommands.h"
#include "shell/MainWindow.h"
#include "support/AppFixture.h"
#include "support/FakeCrontab.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace vexora;
using namespace vexora::test;

namespace {

// The real window over a whole application in a scratch home, with the real
// indexing controller; dialogs are answered by the test.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { open(); }

    // The old window is destroyed before the controller is replaced, because the window is built
    // over a reference to the controller and must not outlive it; startUp runs last, with an empty
    // command line, once the window is shown.
    void open()
    {
        window.reset();
        controller = std::make_unique<IndexingController>(*f.app);
        f.app->setIndexing(controller.get());
        window = std::make_unique<MainWindow>(*f.app, *controller);
        window->show();
        f.app->startUp(CCommandLineInfoEx::parse({}));
    }

    // A missing command fails and returns from this helper only, printing the object name that was
    // asked for.
    void trigger(const QString &name)
    {
        QAction *action = window->command(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        action->trigger();
    }

    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction *menu : window->menuBar()->actions())
            titles.append(menu->text());
        return titles;
    }

    template<typename T>
    T *widget(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    // Reads the drop-down's entries in display order, which the tests expect sorted by name.
    QStringList listedProjects() const
    {
        auto *list = widget<QComboBox>("ProjectList");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names.append(list->itemText(i));
        return names;
    }

    AppFixture f;
    std::unique_ptr<IndexingController> controller;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, ShowsTheMenusBarsAndTheFirstProject)
{
    EXPECT_EQ(menuTitles(), QStringList({"&Project", "&Build", "&View", "&Tools", "&Help"}));
    const struct
    {
        const char *action;
        const char *text;
    } items[] = {
        {"actionNew", "&New..."},           {"actionSaveAs", "Save &As..."},
        {"actionDelete", "&Delete"},         {"actionExit", "E&xit"},
        {"actionReIndexAll", "Re-&Index All Pages"},
        {"actionViewIndexFilesBar", "&Index Files Bar"},
        {"actionViewTransferManagerBar", "Transfer &Manager Bar"},
        {"actionGlobalSettings", "&Global Settings..."},
        {"actionCheckNewVersion", "Check &new version..."},
        {"actionAbout", "About Vexora Professional..."},
    };
    for (const auto &item : items) {
        QAction *action = window->command(QLatin1String(item.action));
        ASSERT_NE(action, nullptr) << item.action;
        EXPECT_EQ(action->text(), QLatin1String(item.text)) << item.action;
    }
    QStringList buttons;
    for (QAction *action : widget<QToolBar>("MainToolBar")->actions())
        if (!action->isSeparator())
            buttons.append(action->text());
    // Separators are skipped, so only the six command buttons are compared.
    EXPECT_EQ(buttons, QStringList({"New", "Save", "Index", "Build", "Run", "Help"}));

    // An empty projects folder gives the project "website1", open and current.
    EXPECT_EQ(listedProjects(), QStringList({"website1"}));
    EXPECT_EQ(window->windowTitle(), "website1 - Vexora Professional V2.82");
    EXPECT_TRUE(widget<QDockWidget>("IndexFilesBar")->isVisible());
    EXPECT_TRUE(widget<QDockWidget>("OutputInfoBar")->isVisible());
    EXPECT_FALSE(widget<QDockWidget>("TransferManagerBar")->isVisible());
    // With no indexing running, start is enabled and stop disabled; the end-to-end test checks
    // that they swap while a run is active.
    EXPECT_TRUE(window->command("actionStartIndexing")->isEnabled());
    EXPECT_FALSE(window->command("actionStopIndexing")->isEnabled());
}

TEST_F(MainWindowTest, SwitchesTheLanguageOfMenusBarsAndTitleAtOnce)
{
    auto *swedish = window->findChild<QAction *>("language_Svenska");
    ASSERT_NE(swedish, nullptr);
    // Triggering a language item retranslates at once: menu titles, actions, toolbar text, dock
    // titles and the index list's header all change without a restart.
    swedish->trigger();
    EXPECT_TRUE(swedish->isChecked());
    EXPECT_EQ(menuTitles().first(), "&Projekt");
    EXPECT_EQ(window->command("actionNew")->text(), "&Nytt...");
    EXPECT_EQ(window->command("toolIndex")->text(), "Indexera");
    EXPECT_EQ(widget<QDockWidget>("IndexFilesBar")->windowTitle(), "Indexerade filer");
    EXPECT_EQ(window->command("actionViewIndexFilesBar")->text(), "&Indexerade filer");
    EXPECT_EQ(widget<QTreeView>("IndexFilesList")->model()->headerData(0, Qt::Horizontal), "Sida");

    window->findChild<QAction *>("language_English")->trigger();
    EXPECT_EQ(menuTitles().first(), "&Project");
    // Going back to English clears the stored language file path.
    EXPECT_TRUE(f.app->settings().LangFilePath.isEmpty());

    // A language added and applied in Language Manage is the checked item of the menu.
    writeFile(f.folders.languageFolder + "/Testish.ini", "[String]\n&Project=Pr&oject-t\n");
    // Switching through the application rather than the menu still moves the menu's check mark, so
    // the menu follows the application's current language.
    ASSERT_TRUE(f.app->SwitchLanguageByName("Testish"));
    auto *testish = window->findChild<QAction *>("language_Testish");
    ASSERT_NE(testish, nullptr);
    EXPECT_TRUE(testish->isChecked());
    EXPECT_FALSE(window->findChild<QAction *>("language_English")->isChecked());
    EXPECT_EQ(menuTitles().first(), "Pr&oject-t");
}

TEST_F(MainWindowTest, ProjectCommandsChangeTheListTitleAndFiles)
{
    f.dialogs.inputs.push_back(QString("shop"));
    // The queued input "shop" names the new project, which becomes current, is listed before
    // website1 in name order, and is the checked item of the Open menu.
    trigger("toolNew");
    EXPECT_EQ(listedProjects(), QStringList({"shop", "website1"}));
    EXPECT_EQ(widget<QComboBox>("ProjectList")->currentText(), "shop");
    EXPECT_EQ(window->windowTitle(), "shop - Vexora Professional V2.82");
    QStringList openItems;
    for (QAction *action : window->findChild<QMenu *>("menuOpen")->actions())
        openItems.append(action->text() + (action->isChecked() ? "*" : ""));
    EXPECT_EQ(openItems, QStringList({"shop*", "website1"}));

    // Setting a password, entered twice, marks the project changed; saving clears the flag and
    // writes a ProjectID into its Options.ini.
    f.dialogs.passwordPairs.push_back(PasswordPair{"pw", "pw"});
    trigger("actionPassword");
    EXPECT_TRUE(f.app->ProjectModified());
    trigger("toolSave");
    EXPECT_FALSE(f.app->ProjectModified());
    EXPECT_TRUE(readFile(f.projectsDir() + "shop/Options.ini").contains("ProjectID="));

    // Choosing another project in the drop-down opens it.
    auto *list = widget<QComboBox>("ProjectList");
    list->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to act like the user.
    Q_EMIT list->activated(1);
    EXPECT_EQ(f.app->CurProject(), "website1");

    // Reopening the protected one asks its password; a wrong one leaves it closed.
    f.dialogs.inputs.push_back(QString("wrong"));
    // Entry 0 of the Open menu is shop, now password-protected; the queued wrong password makes it
    // current but not open, so Save and Index are disabled.
    window->findChild<QMenu *>("menuOpen")->actions().at(0)->trigger();
    EXPECT_EQ(f.app->CurProject(), "shop");
    EXPECT_FALSE(f.app->ProjectOpen());
    EXPECT_FALSE(window->command("actionSave")->isEnabled());
    EXPECT_FALSE(window->command("toolIndex")->isEnabled());
}

// The option pages show the open project and hand an edit back to it: the
// project is marked changed, and the next save writes the page's value.
TEST_F(MainWindowTest, OptionPagesEditTheOpenProject)
{
    // The project file sets UseThreadNum to 5 so the spin box can be seen showing the project's
    // value.
    f.makeProject("shop", "[Index]\nUseThreadNum=5\n");
    f.app->projects().FillProjectList();
    f.app->projects().SelectProjectByName("shop");
    auto *threads = widget<QSpinBox>("UseThreadNum");
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->value(), 5);
    EXPECT_FALSE(f.app->ProjectModified());

    // A changed spin box marks the project modified at once; the value reaches Options.ini only on
    // the save.
    threads->setValue(9);
    EXPECT_TRUE(f.app->ProjectModified());
    trigger("toolSave");
    EXPECT_FALSE(f.app->ProjectModified());
    EXPECT_TRUE(readFile(f.projectsDir() + "shop/Options.ini").contains("UseThreadNum=9"));

    // Another project shows its own values; a closed one shows no page.
    f.app->projects().SelectProjectByName("website1");
    // Switching projects reloads the page from the new project, here 3 for website1.
    EXPECT_EQ(threads->value(), 3);
    // website1 gets a password and is saved; after a switch to shop, switching back asks for it,
    // and the queued nullopt cancels the prompt, leaving website1 current but closed, with the
    // page tree disabled and the ProjectClosed notice shown.
    f.dialogs.passwordPairs.push_back(PasswordPair{"pw", "pw"});
    trigger("actionPassword");
    trigger("actionSave");
    f.dialogs.inputs.push_back(std::nullopt);
    f.app->projects().SelectProjectByName("shop");
    f.app->projects().SelectProjectByName("website1");
    EXPECT_FALSE(f.app->ProjectOpen());
    EXPECT_FALSE(widget<QWidget>("OptionsNavigation")->isEnabled());
    EXPECT_TRUE(widget<QWidget>("ProjectClosed")->isVisible());

    // The tree of pages names every page, also those with tabs, and follows the
    // interface language.
    auto *tree = widget<QTreeWidget>("OptionsNavigation");
    QStringList pages;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pages << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(pages, QStringList({ "Files", "Index", "Template", "Output", "Search", "Script" }));
    // After the switch only non-empty names are checked, not particular Swedish words.
    window->findChild<QAction *>("language_Svenska")->trigger();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        EXPECT_NE(tree->topLevelItem(i)->text(0), QString()) << i;
}

TEST_F(MainWindowTest, ClosingAsksAboutChangesAndKeepsTheBarsForTheNextStart)
{
    // Hiding the Index Files bar through its View action also unticks the action; the test then
    // expects both to last across a restart.
    window->command("actionViewIndexFilesBar")->trigger();
    EXPECT_FALSE(widget<QDockWidget>("IndexFilesBar")->isVisible());
    EXPECT_FALSE(window->command("actionViewIndexFilesBar")->isChecked());

    f.app->setProjectModified(true);
    f.dialogs.answers.push_back(Answer::Cancel);
    // With unsaved changes, closing asks Yes/No/Cancel: Cancel refuses the close and keeps the
    // window visible, No closes without saving, so two questions are recorded, one per attempt.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    f.dialogs.answers.push_back(Answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(f.dialogs.questions.size(), 2);
    EXPECT_EQ(f.dialogs.questionButtons.back(), Buttons::YesNoCancel); // Cancel keeps the window
    ASSERT_TRUE(f.app->shutDown());

    // restart() followed by open() builds a new window from what the first run left behind, where
    // the hidden bar stays hidden and the Output bar stays visible.
    f.restart();
    open();
    EXPECT_FALSE(widget<QDockWidget>("IndexFilesBar")->isVisible());
    EXPECT_FALSE(window->command("actionViewIndexFilesBar")->isChecked());
    EXPECT_TRUE(widget<QDockWidget>("OutputInfoBar")->isVisible());
}

// A folder project indexed and built from the toolbar, then run: the rows, the
// log, the build's progress and the built engine are what the user gets.
TEST_F(MainWindowTest, IndexesBuildsAndRunsAFolderProjectFromTheToolbar)
{
    TempDir site;
    site.write("index.html", "<html><title>Home</title><body>bread and cakes</body></html>");
    site.write("docs/rye.html", "<html><title>Rye</title><body>sourdough rye</body></html>");
    site.write("docs/broken.pdf", "not a pdf at all");
    // The Files section points at the temporary site, and output goes to the out folder of the
    // scratch home, where the build's files are checked later.
    f.makeProject("bakery", "[Files]\nOneFolderUrl=" + site.path().toUtf8()
                                    + "/\nCheckReplacePath=0\n[Index Advanced]\nAutoBuildSearch=0\n"
                                      "[Output]\nOutputPath=" + f.home().toUtf8() + "/out/\n");
    f.app->projects().FillProjectList();
    f.app->projects().SelectProjectByName("bakery");
    ASSERT_TRUE(f.app->ProjectOpen());

    // The spy is set up before the trigger so the finished signal cannot be missed; wait(30000)
    // runs the event loop for up to 30 seconds while indexing works.
    QSignalSpy indexed(controller.get(), &IndexingController::indexingFinished);
    trigger("toolIndex");
    EXPECT_FALSE(window->command("actionStartIndexing")->isEnabled());
    EXPECT_TRUE(window->command("actionStopIndexing")->isEnabled());
    ASSERT_TRUE(indexed.wait(30000));
    EXPECT_TRUE(window->command("actionStartIndexing")->isEnabled());

    QAbstractItemModel *rows = widget<QTreeView>("IndexFilesList")->model();
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row)
        shown.append(QUrl::fromLocalFile(rows->index(row, 0).data().toString()).fileName() + " "
                     + rows->index(row, 1).data().toString());
    // Rows are reduced to file name and status and sorted, so the comparison does not depend on
    // row order; the PDF with text content is expected as a Failure row.
    shown.sort();
    EXPECT_EQ(shown, QStringList({"broken.pdf Failure", "index.html Indexed", "rye.html Indexed"}));
    EXPECT_FALSE(rows->index(0, 0).data(Qt::DecorationRole).isNull());

    const QString log = widget<QPlainTextEdit>("OutputLog")->toPlainText();
    // The log widget mirrors the application log, whose CR LF line ends come out as LF in a
    // QPlainTextEdit.
    EXPECT_EQ(log, QString(f.app->log().text()).replace("\r\n", "\n"));
    EXPECT_TRUE(log.contains("Indexing finished -  3 file(s) have been indexed")) << log.toStdString();
    // The base of result links that the run filled in is shown on the Files
    // page, so that the next save keeps it.
    const QString folder = site.path() + "/";
    EXPECT_EQ(widget<QLineEdit>("ReplaceURL")->text(), folder);
    f.app->projects().Save();
    EXPECT_EQ(f.app->options().ReplaceURL, folder.toUtf8());

    QSignalSpy built(&controller->build(), &BuildController::buildEnded);
    QList<int> progress;
    // Each progressChanged records the progress bar's value at that moment; the last recorded
    // value must be 100, and the bar must be hidden once the build ends.
    QObject::connect(&controller->build(), &BuildController::progressChanged, [&] {
        progress.append(widget<QProgressBar>("BuildProgress")->value());
    });
    trigger("toolBuild");
    ASSERT_TRUE(built.wait(30000));
    // buildEnded's first argument must be true for this build.
    EXPECT_TRUE(built.first().first().toBool());
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_FALSE(widget<QProgressBar>("BuildProgress")->isVisible());
    EXPECT_TRUE(QFile::exists(f.home() + "/out/search.html"));
    EXPECT_TRUE(QFile::exists(f.home() + "/out/webdata.js"));
    EXPECT_TRUE(widget<QPlainTextEdit>("OutputLog")->toPlainText().contains("Building Finished"));

    // Run hands the built search page to the recorder instead of opening a browser.
    trigger("toolRun");
    EXPECT_EQ(f.dialogs.opened.last(), f.home() + "/out/search.html");

    // The bars show the open project's work only.
    f.app->projects().SelectProjectByName("website1");
    EXPECT_EQ(widget<QPlainTextEdit>("OutputLog")->toPlainText(), "");
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST_F(MainWindowTest, RunAsksForTheAddressOfAServerEngineAndKeepsIt)
{
    QDir().mkpath(f.home() + "/php");
    // ScriptType=2 makes this a PHP project, whose engine is run through a server address.
    f.makeProject("php", "[Script]\nScriptType=2\n[Output]\nOutputPath=" + f.home().toUtf8()
                                 + "/php/\n");
    f.app->projects().FillProjectList();
    f.app->projects().SelectProjectByName("php");

    // Not built yet: the user is told to build first.
    trigger("actionRun");
    ASSERT_FALSE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.dialogs.messages.back().text.startsWith("To run the search engine, you must build"));
    EXPECT_TRUE(f.dialogs.inputRequests.empty());

    // Once search.php exists, Run asks for the address, starting from the stored RunSearchURLPHP;
    // an empty answer opens nothing and keeps the stored value.
    writeFile(f.home() + "/php/search.php", "<?php ?>");
    const QString stored = f.app->settings().RunSearchURLPHP;
    f.dialogs.inputs.push_back(QString(""));
    trigger("actionRun");
    ASSERT_EQ(f.dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.inputRequests[0].initial, stored);
    EXPECT_TRUE(f.dialogs.inputRequests[0].prompt.startsWith("To run the php search engine"));
    EXPECT_TRUE(f.dialogs.opened.isEmpty());
    EXPECT_EQ(f.app->settings().RunSearchURLPHP, stored);

    // A non-empty address is opened and stored for the next run.
    f.dialogs.inputs.push_back(QString("http://127.0.0.1:8080/find/search.php"));
    trigger("actionRun");
    EXPECT_EQ(f.dialogs.opened, QStringList({"http://127.0.0.1:8080/find/search.php"}));
    EXPECT_EQ(f.app->settings().RunSearchURLPHP, "http://127.0.0.1:8080/find/search.php");
}

TEST_F(MainWindowTest, HelpAndToolsCommandsOpenWhatTheySay)
{
    trigger("toolHelp");
    trigger("actionSupportHomepage");
    trigger("actionSupportEmail");
    ASSERT_EQ(f.dialogs.opened.size(), 3);
    EXPECT_EQ(f.dialogs.opened[0], f.folders.helpFile);
    EXPECT_EQ(f.dialogs.opened[1], f.app->settings().MakerWebsite);
    // The support mail is a mailto URL: the address is its path and the subject sits in the query,
    // decoded in full so the subject's spaces match.
    const QUrl mail(f.dialogs.opened[2]);
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), f.app->settings().SupportEmail);
    EXPECT_TRUE(mail.query(QUrl::FullyDecoded).contains("subject=Questions about Vexora Professional V2.82"))
            << mail.toString().toStdString();

    trigger("actionAbout");
    ASSERT_FALSE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.dialogs.messages.back().text.startsWith("Vexora Professional V2.82"));

    // The page search engine goes into the pages the file dialog returns.
    TempDir pages;
    // The queued file dialog returns a.html; the command inserts the marked code into it, places
    // psearchfunc.js beside it and keeps the original as a.html.bak.
    const QString page = pages.write("a.html", "<html><body>Hello</body></html>");
    f.dialogs.openedFiles.push_back(QStringList({page}));
    trigger("actionCreatePageSearch");
    EXPECT_TRUE(readFile(page).contains("BEGIN Vexora Code for page search engine"));
    EXPECT_TRUE(QFile::exists(pages.file("psearchfunc.js")));
    EXPECT_TRUE(QFile::exists(page + ".bak"));
}

// The commands with dialogs of their own open them over the window.
TEST_F(MainWindowTest, ToolsCommandsOpenTheirDialogs)
{
    const struct
    {
        const char *command;
        const char *dialog;
    } cases[] = {
        {"actionGlobalSettings", "vexora::GlobalSettingsDialog"},
        {"actionLanguageManage", "vexora::LanguageManageDialog"},
        {"actionSchedule", "vexora::ScheduleDialog"},
    };
    // The schedule dialog reads a stand-in crontab, never the machine's.
    const FakeCrontab crontab;
    for (const auto &[command, dialog] : cases) {
        QString opened;
        // A zero-delay timer queued before the trigger fires inside the modal dialog's own event
        // loop: it records the class name of the active modal widget and rejects it, so trigger
        // returns, and opened stays empty if no modal dialog appeared.
        QTimer::singleShot(0, window.get(), [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                static_cast<QDialog *>(modal)->reject();
            }
        });
        trigger(command);
        EXPECT_EQ(opened, QLatin1String(dialog)) << command;
    }
}

TEST(MainWindowScreenshot, TheProgramDrawsItsWindowIntoAPng)
{
    // The program runs as a separate process with a scratch home and config folder, the test
    // resources and the offscreen platform, so it draws without a display; --screenshot names the
    // PNG it must write, and a zero exit code with an image of at least 400 x 300 pixels passes.
    TempDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXORA_HOME", home.file("user"));
    env.insert("XDG_CONFIG_HOME", home.file("config"));
    env.insert("VEXORA_RESOURCES", VEXORA_TEST_RESOURCES);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    const QString png = home.file("window.png");
    program.start(VEXORA_TEST_BINARY, {"--screenshot=" + png});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage image(png);
    EXPECT_GE(image.width(), 400);
    EXPECT_GE(image.height(), 300);
}

} // namespace

// Every option page fits the window a screen of 1280 x 720 gets at first
// (nine tenths of it) without scrolling sideways, in English and in each
// shipped language. With VEXORA_SCREENSHOTS naming a folder, the window is
// saved there for each page, to be looked at.
TEST_F(MainWindowTest, EveryOptionPageFitsTheDefaultWindowInEveryLanguage)
{
    // 1280 x 720 at nine tenths is 1152 x 648.
    window->resize(1280 * 9 / 10, 720 * 9 / 10);
    // The bars take a third of the width each, as at a first start on such a screen.
    auto *indexBar = window->findChild<QDockWidget *>("IndexFilesBar");
    auto *outputBar = window->findChild<QDockWidget *>("OutputInfoBar");
    ASSERT_TRUE(indexBar && outputBar);
    // For a 1152-pixel window each bar is asked for 1152 / 3 - 10 = 374 pixels, leaving about a
    // third for the pages.
    window->resizeDocks({indexBar, outputBar}, {window->width() / 3 - 10, window->width() / 3 - 10}, Qt::Horizontal);
    const QString shots = qEnvironmentVariable("VEXORA_SCREENSHOTS");
    auto *tree = widget<QTreeWidget>("OptionsNavigation");
    auto *stack = widget<QStackedWidget>("OptionPages");
    ASSERT_NE(tree, nullptr);
    QList<QTreeWidgetItem *> items;
    // Only leaf entries are collected; an entry with children is not itself checked as a page.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->childCount() == 0)
            items << *it;
    }
    // Lower bounds on pages and languages keep the loops from passing with nothing to check.
    ASSERT_GE(items.size(), 19);
    const QList<QAction *> languages = window->findChild<QMenu *>("menuLanguage")->actions();
    ASSERT_GE(languages.size(), 7);
    // Each language item is triggered in turn, English included, and every page is shown;
    // processEvents lets the layout settle before sizes are read.
    for (QAction *language : languages) {
        language->trigger();
        for (QTreeWidgetItem *item : items) {
            tree->setCurrentItem(item);
            QApplication::processEvents();
            const QString page = item->parent() ? item->parent()->text(0) + " > " + item->text(0) : item->text(0);
            SCOPED_TRACE((language->text() + ": " + page).toStdString());
            auto *area = qobject_cast<QScrollArea *>(stack->currentWidget());
            ASSERT_NE(area, nullptr);
            // A page fits when its minimum width is no more than the viewport of its scroll area
            // and no horizontal scroll bar shows.
            EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width());
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            // File names join the language action's object name and the page's index padded to two
            // digits, e.g. language_Svenska-03.png for the fourth page.
            if (!shots.isEmpty())
                window->grab().save(QStringLiteral("%1/%2-%3.png")
                                        .arg(shots, language->objectName())
                                        .arg(items.indexOf(item), 2, 10, QLatin1Char('0')));
        }
    }
    window->findChild<QAction *>("language_English")->trigger();
}
