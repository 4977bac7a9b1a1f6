#pragma once

#include "shell/OptionPage.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace vexora {

// The template sets of the current script type: the ones shipped with the
// program (read-only) and the user's own (writable), one entry per name; a
// user set hides a shipped one of the same name, as it does in the build. The
// page shows the files of the chosen set, lets the user edit and save those of
// his own sets, and adds and deletes user sets.
class TemplatePage : public OptionPage
{
    Q_OBJECT
public:
    explicit TemplatePage(VexoraApp &app, QWidget *parent = nullptr);

    void load(const ProjectOptions &options) override;
    void apply(ProjectOptions &options) override;
    void retranslate() override;

    // Lists the sets of another script type (0 JavaScript, 1 ASP, 2 PHP),
    // keeping the chosen name where that type has it.
    void setScriptType(int scriptType);

    // Where the sets of the current script type live.
    QString shippedSetsFolder() const;
    QString userSetsFolder() const;
    // The folder the build takes a set from: the user's when there is one.
    QString setFolder(const QString &name) const;
    bool isUserSet(const QString &name) const;

private:
    QString currentSet() const;
    // Refills the drop-down and shows the preferred set, else "Simple", else
    // the first one.
    void fillSets(const QString &preferred);
    // Shows the files of the chosen set.
    void showSet();
    void showFile(const QString &path);
    void showPreview();
    void updateButtons();
    // Asks about changed text before another file is shown; false keeps the
    // current file on screen.
    bool confirmLeaveFile();
    bool saveFile();

    void setActivated(int index);
    void fileChosen(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void addSet();
    void deleteSet();
    void openFolder();
    void edit();
    void refresh();
    void warn(const QString &text);

    int m_scriptType = 0;
    QByteArray m_loadedName; // kept when no set of that name is listed
    QString m_shownSet;
    QString m_shownFile; // full path; empty when no text file is shown
    bool m_crlf = false; // the shown file breaks its lines with CR LF
    bool m_textChanged = false;
    bool m_showingText = false;

    QLabel *m_setLabel = nullptr;
    QComboBox *m_sets = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_openFolder = nullptr;
    QTreeWidget *m_files = nullptr;
    QRadioButton *m_htmlRadio = nullptr;
    QRadioButton *m_previewRadio = nullptr;
    QStackedWidget *m_views = nullptr;
    QPlainTextEdit *m_html = nullptr;
    QTextBrowser *m_preview = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_refresh = nullptr;
};

} // namespace vexora
