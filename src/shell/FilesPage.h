#pragma once

#include "app/AddressHistory.h"
#include "app/ProjectOptions.h"
#include "shell/OptionPage.h"

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace vexora {

// What is indexed: one web site or folder, typed or chosen (with the history of
// what was typed before), or a list of web sites or of folders; and how the
// search results link to the pages.
class FilesPage : public OptionPage
{
    Q_OBJECT
public:
    explicit FilesPage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    // Warns when the result links are to be replaced by nothing.
    void apply(ProjectOptions &options) override;
    void retranslate() override;

private:
    void chooseFolder();
    void askWebsite();
    // The address of the web address dialog; empty when there is none to take.
    QByteArray askWebAddress();
    QString historyFile() const;
    // Takes the single field's text: normalised, remembered in the history,
    // shown in the field.
    void acceptEntry();
    void showHistory();
    void clearHistory();

    void addEntry();
    void deleteEntries();
    void importList();
    void exportList();
    // The user edited a corresponding address in place.
    void cellEdited(QTableWidget *table, int row, int column);

    bool folderMode() const;
    QTableWidget *currentList() const;
    void showLists();
    void enableControls();

    QRadioButton *m_oneSite;
    QRadioButton *m_multipleSites;
    QButtonGroup *m_siteNumMode;
    QComboBox *m_field;
    QPushButton *m_folder;
    QPushButton *m_website;
    QRadioButton *m_relativeLinks;
    QRadioButton *m_absoluteLinks;
    QButtonGroup *m_linksType;
    QCheckBox *m_replacePath;
    QLineEdit *m_replaceUrl;
    QCheckBox *m_followLinksOutside;
    QRadioButton *m_websitesMode;
    QRadioButton *m_foldersMode;
    QButtonGroup *m_sitesMode;
    QStackedWidget *m_lists;
    QTableWidget *m_websiteList;
    QTableWidget *m_folderList;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_import;
    QPushButton *m_export;

    AddressHistory m_history;
    // The user typed into the single field since its text was last taken.
    bool m_fieldEdited = false;
    bool m_showingLists = false;
    // Stored choices no radio button stands for are kept as they are.
    int m_loadedSiteNumMode = 0;
    int m_loadedLinksType = 0;
    int m_loadedSitesMode = 0;
    std::vector<INDEXWEBSITESNODE> m_websites;
    std::vector<INDEXFOLDERSNODE> m_folders;
};

} // namespace vexora
