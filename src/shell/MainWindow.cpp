/*
 * Builds the main window: the option pages in the center, then the menus, toolbars, dock bars and
 * status bar, and connects them to the app, the project manager, and the indexing, build and
 * upload controllers. Every menu command is recorded with its translation key, and TranslateMenus
 * sets all texts from those keys. That runs at start and again on each language switch. The
 * toolbar buttons only trigger menu actions found by object name, and they copy those actions'
 * enabled state. updateCommands recomputes that state after each project, indexing or build
 * change. The Language menu is rebuilt from the app's language list whenever that list differs
 * from the items shown.
 */
#include "shell/MainWindow.h"

#include "app/BuildController.h"
#include "app/IndexingController.h"
#include "app/MainCommands.h"
#include "app/UploadController.h"
#include "app/VexoraApp.h"
#include "shell/GlobalSettingsDialog.h"
#include "shell/IndexFilesBar.h"
#include "shell/InsertSearchBoxDialog.h"
#include "shell/LanguageManageDialog.h"
#include "shell/OutputInfoBar.h"
#include "shell/OptionPages.h"
#include "shell/OptionsView.h"
#include "shell/ScheduleDialog.h"
#include "shell/ScriptPage.h"
#include "shell/ShellIcons.h"
#include "shell/TransferBar.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace vexora {

MainWindow::MainWindow(VexoraApp &app, IndexingController &indexing, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_indexing(indexing)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(shellIcon(ShellIcon::Index));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    m_view = new OptionsView(app, this);
    addOptionPages(*m_view, app);
    setCentralWidget(m_view);
    // The order matters. The toolbar buttons look up menu actions by object name, and the dock
    // toggles are inserted before the status bar action and the Language menu. TranslateMenus
    // needs all the bars, and restoreBarState needs the docks to exist with their object names.
    createMenus();
    createToolBars();
    createDockBars();
    createStatusBar();
    TranslateMenus();
    restoreBarState();

    connect(&app, &VexoraApp::titleChanged, this, &MainWindow::refreshTitle);
    // Pages translate themselves when they are made; a switch retranslates them too.
    connect(&app, &VexoraApp::languageChanged, this, [this] {
        TranslateMenus();
        m_view->retranslate();
        // A switch made elsewhere (Language Manage) checks its item here too.
        checkCurrentLanguage();
    });
    connect(&app.projects(), &ProjectManager::projectListChanged, this, &MainWindow::refreshProjects);
    connect(&app.projects(), &ProjectManager::projectOpened, this, [this](const QString &name) {
        // The bars show the open project's work only (a renamed project's too
        // start afresh, as their lines name the old one).
        if (!m_shownProject.isEmpty() && name != m_shownProject) {
            m_app.log().clear();
            m_indexing.indexFiles().clear();
        }
        // The first project opened leaves the bars as they are, as m_shownProject is still empty
        // then.
        m_shownProject = name;
        refreshProjects();
        // The pages are reloaded from the opened project before the commands are enabled for it.
        m_view->load();
        updateCommands();
    });
    // Every save, and so every run, build and indexing, takes the pages' values.
    connect(&app.projects(), &ProjectManager::aboutToSave, m_view, &OptionsView::apply);
    connect(&app.projects(), &ProjectManager::optionsChanged, m_view, &OptionsView::load);
    // activated is emitted only when the user picks an entry, not when refreshProjects sets the
    // current index.
    connect(m_projects, &QComboBox::activated, this, [this](int index) {
        m_app.projects().SelectProjectByIndex(index);
    });
    connect(&indexing, &IndexingController::indexingFinished, this, &MainWindow::updateCommands);
    BuildController &build = indexing.build();
    // The progress bar is shown on the first progress value of a build and stays until buildEnded
    // hides it.
    connect(&build, &BuildController::progressChanged, this, [this](int percent) {
        m_buildProgress->setValue(percent);
        m_buildProgress->show();
    });
    connect(&build, &BuildController::buildEnded, this, [this] {
        m_buildProgress->hide();
        updateCommands();
    });
    // After a build, the upload files dialog over its files.
    connect(&build, &BuildController::uploadDialogRequested, this, [this](const QStringList &files) {
        UploadSearchEngine(m_app, m_indexing.build().upload(), files);
    });
    UploadController &upload = build.upload();
    connect(&upload, &UploadController::optionsRequested, this, [this] { m_view->select("Output", "Upload"); });
    // Jobs show in the transfer list, which appears when they start.
    connect(&upload.manager(), &publish::TransferManager::uploadStarted, this, [this] {
        m_transferDock->show();
        m_transferDock->raise();
    });
    // Sets the first title, project list and command states; the signals above only cover later
    // changes.
    refreshTitle();
    refreshProjects();
    updateCommands();
}

