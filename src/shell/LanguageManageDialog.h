#pragma once

#include "app/LanguageManager.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vexora {

class VexoraApp;

// Tools > Language Manage: the language files of the language folder with the
// buttons that add, delete, edit, rename, copy and apply them. The work is the
// LanguageManager's; this window shows its list and selection.
class LanguageManageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LanguageManageDialog(VexoraApp &app, QWidget *parent = nullptr);

    LanguageManager &manager() { return m_manager; }

private:
    void retranslate();
    // Shows the manager's list and selection.
    void showList();
    void selectionChanged();
    void showPath();
    // Runs a command of the manager and shows the list it leaves.
    void run(void (LanguageManager::*command)());

    VexoraApp &m_app;
    LanguageManager m_manager;
    QLabel *m_description = nullptr;
    QLabel *m_listLabel = nullptr;
    QListWidget *m_list = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_copyTo = nullptr;
    QPushButton *m_openFolder = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_exit = nullptr;
};

} // namespace vexora
