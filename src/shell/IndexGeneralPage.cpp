/*
 * Edits the character set of the indexed site and the list of entries that are never indexed. The
 * combo box lists every CharsetTable row in order, so its index is a row number. The list lives in
 * m_entries as project bytes, and showEntries rebuilds the widget after every change, so widget
 * rows and m_entries indices always match. Files, folders, web addresses and wildcard items all
 * pass through addEntries. Delete and edit act on the rows that selectedRowsOrWarn returns, and
 * import and export pass m_entries to the list file helpers. load remembers the loaded character
 * set row for takeChoice in apply.
 */
#include "shell/IndexGeneralPage.h"

#include "app/Dialogs.h"
#include "app/ListFileCommands.h"
#include "app/ListFiles.h"
#include "app/VexoraApp.h"
#include "platform/CharsetTable.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vexora {

IndexGeneralPage::IndexGeneralPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_charsetLabel(new QLabel(this))
    , m_charset(new QComboBox(this))
    , m_default(new QPushButton(this))
    , m_listLabel(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_add(new QPushButton(this))
    , m_delete(new QPushButton(this))
    , m_deleteAll(new QPushButton(this))
    , m_edit(new QPushButton(this))
    , m_import(new QPushButton(this))
    , m_export(new QPushButton(this))
{
    setObjectName(QStringLiteral("IndexGeneralPage"));
    m_charset->setObjectName(QStringLiteral("SelCodePage"));
    // The item index equals the table row, which showChoice, takeChoice and defaultSelCodePage all
    // rely on.
    for (const MYCHARSET &row : CharsetTable)
        m_charset->addItem(QString::fromLatin1(row.description));
    m_charsetLabel->setBuddy(m_charset);
    m_default->setObjectName(QStringLiteral("DefaultButton"));

    m_list->setObjectName(QStringLiteral("NoIncFileList"));
    // Extended selection lets the user select several entries to delete in one go.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listLabel->setBuddy(m_list);

    // The menu is a child of the Add button, so it is destroyed with the button. Its action texts
    // are set in retranslate.
    auto *addMenu = new QMenu(m_add);
    m_addFiles = addMenu->addAction(QString());
    m_addFolder = addMenu->addAction(QString());
    m_addWebAddress = addMenu->addAction(QString());
    m_addWildcard = addMenu->addAction(QString());
    m_addFiles->setObjectName(QStringLiteral("AddFiles"));
    m_addFolder->setObjectName(QStringLiteral("AddFolder"));
    m_addWebAddress->setObjectName(QStringLiteral("AddWebAddress"));
    m_addWildcard->setObjectName(QStringLiteral("AddWildcardItem"));
    m_add->setMenu(addMenu);
    m_add->setObjectName(QStringLiteral("AddButton"));
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    m_deleteAll->setObjectName(QStringLiteral("DeleteAllButton"));
    m_edit->setObjectName(QStringLiteral("EditButton"));
    m_import->setObjectName(QStringLiteral("ImportButton"));
    m_export->setObjectName(QStringLiteral("ExportButton"));

    auto *charsetRow = new QHBoxLayout;
    charsetRow->addWidget(m_charset, 1);
    charsetRow->addWidget(m_default);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : { m_add, m_delete, m_deleteAll, m_edit, m_import, m_export })
        buttons->addWidget(button);
    buttons->addStretch();
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_charsetLabel);
    layout->addLayout(charsetRow);
    layout->addSpacing(8);
    layout->addWidget(m_listLabel);
    layout->addLayout(listRow, 1);

    connect(m_charset, &QComboBox::currentIndexChanged, this, &IndexGeneralPage::markModified);
    connect(m_default, &QPushButton::clicked, this, &IndexGeneralPage::showDefaultCharset);
    connect(m_addFiles, &QAction::triggered, this, &IndexGeneralPage::addFiles);
    connect(m_addFolder, &QAction::triggered, this, &IndexGeneralPage::addFolder);
    connect(m_addWebAddress, &QAction::triggered, this, &IndexGeneralPage::addWebAddress);
    connect(m_addWildcard, &QAction::triggered, this, &IndexGeneralPage::addWildcardItem);
    connect(m_delete, &QPushButton::clicked, this, &IndexGeneralPage::deleteEntries);
    connect(m_deleteAll, &QPushButton::clicked, this, &IndexGeneralPage::deleteAll);
    connect(m_edit, &QPushButton::clicked, this, &IndexGeneralPage::editEntry);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &IndexGeneralPage::editEntry);
    connect(m_import, &QPushButton::clicked, this, &IndexGeneralPage::importList);
    connect(m_export, &QPushButton::clicked, this, &IndexGeneralPage::exportList);
    retranslate();
}

