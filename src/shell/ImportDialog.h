#pragma once

#include "shell/BackupDialog.h"

class QComboBox;

namespace vexora {

// Picks a folder of projects, the projects in it to take over, and what to do
// with a project of the same name. The list shows the folder's importable
// projects again whenever the folder changes. OK without a folder warns and
// keeps the dialog open.
class ImportDialog : public QDialog
{
    Q_OBJECT
public:
    ImportDialog(const Translator &translator, const QString &initialFolder, int initialMode,
        std::function<QStringList(const QString &)> listProjects, ProjectFolderActions actions,
        QWidget *parent = nullptr);

    // The source folder ending in "/", the ticked projects in list order and the
    // overwrite mode.
    ImportChoice choice() const;
    void accept() override;

private:
    const Translator &m_translator;
    std::function<QStringList(const QString &)> m_listProjects;
    ProjectFolderActions m_actions;
    QLineEdit *m_folder = nullptr;
    QListWidget *m_list = nullptr;
    QComboBox *m_overwrite = nullptr;
};

} // namespace vexora