// The action starts with no text; its key and ellipsis flag are kept in m_commands so
// TranslateMenus can set the text. A null slot leaves the caller to connect the action itself.
QAction *MainWindow::addCommand(QMenu *menu, const char *objectName, const char *key, bool ellipsis,
                                void (MainWindow::*slot)())
{
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(objectName));
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    menu->addAction(action);
    m_commands.push_back({key, ellipsis, action});
    return action;
}

void MainWindow::createMenus()
{
    // Every menu is created with an empty title and recorded with its key; TranslateMenus gives it
    // its text.
    QMenu *project = menuBar()->addMenu(QString());
    m_menus.push_back({project, "&Project"});
    addCommand(project, "actionNew", "&New", true, &MainWindow::newProject)->setShortcut(QKeySequence::New);
    m_openMenu = project->addMenu(QString());
    m_openMenu->setObjectName(QStringLiteral("menuOpen"));
    m_menus.push_back({m_openMenu, "&Open"});
    addCommand(project, "actionSave", "&Save", false, &MainWindow::saveProject)->setShortcut(QKeySequence::Save);
    addCommand(project, "actionSaveAs", "Save &As", true, &MainWindow::saveProjectAs);
    addCommand(project, "actionRename", "&Rename", true, &MainWindow::renameProject);
    addCommand(project, "actionDelete", "&Delete", false, &MainWindow::deleteProject);
    project->addSeparator();
    addCommand(project, "actionPassword", "&Password", true, &MainWindow::setPassword);
    addCommand(project, "actionBackup", "&Backup", true, &MainWindow::backupProjects);
    addCommand(project, "actionImport", "&Import", true, &MainWindow::importProjects);
    project->addSeparator();
    // Exit has no slot of its own: it closes the window, so closeEvent's confirmation and the
    // saving of the bar state always run.
    QAction *exit = addCommand(project, "actionExit", "E&xit", false, nullptr);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    exit->setShortcut(QKeySequence::Quit);
    // The menu roles let Qt move Exit, Global Settings and About into the application menu on
    // macOS.
    exit->setMenuRole(QAction::QuitRole);

    QMenu *build = menuBar()->addMenu(QString());
    m_menus.push_back({build, "&Build"});
    addCommand(build, "actionStartIndexing", "&Start Indexing", false, &MainWindow::startIndexing)
            ->setShortcut(Qt::Key_F7);
    addCommand(build, "actionReIndexAll", "Re-&Index All Pages", false, &MainWindow::reIndexAll);
    addCommand(build, "actionStopIndexing", "St&op Indexing", false, &MainWindow::stopIndexing);
    build->addSeparator();
    addCommand(build, "actionBuild", "&Build Search Engine", false, &MainWindow::buildSearchEngine)
            ->setShortcut(Qt::Key_F8);
    addCommand(build, "actionRun", "&Run Search Engine", false, &MainWindow::runSearchEngine)
            ->setShortcut(Qt::Key_F9);
    addCommand(build, "actionInsertSearchBox", "I&nsert Search Box", true, &MainWindow::insertSearchBox);
    addCommand(build, "actionUpload", "&Upload Search Engine", true, &MainWindow::uploadSearchEngine);
    build->addSeparator();
    addCommand(build, "actionSchedule", "S&chedule Automatic Indexing", true, &MainWindow::scheduleAutomaticIndexing);

    QMenu *view = menuBar()->addMenu(QString());
    view->setObjectName(QStringLiteral("menuView"));
    m_menus.push_back({view, "&View"});
    // The toolbar and the three bars are toggled by their own actions, put
    // before this one once the bars exist.
    m_statusBarAction = addCommand(view, "actionViewStatusBar", "&Status Bar", false,
                                   &MainWindow::toggleStatusBar);
    m_statusBarAction->setCheckable(true);
    m_statusBarAction->setChecked(true);
    view->addSeparator();
    m_languageMenu = view->addMenu(QString());
    m_languageMenu->setObjectName(QStringLiteral("menuLanguage"));
    m_menus.push_back({m_languageMenu, "&Language"});
    rebuildLanguageMenu();

    QMenu *tools = menuBar()->addMenu(QString());
    m_menus.push_back({tools, "&Tools"});
    addCommand(tools, "actionLanguageManage", "&Language Manage", true, &MainWindow::languageManage);
    addCommand(tools, "actionCreatePageSearch", "&Create Page Search Engine", true,
               &MainWindow::createPageSearchEngine);
    tools->addSeparator();
    addCommand(tools, "actionClearWebAddressLog", "Clear &Web Address Log", false,
               &MainWindow::clearWebAddressLog);
    addCommand(tools, "actionClearTemporalFiles", "Clear Temporal &Files", false,
               &MainWindow::clearTemporalFiles);
    tools->addSeparator();
    addCommand(tools, "actionGlobalSettings", "&Global Settings", true, &MainWindow::globalSettings)
            ->setMenuRole(QAction::PreferencesRole);

    QMenu *help = menuBar()->addMenu(QString());
    m_menus.push_back({help, "&Help"});
    addCommand(help, "actionHelpContents", "&Contents", false, &MainWindow::helpContents)
            ->setShortcut(QKeySequence::HelpContents);
    addCommand(help, "actionSupportHomepage", "Support &Homepage", false, &MainWindow::supportHomepage);
    addCommand(help, "actionSupportEmail", "Support &Email", false, &MainWindow::supportEmail);
    addCommand(help, "actionCheckNewVersion", "Check &new version...", false, &MainWindow::checkNewVersion);
    help->addSeparator();
    // About is kept out of m_commands because its text comes from aboutMenuText rather than from a
    // translation key.
    m_aboutAction = new QAction(this);
    m_aboutAction->setObjectName(QStringLiteral("actionAbout"));
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::about);
    help->addAction(m_aboutAction);
}