void IndexGeneralPage::load(const ProjectOptions &options)
{
    m_loadedSelCodePage = options.SelCodePage;
    showChoice(m_charset, options.SelCodePage);
    m_entries = options.NoIncFileList;
    showEntries();
}

void IndexGeneralPage::apply(ProjectOptions &options)
{
    // The chosen row passes through WorkingCharsetRow before it is stored, so the stored row can
    // differ from the one shown.
    options.SelCodePage = WorkingCharsetRow(takeChoice(m_charset, m_loadedSelCodePage));
    options.NoIncFileList = m_entries;
    // Show what was taken over: UTF-16 and UTF-7 work as UTF-8.
    const QSignalBlocker block(m_charset);
    // The signal blocker keeps this redisplay from marking the page modified again just after
    // apply.
    showChoice(m_charset, options.SelCodePage);
}

void IndexGeneralPage::retranslate()
{
    m_charsetLabel->setText(message("Select character set of your website:"));
    m_default->setText(text("&Default"));
    m_listLabel->setText(text("Do not index these files or pages:"));
    m_add->setText(text("&Add"));
    m_addFiles->setText(text("&Add Files"));
    m_addFolder->setText(text("Add &Folder"));
    m_addWebAddress->setText(text("Add &Web Address..."));
    m_addWildcard->setText(text("Add Wildcard &Item..."));
    m_delete->setText(text("&Delete"));
    m_deleteAll->setText(text("D&elete All"));
    m_edit->setText(text("&Edit"));
    m_import->setText(text("&Import"));
    m_export->setText(text("E&xport"));
}

void IndexGeneralPage::showDefaultCharset()
{
    // Only the character set: the list has no default to go back to.
    m_charset->setCurrentIndex(m_app.optionsContext().defaultSelCodePage);
    // setCurrentIndex emits nothing when the index is already selected, so the page is marked
    // explicitly.
    markModified();
}

void IndexGeneralPage::addFiles()
{
    FileDialogRequest request;
    request.title = plainCaption(text("&Add Files"));
    request.filter = QStringLiteral("All Files (*)");
    // Both add dialogs start in the project's AddFolderInitPath.
    request.initialPath = fromProject(m_app.options().AddFolderInitPath);
    // A cancelled dialog returns no value, and nothing is added.
    if (const std::optional<QStringList> files = m_app.dialogs().openFiles(request))
        addEntries(*files);
}

void IndexGeneralPage::addFolder()
{
    const QString start = fromProject(m_app.options().AddFolderInitPath);
    if (const std::optional<QString> folder = m_app.dialogs().chooseFolder(QString(), start))
        addEntries({ *folder });
}

void IndexGeneralPage::addWebAddress()
{
    TextInputRequest request;
    request.title = text("Input Web Address");
    request.label = text("Web Address") + QLatin1Char(':');
    request.prompt = QStringLiteral("(%1, %2 '/'.)")
                         .arg(message("Input a web address that you do not want to index"),
                             message("website directory must end with"));
    request.initial = QStringLiteral("http://");
    const std::optional<QString> address = m_app.dialogs().inputText(request);
    // The untouched preset is no address.
    if (address && address->trimmed() != QLatin1String("http://"))
        addEntries({ *address });
}

