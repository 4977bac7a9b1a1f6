#pragma once

#include "app/Dialogs.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QDialogButtonBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace vexora {

class Translator;

// What the backup and import dialogs leave to their owner: the folder browser,
// a warning, showing a folder in the desktop's file manager, and the help page.
struct ProjectFolderActions
{
    std::function<std::optional<QString>(const QString &startFolder)> chooseFolder;
    std::function<void(const QString &text)> warn;
    std::function<void(const QString &folder)> openFolder;
    std::function<void()> help;
};

// The controls both dialogs show: the tick list of projects with its buttons
// (Select All, Clear All, Open Folder, Help), the folder field with its "..."
// button, and OK and Cancel. The actions must live as long as the dialog.
struct ProjectFolderControls
{
    QListWidget *list;
    QLineEdit *folder;
    QPushButton *browse;
    QVBoxLayout *buttonColumn;
    QDialogButtonBox *okCancel;
};
ProjectFolderControls makeProjectFolderControls(QDialog *dialog, const Translator &translator,
                                                const ProjectFolderActions &actions);

// The tick list both dialogs show: names unticked, in the order given.
void fillTickList(QListWidget *list, const QStringList &names);
void setAllTicks(QListWidget *list, bool ticked);
QStringList tickedNames(const QListWidget *list);

// Picks projects and the folder to copy them into. OK without a folder warns
// and keeps the dialog open.
class BackupDialog : public QDialog
{
    Q_OBJECT
public:
    BackupDialog(const Translator &translator, const QStringList &projects,
        const QString &initialFolder, ProjectFolderActions actions, QWidget *parent = nullptr);

    // The ticked projects in list order and the target folder ending in "/".
    BackupChoice choice() const;
    void accept() override;

private:
    const Translator &m_translator;
    ProjectFolderActions m_actions;
    QListWidget *m_list = nullptr;
    QLineEdit *m_folder = nullptr;
};

} // namespace vexora
