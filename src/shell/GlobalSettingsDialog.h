#pragma once

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;

namespace vexora {

class VexoraApp;

// The settings that hold for every project, on two pages chosen from a tree:
// what follows a build, and the projects, logs and temporary folders.
class GlobalSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GlobalSettingsDialog(VexoraApp &app, QWidget *parent = nullptr);

    void accept() override;

private:
    QWidget *generalPage();
    QWidget *directoryPage();
    // A folder field with its label and its "..." button, in row `row` of the grid.
    QLineEdit *addFolderRow(
        QGridLayout *grid, int row, const char *label, const QString &name, const QString &folder);

    VexoraApp &m_app;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QComboBox *m_actAfterBuild = nullptr;
    QLineEdit *m_projectsDir = nullptr;
    QLineEdit *m_logsDir = nullptr;
    QLineEdit *m_tempDir = nullptr;
};

} // namespace vexora