void IndexGeneralPage::addWildcardItem()
{
    TextInputRequest request;
    request.title = plainCaption(text("Add Wildcard &Item..."));
    request.label = text("File name") + QLatin1Char(':');
    request.prompt = QStringLiteral("(%1)").arg(
        message("Use '*' wildcard to match zero, one, or more than one characters and '?' to "
                "match a single character."));
    if (const std::optional<QString> item = m_app.dialogs().inputText(request))
        addEntries({ *item });
}

void IndexGeneralPage::editEntry()
{
    const QList<int> rows = selectedRowsOrWarn(m_list);
    if (rows.isEmpty())
        return;
    const int row = rows.back(); // the first selected one
    TextInputRequest request;
    request.title = plainCaption(text("&Edit"));
    request.label = text("Do not index these files or pages:");
    request.initial = fromProject(m_entries[row]);
    const std::optional<QString> edited = m_app.dialogs().inputText(request);
    // Cancelling, clearing the text, or leaving it unchanged after trimming leaves the entry and
    // the modified flag alone. For example, an entry "a.htm" edited to " a.htm " trims back to
    // "a.htm" and changes nothing.
    if (!edited || edited->trimmed().isEmpty() || edited->trimmed() == request.initial)
        return;
    m_entries[row] = toProject(edited->trimmed());
    showEntries();
    // showEntries clears the list widget, so the edited row is selected again here.
    m_list->setCurrentRow(row);
    markModified();
}

void IndexGeneralPage::deleteEntries()
{
    const QList<int> rows = selectedRowsOrWarn(m_list);
    if (rows.isEmpty())
        return;
    // Each removeAt shifts the entries after it down by one. The rows must therefore come highest
    // first, so the indices still to be removed point at the selected entries.
    for (const int row : rows)
        m_entries.removeAt(row);
    showEntries();
    markModified();
}

void IndexGeneralPage::deleteAll()
{
    // An empty list is left alone, so the page is not marked modified for nothing.
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    showEntries();
    markModified();
}

void IndexGeneralPage::importList()
{
    // The count taken before the import detects whether any entry was actually added. If the
    // import fails or adds nothing, the list and the modified flag stay untouched.
    const qsizetype before = m_entries.size();
    // The callback hands m_entries itself to importNoIndexList, so imported entries go straight
    // into the stored list.
    if (!importListFile(m_app, QLatin1String(kNoIndexListFileName), [this](const QString &path, QString *error) {
            return importNoIndexList(path, m_entries, error);
        }))
        return;
    if (m_entries.size() == before)
        return;
    showEntries();
    markModified();
}

void IndexGeneralPage::exportList()
{
    // Exporting only writes m_entries to a file and does not change the page, so it is not marked
    // modified.
    exportListFile(m_app, QLatin1String(kNoIndexListFileName), [this](const QString &path, QString *error) {
        return exportNoIndexList(path, m_entries, error);
    });
}

void IndexGeneralPage::addEntries(const QStringList &texts)
{
    bool added = false;
    for (const QString &entry : texts) {
        // Entries are trimmed, and blank ones are skipped. For example, { " a.htm ", "  " } adds
        // only "a.htm". If every text is blank, nothing is redrawn or marked.
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        m_entries.append(toProject(trimmed));
        added = true;
    }
    if (!added)
        return;
    showEntries();
    // The last row is the newest entry added, so selecting it shows the user what was added.
    m_list->setCurrentRow(m_list->count() - 1);
    markModified();
}

void IndexGeneralPage::showEntries()
{
    // The whole widget is rebuilt from m_entries, which keeps the widget rows equal to the list
    // indices.
    m_list->clear();
    for (const QByteArray &entry : m_entries)
        m_list->addItem(fromProject(entry));
}

} // namespace vexora