void MainWindow::createToolBars()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The named menu action must already exist, so this runs only after createMenus.
    const auto addButton = [this](const char *objectName, const char *key, ShellIcon icon,
                                  const char *command) {
        auto *button = new QAction(shellIcon(icon), QString(), this);
        button->setObjectName(QLatin1String(objectName));
        QAction *target = this->command(QLatin1String(command));
        connect(button, &QAction::triggered, target, &QAction::trigger);
        // The button-to-action map lets updateCommands give each button its menu action's enabled
        // state.
        m_buttonTargets[button] = target;
        m_toolBar->addAction(button);
        // Button keys are translated without kTitleBuffer, unlike the menu texts.
        m_toolButtons.push_back({button, key});
    };
    addButton("toolNew", "New", ShellIcon::New, "actionNew");
    addButton("toolSave", "Save", ShellIcon::Save, "actionSave");
    m_toolBar->addSeparator();
    addButton("toolIndex", "Index", ShellIcon::Index, "actionStartIndexing");
    addButton("toolBuild", "Build", ShellIcon::Build, "actionBuild");
    addButton("toolRun", "Run", ShellIcon::Run, "actionRun");
    m_toolBar->addSeparator();
    addButton("toolHelp", "Help", ShellIcon::Help, "actionHelpContents");

    m_projectBar = addToolBar(QString());
    m_projectBar->setObjectName(QStringLiteral("CurrentProjectBar"));
    m_projectLabel = new QLabel(m_projectBar);
    m_projectLabel->setContentsMargins(6, 0, 6, 0);
    m_projects = new QComboBox(m_projectBar);
    m_projects->setObjectName(QStringLiteral("ProjectList"));
    m_projects->setMinimumWidth(200);
    m_projects->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_projectLabel->setBuddy(m_projects);
    m_projectBar->addWidget(m_projectLabel);
    m_projectBar->addWidget(m_projects);
}

