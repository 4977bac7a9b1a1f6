#pragma once

#include "generator/SearchFormCode.h"
#include "generator/WebPageFile.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vexora {

class PagePreview;
class VexoraApp;

// "Insert Search Box": the search form of a template's search page, adapted
// to submit to the search page or to the page itself, shown as code and as a
// preview, and pasted into web pages that the user opens, edits and saves
// (keeping a ".bak" copy). It works on files only; the project is not touched.
class CInsertSearchBoxDlg : public QDialog
{
    Q_OBJECT
public:
    // scriptType and useDatabase as the script page shows them; without an
    // open project neither submit mode is chosen (which submits to the search page).
    CInsertSearchBoxDlg(VexoraApp &app, int scriptType, bool useDatabase, bool projectOpen,
        QWidget *parent = nullptr);

    QString formCode() const { return m_formCode; }
    // Loads the pages as if chosen with Open.
    void openPages(const QStringList &pages);
    void copyFormCode();
    void insertFormCode();
    bool savePage();

protected:
    void done(int result) override;

private:
    void fillTemplates();
    void generateFormCode();
    void refreshPreviews();
    // Asks about unsaved changes of the page shown; false when the user
    // cancels or the save fails, so the edits stay.
    bool settlePage();
    bool loadPage(int index);
    void selectPage(int index);
    void setModified(bool modified);
    void updateButtons();
    int scriptType() const;

    VexoraApp &m_app;
    QButtonGroup *m_scriptGroup;
    QCheckBox *m_useDatabase;
    QComboBox *m_templates;
    QButtonGroup *m_submitGroup;
    QRadioButton *m_submitRadios[2];
    QTabWidget *m_formTabs;
    QPlainTextEdit *m_formEdit;
    PagePreview *m_formPreview;
    QLabel *m_formState;
    QPushButton *m_copy;
    QComboBox *m_pages;
    QTabWidget *m_pageTabs;
    QPlainTextEdit *m_pageEdit;
    PagePreview *m_pagePreview;
    QPushButton *m_insert;
    QPushButton *m_save;

    QString m_formCode;
    QString m_templateName = QStringLiteral("Simple");
    build::WebPageText m_page; // the page shown: how it is written back
    int m_pageIndex = -1;
    bool m_modified = false;
};

} // namespace vexora
