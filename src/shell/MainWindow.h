#pragma once

#include <QMainWindow>

#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;

namespace vexora {

class IndexFilesBar;
class IndexingController;
class TransferBar;
class OutputInfoBar;
class OptionsView;
class VexoraApp;

// The program's window: the menu, the toolbar, the current-project bar, the
// status bar with the build's progress, and the Index Files, Output Info and
// transfer bars. Its commands hand over to the application and the indexing
// controller; it shows what they report.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(VexoraApp &app, IndexingController &indexing, QWidget *parent = nullptr);

    // Retranslates the menus, bars and toolbar after the language changed.
    void TranslateMenus();
    // The command with this object name ("actionSave", ...); for the tests and
    // the toolbar.
    QAction *command(const QString &objectName) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Command
    {
        const char *key;      // the English text, the translation key
        bool ellipsis;        // "..." follows the translation
        QAction *action;
    };

    QAction *addCommand(QMenu *menu, const char *objectName, const char *key, bool ellipsis,
                        void (MainWindow::*slot)());
    void createMenus();
    void createToolBars();
    void createDockBars();
    void createStatusBar();
    void restoreBarState();
    void refreshProjects();
    void rebuildLanguageMenu();
    void checkCurrentLanguage();
    void updateCommands();
    void refreshTitle();

    // Commands
    void newProject();
    void saveProject();
    void saveProjectAs();
    void renameProject();
    void deleteProject();
    void setPassword();
    void backupProjects();
    void importProjects();
    void startIndexing();
    void reIndexAll();
    void stopIndexing();
    void buildSearchEngine();
    void runSearchEngine();
    void insertSearchBox();
    void uploadSearchEngine();
    void scheduleAutomaticIndexing();
    void toggleStatusBar();
    void languageManage();
    void createPageSearchEngine();
    void clearWebAddressLog();
    void clearTemporalFiles();
    void globalSettings();
    void helpContents();
    void supportHomepage();
    void supportEmail();
    void checkNewVersion();
    void about();

    VexoraApp &m_app;
    IndexingController &m_indexing;
    QString m_shownProject; // whose work the bars show
    std::vector<Command> m_commands;
    std::vector<std::pair<QMenu *, const char *>> m_menus;
    QMenu *m_openMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QActionGroup *m_languageGroup = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_toolBarAction = nullptr;
    QAction *m_statusBarAction = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_projectBar = nullptr;
    QLabel *m_projectLabel = nullptr;
    QComboBox *m_projects = nullptr;
    std::vector<std::pair<QAction *, const char *>> m_toolButtons;
    std::map<QAction *, QAction *> m_buttonTargets; // toolbar button -> menu command
    QDockWidget *m_indexFilesDock = nullptr;
    QDockWidget *m_outputDock = nullptr;
    QDockWidget *m_transferDock = nullptr;
    IndexFilesBar *m_indexFiles = nullptr;
    OutputInfoBar *m_output = nullptr;
    TransferBar *m_transfers = nullptr;
    OptionsView *m_view = nullptr;
    QProgressBar *m_buildProgress = nullptr;
};

} // namespace vexora
