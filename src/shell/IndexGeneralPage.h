#pragma once

#include "shell/OptionPage.h"

#include <QByteArrayList>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vexora {

// The character set of the indexed site and the list of files, folders, web
// addresses and wildcard items that are never indexed.
class IndexGeneralPage : public OptionPage
{
    Q_OBJECT
public:
    explicit IndexGeneralPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void addFiles();
    void addFolder();
    void addWebAddress();
    void addWildcardItem();
    void editEntry();
    void deleteEntries();
    void deleteAll();
    void importList();
    void exportList();
    void showDefaultCharset();

    // Appends entries typed or chosen by the user.
    void addEntries(const QStringList &texts);
    void showEntries();
    // The selected rows, highest first; empty (after a warning) when none is.

    QLabel *m_charsetLabel;
    QComboBox *m_charset;
    QPushButton *m_default;
    QLabel *m_listLabel;
    QListWidget *m_list;
    QPushButton *m_add;
    QAction *m_addFiles;
    QAction *m_addFolder;
    QAction *m_addWebAddress;
    QAction *m_addWildcard;
    QPushButton *m_delete;
    QPushButton *m_deleteAll;
    QPushButton *m_edit;
    QPushButton *m_import;
    QPushButton *m_export;

    // The entries as stored: an entry the user leaves alone keeps its bytes.
    QByteArrayList m_entries;
    // A row the table does not know is kept as it is.
    int m_loadedSelCodePage = 0;
};

} // namespace vexora
