/*
 * Builds search form code from the search page of a chosen template set and inserts it into web
 * pages the user opens. Changing the script, template, database box or submit mode regenerates
 * m_formCode. The form code and the open page each have an HTML tab and a preview tab. A page
 * loads into an editable code box, the form goes in at the cursor, and savePage writes the page
 * back. m_pageIndex is -1 while no page is loaded. settlePage asks about unsaved edits before
 * another page is opened or chosen and before the dialog closes.
 */
#include "shell/InsertSearchBoxDialog.h"

#include "app/Dialogs.h"
#include "app/ListFileCommands.h"
#include "app/VexoraApp.h"
#include "shell/PagePreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vexora {

namespace {

// Tab indexes shared by both tab widgets: HTML first, preview second.
enum Tab { HtmlTab, PreviewTab };

QPlainTextEdit *codeBox(QWidget *parent, const char *objectName)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    // No wrapping and a fixed-width font keep markup lines laid out as they are in the file.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

// The text of a code box exactly as typed: toPlainText() would turn every
// no-break space of the page into a plain one.
QString rawText(const QPlainTextEdit *box)
{
    // toRawText separates blocks with U+2029; turning that back into a newline restores the line
    // breaks of the text.
    return box->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

CInsertSearchBoxDlg::CInsertSearchBoxDlg(
    VexoraApp &app, int scriptType, bool useDatabase, bool projectOpen, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("InsertSearchBoxDialog"));
    setWindowTitle(app.Translate("Insert Search Box", kTitleBuffer));
    const auto label = [&app](const char *key) { return app.Translate(key) + QLatin1Char(':'); };

    // Script, database and template.
    m_scriptGroup = new QButtonGroup(this);
    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(label("Script"), this));
    const char *scripts[] = { "JavaScript", "ASP", "PHP" };
    for (int id = 0; id < 3; ++id) {
        auto *radio = new QRadioButton(app.Translate(scripts[id], kTitleBuffer), this);
        radio->setObjectName(QStringLiteral("Script%1").arg(id));
        m_scriptGroup->addButton(radio, id);
        choices->addWidget(radio);
    }
    // An out-of-range script type falls back to JavaScript. For example, a scriptType of 5 checks
    // button 0, so one script button is checked from the start.
    m_scriptGroup->button(scriptType >= 0 && scriptType <= 2 ? scriptType : 0)->setChecked(true);
    m_useDatabase = new QCheckBox(app.Translate("Use database"), this);
    m_useDatabase->setObjectName(QStringLiteral("UseDatabase"));
    m_useDatabase->setChecked(useDatabase);
    choices->addSpacing(12);
    choices->addWidget(m_useDatabase);
    choices->addSpacing(12);
    auto *templateLabel = new QLabel(label("Template"), this);
    m_templates = new QComboBox(this);
    m_templates->setObjectName(QStringLiteral("Template"));
    m_templates->setMinimumWidth(160);
    templateLabel->setBuddy(m_templates);
    choices->addWidget(templateLabel);
    choices->addWidget(m_templates);
    choices->addStretch();

    // The key cannot hold the "=" of the attribute; the attribute is no word to translate.
    auto *submitBox = new QGroupBox(
        app.Translate("Form", kTitleBuffer) + QStringLiteral(" \"action=\":"), this);
    m_submitGroup = new QButtonGroup(this);
    auto *submitLayout = new QHBoxLayout(submitBox);
    const char *modes[]
        = { "Submit to a search page to do search", "Submit to itself to do search" };
    for (int id = 0; id < 2; ++id) {
        m_submitRadios[id] = new QRadioButton(app.Translate(modes[id]), submitBox);
        m_submitRadios[id]->setObjectName(QStringLiteral("SubmitMode%1").arg(id));
        m_submitGroup->addButton(m_submitRadios[id], id);
        submitLayout->addWidget(m_submitRadios[id]);
    }
    submitLayout->addStretch();
    // With no project open, no submit button is checked. checkedId then gives -1, which
    // generateFormCode treats like id 0, so the form submits to a search page.
    if (projectOpen)
        m_submitRadios[0]->setChecked(true);