void MainWindow::createDockBars()
{
    // Every dock gets an object name, which saveState and restoreState use to find it again.
    const auto makeDock = [this](const char *objectName, QWidget *content, Qt::DockWidgetArea area) {
        auto *dock = new QDockWidget(this);
        dock->setObjectName(QLatin1String(objectName));
        dock->setWidget(content);
        addDockWidget(area, dock);
        return dock;
    };
    m_indexFiles = new IndexFilesBar(m_app, m_indexing.indexFiles(), this);
    m_indexFilesDock = makeDock("IndexFilesBar", m_indexFiles, Qt::RightDockWidgetArea);
    m_output = new OutputInfoBar(m_app.log(), this);
    m_outputDock = makeDock("OutputInfoBar", m_output, Qt::RightDockWidgetArea);
    m_transfers = new TransferBar(m_app, m_indexing.build().upload().manager(), this);
    m_transferDock = makeDock("TransferManagerBar", m_transfers, Qt::BottomDockWidgetArea);
    // The transfer dock stays hidden until an upload starts and the uploadStarted connection shows
    // it.
    m_transferDock->hide();

    QMenu *view = findChild<QMenu *>(QStringLiteral("menuView"));
    // The toggle actions come from the bars themselves. With the inserts below, the View menu
    // reads: Toolbar, Status Bar, separator, the three dock toggles, separator, Language.
    m_toolBarAction = m_toolBar->toggleViewAction();
    const struct
    {
        QAction *action;
        QAction *before;
        const char *objectName;
        const char *key;
    } toggles[] = {
        {m_toolBarAction, m_statusBarAction, "actionViewToolbar", "&Toolbar"},
        {m_indexFilesDock->toggleViewAction(), m_languageMenu->menuAction(), "actionViewIndexFilesBar",
         "&Index Files Bar"},
        {m_outputDock->toggleViewAction(), m_languageMenu->menuAction(), "actionViewOutputInfoBar",
         "&Output Info Bar"},
        {m_transferDock->toggleViewAction(), m_languageMenu->menuAction(),
         "actionViewTransferManagerBar", "Transfer &Manager Bar"},
    };
    for (const auto &toggle : toggles) {
        toggle.action->setObjectName(QLatin1String(toggle.objectName));
        view->insertAction(toggle.before, toggle.action);
        // Recording the toggles as commands makes TranslateMenus replace the text each toggle
        // takes from its bar's title with the menu's own key.
        m_commands.push_back({toggle.key, false, toggle.action});
    }
    view->insertSeparator(m_languageMenu->menuAction());
}

void MainWindow::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    m_buildProgress = new QProgressBar(this);
    m_buildProgress->setObjectName(QStringLiteral("BuildProgress"));
    // The range matches the percent values progressChanged delivers.
    m_buildProgress->setRange(0, 100);
    m_buildProgress->setMaximumWidth(200);
    m_buildProgress->hide();
    statusBar()->addPermanentWidget(m_buildProgress);
}

