#pragma once

#include "app/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QMenu;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace vexora {

class VexoraApp;

// The upload files dialog: a folder (by default the output folder) with its
// files to tick, the folder tree beside them, the file commands of the list's
// context menu, and the buttons that upload, open the upload options, open the
// folder or leave.
class UploadFilesDialog : public QDialog
{
    Q_OBJECT
public:
    UploadFilesDialog(VexoraApp &app, const UploadFilesRequest &request, QWidget *parent = nullptr);

    UploadFilesChoice choice() const { return m_choice; }
    // Closed any other way than by a button: as Exit.
    void done(int result) override;

    // Shows the files of another folder; the names of the request stay ticked.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QStringList tickedNames() const;
    // The files selected in the list, as full paths.
    QStringList selectedFiles() const;
    // The context menu of the file list, its entries enabled as they may be used.
    QMenu *fileMenu();

private:
    void retranslate();
    void fillFiles();
    void finish(UploadFilesChoice::Button button);
    void chooseFolder();
    void openFiles(bool choose);
    void copyToClipboard(bool cut);
    void paste();
    void copyOrMoveTo(bool move);
    void deleteFiles();
    void showProperties();
    bool needSelection(bool item);

    VexoraApp &m_app;
    QStringList m_ticked;
    QString m_folder;
    UploadFilesChoice m_choice;
    bool m_finished = false;
    QComboBox *m_address;
    QPushButton *m_browse;
    QTreeView *m_tree;
    QFileSystemModel *m_folders;
    QTreeWidget *m_files;
    QCheckBox *m_showAfterBuild;
    QPushButton *m_upload;
    QPushButton *m_config;
    QPushButton *m_openFolder;
    QPushButton *m_exit;
    QMenu *m_menu;
};

} // namespace vexora