    // The form code.
    m_formTabs = new QTabWidget(this);
    m_formTabs->setObjectName(QStringLiteral("FormTabs"));
    m_formEdit = codeBox(this, "FormCode");
    // The form code is only shown here; Copy and Insert use m_formCode, not the text of this box.
    m_formEdit->setReadOnly(true);
    m_formPreview = new PagePreview(this);
    m_formPreview->setObjectName(QStringLiteral("FormPreview"));
    m_formTabs->addTab(m_formEdit, app.Translate("HTML", kTitleBuffer));
    m_formTabs->addTab(m_formPreview, app.Translate("Preview", kTitleBuffer));
    m_formState = new QLabel(this);
    m_formState->setObjectName(QStringLiteral("FormState"));
    m_formState->setWordWrap(true);
    // Shown only when the template's search page yields no form code.
    m_formState->hide();
    m_copy = new QPushButton(app.Translate("&Copy", kTitleBuffer), this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    auto *formHeader = new QHBoxLayout;
    formHeader->addWidget(new QLabel(label("Search form code"), this));
    formHeader->addStretch();
    formHeader->addWidget(m_copy);

    auto *hint = new QLabel(
        app.Translate("Click in the \"Web page code\" edit box between <BODY> and </BODY> "
                      "tags, then press \"Insert\" button to insert search form code")
            + QLatin1Char('.'),
        this);
    hint->setObjectName(QStringLiteral("Hint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);

    // The web page.
    m_pages = new QComboBox(this);
    m_pages->setObjectName(QStringLiteral("OpenedPages"));
    m_pages->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pages->setMinimumContentsLength(30);
    auto *pageHeader = new QHBoxLayout;
    pageHeader->addWidget(new QLabel(label("Web page code"), this));
    pageHeader->addWidget(m_pages, 1);
    m_pageTabs = new QTabWidget(this);
    m_pageTabs->setObjectName(QStringLiteral("PageTabs"));
    m_pageEdit = codeBox(this, "PageCode");
    // Read-only until a page has been loaded.
    m_pageEdit->setReadOnly(true);
    m_pageEdit->setPlaceholderText(
        app.Translate("Press \"Open\" to choose the web pages to put the search box into")
        + QLatin1Char('.'));
    m_pagePreview = new PagePreview(this);
    m_pagePreview->setObjectName(QStringLiteral("PagePreview"));
    m_pageTabs->addTab(m_pageEdit, app.Translate("HTML", kTitleBuffer));
    m_pageTabs->addTab(m_pagePreview, app.Translate("Preview", kTitleBuffer));

    auto *open
        = new QPushButton(app.Translate("&Open", kTitleBuffer) + QStringLiteral("..."), this);
    open->setObjectName(QStringLiteral("Open"));
    m_insert = new QPushButton(app.Translate("&Insert", kTitleBuffer), this);
    m_insert->setObjectName(QStringLiteral("Insert"));
    m_save = new QPushButton(app.Translate("&Save", kTitleBuffer), this);
    m_save->setObjectName(QStringLiteral("Save"));
    auto *help = new QPushButton(app.Translate("&Help", kTitleBuffer), this);
    help->setObjectName(QStringLiteral("Help"));
    auto *exit = new QPushButton(app.Translate("E&xit", kTitleBuffer), this);
    exit->setObjectName(QStringLiteral("Exit"));
    for (QPushButton *button : { m_copy, open, m_insert, m_save, help, exit })
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { open, m_insert, m_save })
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(submitBox);
    layout->addLayout(formHeader);
    layout->addWidget(m_formTabs, 2);
    layout->addWidget(m_formState);
    layout->addWidget(hint);
    layout->addLayout(pageHeader);
    // The page code gets the larger share of the height, 3 to 2.
    layout->addWidget(m_pageTabs, 3);
    layout->addLayout(buttons);
    resize(860, 680);

    // The database box depends on the script, and the template list differs per script, so both
    // are refreshed.
    connect(m_scriptGroup, &QButtonGroup::idClicked, this, [this] {
        updateButtons();
        fillTemplates();
    });
    connect(m_useDatabase, &QCheckBox::toggled, this, &CInsertSearchBoxDlg::generateFormCode);
    connect(m_templates, &QComboBox::activated, this, [this] {
        // Remembers the user's pick so that fillTemplates can keep it when the script changes and
        // a set of that name exists.
        m_templateName = m_templates->currentText();
        generateFormCode();
    });
    connect(m_submitGroup, &QButtonGroup::idClicked, this, &CInsertSearchBoxDlg::generateFormCode);
    connect(m_formTabs, &QTabWidget::currentChanged, this, &CInsertSearchBoxDlg::refreshPreviews);
    connect(m_pageTabs, &QTabWidget::currentChanged, this, &CInsertSearchBoxDlg::refreshPreviews);
    connect(m_copy, &QPushButton::clicked, this, &CInsertSearchBoxDlg::copyFormCode);
    connect(m_insert, &QPushButton::clicked, this, &CInsertSearchBoxDlg::insertFormCode);
    connect(m_save, &QPushButton::clicked, this, &CInsertSearchBoxDlg::savePage);
    // Exit goes through reject and so through done, which asks about unsaved page edits.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Edits typed into the page mark it modified; loadPage blocks this signal while it fills the
    // box.
    connect(m_pageEdit, &QPlainTextEdit::textChanged, this, [this] { setModified(true); });
    connect(m_pages, &QComboBox::activated, this, &CInsertSearchBoxDlg::selectPage);
    connect(open, &QPushButton::clicked, this, [this] {
        FileDialogRequest request;
        request.title = plainCaption(m_app.Translate("&Open", kTitleBuffer));
        request.filter = QLatin1String(kWebPagesFilter);
        // A cancelled dialog or an empty selection leaves the current pages alone.
        if (const std::optional<QStringList> pages = m_app.dialogs().openFiles(request);
            pages && !pages->isEmpty())
            openPages(*pages);
    });
    connect(help, &QPushButton::clicked, this, [this] {
        // The help page is looked up in the folder of the configured help file.
        m_app.dialogs().openExternal(
            QFileInfo(m_app.folders().helpFile).path() + QStringLiteral("/page-tools.html"));
    });

    // Builds the first template list and form code for the initial script.
    updateButtons();
    fillTemplates();
}

int CInsertSearchBoxDlg::scriptType() const
{
    // Id of the checked script: 0 JavaScript, 1 ASP, 2 PHP, as the buttons were added in the
    // constructor.
    return m_scriptGroup->checkedId();
}

void CInsertSearchBoxDlg::fillTemplates()
{
    // Template sets are listed from both the shared and the user template folders for the current
    // script.
    const QStringList names = build::TemplateSetNames(
        m_app.folders().templateFolder, m_app.folders().userTemplateFolder, scriptType());
    {
        const QSignalBlocker block(m_templates);
        m_templates->clear();
        m_templates->addItems(names);
        // Keeps the remembered set, or else "Simple". If neither is listed, the index is -1, the
        // combo shows nothing and generateFormCode produces no code.
        int index = names.indexOf(m_templateName);
        if (index < 0)
            index = names.indexOf(QStringLiteral("Simple"));
        m_templates->setCurrentIndex(index);
    }
    generateFormCode();
}

void CInsertSearchBoxDlg::generateFormCode()
{
    // Cleared first so that every failure path below leaves no stale code for Copy and Insert.
    m_formCode.clear();
    m_formState->hide();
    const QString setName = m_templates->currentText();
    // When no template is selected, no form code is produced.
    if (!setName.isEmpty()) {
        const QString path = build::TemplateSearchPage(m_app.folders().templateFolder,
            m_app.folders().userTemplateFolder, scriptType(), setName);
        build::WebPageText page;
        QString why;
        if (!build::LoadWebPage(path, &page, &why)) {
            m_app.dialogs().message(
                QStringLiteral("Open file \"%1\" failure! Please retry later.").arg(path));
        } else {
            const auto mode = m_submitGroup->checkedId() == 1 ? build::SubmitMode::Itself
                                                              : build::SubmitMode::SearchPage;
            // Only the PHP engine reads a database here; ASP is built without one.
            const bool database = scriptType() == 2 && m_useDatabase->isChecked();
            m_formCode = build::SearchFormCode(page.text, scriptType(), database, mode);
            if (m_formCode.isEmpty()) {
                m_formState->setText(
                    m_app.Translate("The search page of this template holds no search form "
                                    "(a form named formSear that closes), so there is no code "
                                    "to insert."));
                m_formState->show();
            }
        }
    }
    // The box, the buttons and the previews are updated on every path, including failures.
    m_formEdit->setPlainText(m_formCode);
    updateButtons();
    refreshPreviews();
}

void CInsertSearchBoxDlg::refreshPreviews()
{
    // Only a preview that is on show is rendered; switching to a tab triggers this again through
    // currentChanged.
    if (m_formTabs->currentIndex() == PreviewTab)
        m_formPreview->showPage(build::FormPreviewHtml(m_formCode, scriptType()));
    if (m_pageTabs->currentIndex() == PreviewTab)
        m_pagePreview->showPage(rawText(m_pageEdit));
}

void CInsertSearchBoxDlg::copyFormCode()
{
    QGuiApplication::clipboard()->setText(m_formCode);
}

void CInsertSearchBoxDlg::insertFormCode()
{
    // Needs form code and a loaded page and otherwise does nothing, matching the disabled Insert
    // button.
    if (m_formCode.isEmpty() || m_pageIndex < 0)
        return;
    // Switches to the HTML tab so the insertion is visible; the code goes in at the cursor and
    // replaces any selection.
    m_pageTabs->setCurrentIndex(HtmlTab);
    m_pageEdit->textCursor().insertText(m_formCode);
    m_pageEdit->setFocus();
    setModified(true);
}

bool CInsertSearchBoxDlg::savePage()
{
    if (m_pageIndex < 0)
        return false;
    // The full path is in the item data; the shown text is only the name and folder.
    const QString path = m_pages->itemData(m_pageIndex).toString();
    QString why;
    QString notice;
    // The page record from loading goes along with the edited text.
    if (!build::SaveWebPage(path, m_page, rawText(m_pageEdit), m_app.translator(), &why, &notice)) {
        // A failed save shows the reason and returns false, which keeps the current page when
        // savePage is called from settlePage.
        m_app.dialogs().message(why);
        return false;
    }
    // Someone else put a link where the page or its copy went.
    if (!notice.isEmpty())
        m_app.dialogs().message(notice, MessageIcon::Warning);
    setModified(false);
    return true;
}

bool CInsertSearchBoxDlg::settlePage()
{
    // With nothing unsaved, it is fine to move on.
    if (!m_modified)
        return true;
    const QString question = QStringLiteral("%1 %2?").arg(m_app.Translate("Web page code"),
        m_app.Translate("has been changed. Do you want to save it"));
    switch (m_app.dialogs().question(question, Buttons::YesNoCancel)) {
    case Answer::Yes:
        // A failed save counts as a cancel, so the edits are not dropped.
        return savePage();
    case Answer::No:
        return true;
    case Answer::Cancel:
        return false;
    }
    // Any other answer is treated as a cancel.
    return false;
}

void CInsertSearchBoxDlg::openPages(const QStringList &pages)
{
    // Unsaved edits are settled before the list is replaced; a cancel keeps everything as it is.
    if (!settlePage())
        return;
    const QSignalBlocker block(m_pages);
    m_pages->clear();
    for (const QString &page : pages)
        m_pages->addItem(QFileInfo(page).fileName() + QStringLiteral("  (") + QFileInfo(page).path()
                + QLatin1Char(')'),
            page);
    // The old page is dropped before loading. If the first page then fails to load, the dialog has
    // no page, an empty read-only editor and a disabled Insert button.
    m_pageIndex = -1;
    m_pageEdit->clear();
    m_pageEdit->setReadOnly(true);
    setModified(false);
    if (loadPage(0))
        m_pages->setCurrentIndex(0);
}

void CInsertSearchBoxDlg::selectPage(int index)
{
    // Choosing the page already shown does nothing.
    if (index == m_pageIndex)
        return;
    if (!settlePage() || !loadPage(index)) {
        const QSignalBlocker block(m_pages);
        // A cancel or a failed load puts the combo back on the page still shown, or on no item
        // when none is loaded.
        m_pages->setCurrentIndex(m_pageIndex);
    }
}

bool CInsertSearchBoxDlg::loadPage(int index)
{
    const QString path = m_pages->itemData(index).toString();
    build::WebPageText page;
    QString why;
    // Loads into a local first, so a failure leaves the current page and its edits untouched.
    if (!build::LoadWebPage(path, &page, &why)) {
        m_app.dialogs().message(why);
        return false;
    }
    m_page = page;
    m_pageIndex = index;
    {
        // Blocked so that filling the box does not mark it modified; the box becomes editable once
        // a page is in it.
        const QSignalBlocker block(m_pageEdit);
        m_pageEdit->setPlainText(page.text);
        m_pageEdit->setReadOnly(false);
    }
    // The tooltip gives the full path and the charset read from the page.
    m_pageEdit->setToolTip(QStringLiteral("%1\n%2").arg(path, QString::fromLatin1(page.charset)));
    setModified(false);
    refreshPreviews();
    return true;
}

void CInsertSearchBoxDlg::setModified(bool modified)
{
    // The page can only be marked modified while one is loaded.
    m_modified = modified && m_pageIndex >= 0;
    updateButtons();
}

void CInsertSearchBoxDlg::updateButtons()
{
    // Only PHP (id 2) offers a database.
    m_useDatabase->setEnabled(scriptType() == 2);
    m_copy->setEnabled(!m_formCode.isEmpty());
    m_insert->setEnabled(!m_formCode.isEmpty() && m_pageIndex >= 0);
    m_save->setEnabled(m_modified);
}

void CInsertSearchBoxDlg::done(int result)
{
    // accept and reject both end here, so each way of closing asks first, and a cancel keeps the
    // dialog open.
    if (!settlePage())
        return;
    QDialog::done(result);
}

} // namespace vexora