void MainWindow::restoreBarState()
{
    // A first start: a third of the screen's width for the bars on the right,
    // the Index Files Bar above the output log.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // On a 1920 by 1080 screen this gives 1200 by 800 (the limits); on 1280 by 800 it gives 1152
    // by 720.
    resize(std::min(1200, screen.width() * 9 / 10), std::min(800, screen.height() * 9 / 10));
    // At a width of 1200 each right-hand dock gets 390 pixels. Vertically the docks are sized
    // height/3 and height/2, putting the Index Files Bar above the output log in a 2 to 3 ratio.
    resizeDocks({m_indexFilesDock, m_outputDock}, {width() / 3 - 10, width() / 3 - 10}, Qt::Horizontal);
    resizeDocks({m_indexFilesDock, m_outputDock}, {height() / 3, height() / 2}, Qt::Vertical);
    const GlobalSettings &settings = m_app.settings();
    // A saved geometry and bar state replace these defaults; each is applied only when it is
    // non-empty.
    if (!settings.WindowGeometry.isEmpty())
        restoreGeometry(settings.WindowGeometry);
    if (!settings.BarState.isEmpty())
        restoreState(settings.BarState);
}

// Searches all children, so it also finds the toggle actions owned by the bars. It returns null
// when no action has that name.
QAction *MainWindow::command(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void MainWindow::TranslateMenus()
{
    // The bars first: a bar's new title renames its toggle, which then gets
    // the menu's own text below.
    m_toolBar->setWindowTitle(m_app.Translate("Tools", kTitleBuffer));
    const QString projectCaption = m_app.Translate("Current Project", kTitleBuffer);
    m_projectBar->setWindowTitle(projectCaption);
    m_projectLabel->setText(projectCaption + QLatin1Char(':'));
    m_indexFilesDock->setWindowTitle(m_app.Translate("Index Files Bar", kTitleBuffer));
    m_outputDock->setWindowTitle(m_app.Translate("Output Info Bar", kTitleBuffer));
    m_transferDock->setWindowTitle(m_app.Translate("FTP Transfer Manager", kTitleBuffer));
    // Menus and commands are translated with kTitleBuffer; an ellipsis is appended only after
    // translation.
    for (const auto &[menu, key] : m_menus)
        menu->setTitle(m_app.Translate(key, kTitleBuffer));
    for (const Command &command : m_commands) {
        QString text = m_app.Translate(command.key, kTitleBuffer);
        if (command.ellipsis)
            text += QStringLiteral("...");
        command.action->setText(text);
    }
    m_aboutAction->setText(aboutMenuText(m_app));
    // Toolbar texts use the short keys, translated without kTitleBuffer.
    for (const auto &[button, key] : m_toolButtons)
        button->setText(m_app.Translate(key));
    // The transfer and index files bars set their own texts; the title is refreshed last.
    m_transfers->retranslate();
    m_indexFiles->retranslate();
    refreshTitle();
}

void MainWindow::rebuildLanguageMenu()
{
    // Clearing the menu removes the old language actions. A fresh group, exclusive by default,
    // keeps only one item checked.
    m_languageMenu->clear();
    delete m_languageGroup;
    m_languageGroup = new QActionGroup(this);
    const LanguageMenu &languages = m_app.languageMenu();
    const QStringList items = languages.items();
    for (int position = 0; position < items.size(); ++position) {
        QAction *action = m_languageMenu->addAction(items[position]);
        action->setObjectName(QStringLiteral("language_") + items[position]);
        action->setCheckable(true);
        // Only the item at the app's checked position starts checked; a position of -1 checks
        // none.
        action->setChecked(position == languages.checkedPosition());
        m_languageGroup->addAction(action);
        // Each action captures its position in the list. When SwitchLanguage refuses, the group
        // has already checked the clicked item, so checkCurrentLanguage puts the check back.
        connect(action, &QAction::triggered, this, [this, position] {
            if (!m_app.SwitchLanguage(position))
                checkCurrentLanguage();
        });
    }
}

void MainWindow::checkCurrentLanguage()
{
    // The items shown are compared by text with the app's current list.
    const QList<QAction *> actions = m_languageGroup->actions();
    QStringList shown;
    for (const QAction *action : actions)
        shown << action->text();
    // The folder was read again meanwhile (Language Manage): the items follow it.
    // Never so while an item's own trigger runs, as that reads no folder.
    if (shown != m_app.languageMenu().items()) {
        rebuildLanguageMenu();
        return;
    }
    const int checked = m_app.languageMenu().checkedPosition();
    // A position outside the shown items leaves the check where it is.
    if (checked >= 0 && checked < actions.size())
        actions[checked]->setChecked(true);
}

void MainWindow::refreshProjects()
{
    // The combo box is refilled with its signals blocked, so clearing and setting the index do not
    // reach the project manager.
    const QSignalBlocker block(m_projects);
    const QStringList &projects = m_app.projects().projects();
    m_projects->clear();
    m_projects->addItems(projects);
    m_projects->setCurrentIndex(m_app.projects().currentIndex());

    m_openMenu->clear();
    // The index i runs up to this difference inclusive, so the Open menu holds at most that
    // difference plus one projects. Each item triggers command kFirstOpenCommand + i.
    const int last = ProjectManager::kLastOpenCommand - ProjectManager::kFirstOpenCommand;
    for (int i = 0; i < projects.size() && i <= last; ++i) {
        QAction *action = m_openMenu->addAction(projects[i]);
        action->setCheckable(true);
        // The open project's item is checked; any others stay unchecked.
        action->setChecked(projects[i] == m_app.CurProject());
        connect(action, &QAction::triggered, this,
                [this, i] { m_app.projects().OpenMenuItem(ProjectManager::kFirstOpenCommand + i); });
    }
}

// Commands missing from the table below, such as New or Help, are never disabled here.
void MainWindow::updateCommands()
{
    const bool open = m_app.ProjectOpen();
    const bool indexing = m_indexing.isIndexing();
    const bool building = m_indexing.build().isBuilding();
    const struct
    {
        const char *name;
        bool enabled;
    } states[] = {
        {"actionSave", open},
        {"actionSaveAs", open},
        {"actionRename", open && !indexing},
        {"actionDelete", open && !indexing},
        {"actionPassword", open},
        {"actionStartIndexing", open && !indexing && !building},
        {"actionReIndexAll", open && !indexing && !building},
        {"actionStopIndexing", open && indexing},
        {"actionBuild", open && !indexing && !building},
        {"actionRun", open},
        {"actionUpload", open},
    };
    // A name that finds no action is skipped.
    for (const auto &state : states)
        if (QAction *action = command(QLatin1String(state.name)))
            action->setEnabled(state.enabled);
    // Each toolbar button copies its menu action's state, so updateCommands must run after any
    // change to these states.
    for (const auto &[button, key] : m_toolButtons)
        button->setEnabled(m_buttonTargets.at(button)->isEnabled());
}

void MainWindow::refreshTitle()
{
    setWindowTitle(m_app.windowTitle());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // When the user does not confirm, the window stays open and nothing is saved.
    if (!m_app.confirmClose()) {
        event->ignore();
        return;
    }
    // The bar state and geometry are stored only on a confirmed close; restoreBarState reads them
    // at the next start.
    m_app.settings().BarState = saveState();
    m_app.settings().WindowGeometry = saveGeometry();
    event->accept();
}

void MainWindow::newProject()
{
    m_app.projects().New();
    updateCommands();
}

void MainWindow::saveProject()
{
    m_app.projects().Save();
}

void MainWindow::saveProjectAs()
{
    m_app.projects().SaveAs();
}

void MainWindow::renameProject()
{
    m_app.projects().Rename();
}

void MainWindow::deleteProject()
{
    m_app.projects().Delete();
}

void MainWindow::setPassword()
{
    m_app.projects().Password();
}

void MainWindow::backupProjects()
{
    m_app.projects().Backup();
}

void MainWindow::importProjects()
{
    m_app.projects().Import();
}

void MainWindow::startIndexing()
{
    // The open project is checked again here; updateCommands then reflects whether indexing
    // started.
    if (m_app.ProjectOpen())
        m_indexing.StartIndexing(false);
    updateCommands();
}

void MainWindow::reIndexAll()
{
    if (m_app.ProjectOpen())
        m_indexing.StartIndexing(true);
    updateCommands();
}

void MainWindow::stopIndexing()
{
    if (m_app.ProjectOpen())
        m_indexing.StopIndexing();
    updateCommands();
}

void MainWindow::buildSearchEngine()
{
    if (!m_app.ProjectOpen())
        return;
    // Saving first makes the option pages apply their values, through aboutToSave, so the build
    // uses what the pages show.
    m_app.projects().Save();
    m_indexing.build().StartBuild();
    updateCommands();
}

void MainWindow::runSearchEngine()
{
    RunSearchEngine(m_app);
}

void MainWindow::insertSearchBox()
{
    // The script as the script page shows it, saved or not.
    ProjectOptions shown = m_app.options();
    if (m_app.ProjectOpen())
        for (OptionPage *page : m_view->pages())
            if (auto *script = qobject_cast<ScriptPage *>(page))
                script->apply(shown);
    // Without an open project the page values are not applied, and the dialog is told that no
    // project is open.
    CInsertSearchBoxDlg dialog(m_app, shown.ScriptType, shown.UseDatabaseSearch != 0, m_app.ProjectOpen(), this);
    dialog.exec();
}

void MainWindow::uploadSearchEngine()
{
    if (!m_app.ProjectOpen())
        return;
    // As with building, the save first carries the pages' values into the project before its
    // standard output files are uploaded.
    m_app.projects().Save();
    UploadController &upload = m_indexing.build().upload();
    UploadSearchEngine(
        m_app, upload, upload.withTemplateFiles(UploadController::standardOutputNames()));
}

void MainWindow::scheduleAutomaticIndexing()
{
    // The schedule dialog works on the task environment taken from the app.
    ScheduleDialog dialog(m_app, schedule::TaskEnvironment::of(m_app), this);
    dialog.exec();
}

void MainWindow::toggleStatusBar()
{
    // The status bar follows the check state of its View action.
    statusBar()->setVisible(m_statusBarAction->isChecked());
}

void MainWindow::languageManage()
{
    LanguageManageDialog dialog(m_app, this);
    dialog.exec();
    // Languages added, renamed or deleted there are items of the menu now.
    m_app.refreshLanguageMenu();
    // The rebuild uses the list the app has just read again, whether or not the dialog changed
    // anything.
    rebuildLanguageMenu();
}

void MainWindow::createPageSearchEngine()
{
    CreatePageSearchEngineCommand(m_app);
}

void MainWindow::clearWebAddressLog()
{
    m_app.projects().ClearWebAddressLog();
}

void MainWindow::clearTemporalFiles()
{
    m_app.projects().ClearTemporalFiles();
}

void MainWindow::globalSettings()
{
    GlobalSettingsDialog dialog(m_app, this);
    dialog.exec();
}

void MainWindow::helpContents()
{
    HelpContents(m_app);
}

void MainWindow::supportHomepage()
{
    SupportHomepage(m_app);
}

void MainWindow::supportEmail()
{
    SupportEmail(m_app);
}

void MainWindow::checkNewVersion()
{
    m_app.CheckNewVersion();
}

void MainWindow::about()
{
    // The About text is shown as an information message through the app's dialogs.
    m_app.dialogs().message(aboutText(m_app), MessageIcon::Information);
}

} // namespace vexora
