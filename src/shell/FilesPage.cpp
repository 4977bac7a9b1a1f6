/*
 * Implements the project options page that chooses what to index. It is either one website or
 * folder, typed into an editable combo box backed by a history file, or lists of websites or
 * folders, each with a corresponding address. load() copies ProjectOptions into the widgets and
 * into the m_websites and m_folders vectors, showLists() redraws the tables from those vectors,
 * and apply() writes everything back. Web addresses entering through the field, the replace URL,
 * table edits and imports pass through refusingCredentials. m_showingLists keeps the page's own
 * filling of the tables from being taken for user edits.
 */
#include "shell/FilesPage.h"

#include "app/AddressHistory.h"
#include "app/Dialogs.h"
#include "app/IndexingController.h"
#include "app/ListFileCommands.h"
#include "app/ListFiles.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"
#include "shell/InputWebsiteDialog.h"
#include "util/UrlCredentials.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vexora {

namespace {

// Left indent, in pixels, of the controls under the two main radio buttons.
constexpr int kIndent = 20;

// Stored values of the radio buttons.
constexpr int kOneSite = 0;
constexpr int kMultipleSites = 1;
constexpr int kWebsitesMode = 0;
constexpr int kFoldersMode = 1;

// The id serves both as the button group's id and as a suffix of the object name, as in
// "IndexSiteNumMode0".
QRadioButton *addRadio(QWidget *parent, QButtonGroup *group, const char *key, int id)
{
    auto *radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(key) + QString::number(id));
    group->addButton(radio, id);
    return radio;
}

// A web address with a user name or password is refused: the user is told
// where they belong, and the address is kept without them.
QByteArray refusingCredentials(VexoraApp &app, const QByteArray &address, bool *told = nullptr)
{
    // Local paths and addresses without credentials pass through unchanged.
    if (isLocalPath(address) || !HasUrlCredentials(address))
        return address;
    // With a told flag the warning shows once over many calls, as importList uses it; without one,
    // every refused address warns.
    if (!told || !*told)
        app.dialogs().message(CredentialsRefused(app.translator(), address), MessageIcon::Warning);
    if (told)
        *told = true;
    return WithoutUrlCredentials(address);
}

QTableWidget *newList(QWidget *parent, const char *name)
{
    // Two columns, the entry and its corresponding address. Rows are selected whole, and several
    // at once.
    auto *table = new QTableWidget(0, 2, parent);
    table->setObjectName(QLatin1String(name));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::SelectedClicked);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

// The first column names the entry and is fixed; its corresponding address is
// edited in place.
void addRow(QTableWidget *table, const QString &entry, const QString &corresponding)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *name = new QTableWidgetItem(entry);
    // Clearing the editable flag confines edits to the second column, the only one cellEdited
    // handles.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, 0, name);
    table->setItem(row, 1, new QTableWidgetItem(corresponding));
}

} // namespace

FilesPage::FilesPage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
    , m_siteNumMode(new QButtonGroup(this))
    , m_field(new QComboBox(this))
    , m_folder(new QPushButton(this))
    , m_website(new QPushButton(this))
    , m_linksType(new QButtonGroup(this))
    , m_replacePath(new QCheckBox(this))
    , m_replaceUrl(new QLineEdit(this))
    , m_followLinksOutside(new QCheckBox(this))
    , m_sitesMode(new QButtonGroup(this))
    , m_lists(new QStackedWidget(this))
    , m_websiteList(newList(this, "IndexWebsites"))
    , m_folderList(newList(this, "IndexFolders"))
    , m_add(new QPushButton(this))
    , m_delete(new QPushButton(this))
    , m_import(new QPushButton(this))
    , m_export(new QPushButton(this))
{
    setObjectName(QStringLiteral("FilesPage"));
    m_oneSite = addRadio(this, m_siteNumMode, "IndexSiteNumMode", kOneSite);
    m_multipleSites = addRadio(this, m_siteNumMode, "IndexSiteNumMode", kMultipleSites);
    m_relativeLinks = addRadio(this, m_linksType, "UseLinksType", 0);
    m_absoluteLinks = addRadio(this, m_linksType, "UseLinksType", 1);
    m_websitesMode = addRadio(this, m_sitesMode, "MultipleSitesMode", kWebsitesMode);
    m_foldersMode = addRadio(this, m_sitesMode, "MultipleSitesMode", kFoldersMode);

    m_field->setObjectName(QStringLiteral("OneFolderUrl"));
    m_field->setEditable(true);
    // The history keeps its own order; the combo box must not add to it.
    m_field->setInsertPolicy(QComboBox::NoInsert);
    // Paths and addresses are case-sensitive: entries are offered and matched exactly.
    m_field->completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_folder->setObjectName(QStringLiteral("FolderButton"));
    m_website->setObjectName(QStringLiteral("WebsiteButton"));
    m_replacePath->setObjectName(QStringLiteral("CheckReplacePath"));
    m_replaceUrl->setObjectName(QStringLiteral("ReplaceURL"));
    m_followLinksOutside->setObjectName(QStringLiteral("FollowLinksOutsideFolder"));
    m_lists->setObjectName(QStringLiteral("SiteLists"));
    m_lists->addWidget(m_websiteList);
    m_lists->addWidget(m_folderList);
    m_add->setObjectName(QStringLiteral("AddButton"));
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    m_import->setObjectName(QStringLiteral("ImportButton"));
    m_export->setObjectName(QStringLiteral("ExportButton"));

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(kIndent, 0, 0, 0);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_folder);
    fieldRow->addWidget(m_website);
    // One above the other: side by side they are wider than the page in
    // some languages.
    auto *linksRow = new QVBoxLayout;
    linksRow->addWidget(m_relativeLinks);
    linksRow->addWidget(m_absoluteLinks);
    auto *replaceRow = new QHBoxLayout;
    replaceRow->addWidget(m_replacePath);
    replaceRow->addWidget(m_replaceUrl, 1);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(kIndent, 0, 0, 0);
    modeRow->addWidget(m_websitesMode);
    modeRow->addWidget(m_foldersMode);
    modeRow->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : { m_add, m_delete, m_import, m_export })
        buttons->addWidget(button);
    buttons->addStretch();
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(kIndent, 0, 0, 0);
    listRow->addWidget(m_lists, 1);
    listRow->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_oneSite);
    layout->addLayout(fieldRow);
    layout->addLayout(linksRow);
    layout->addLayout(replaceRow);
    layout->addWidget(m_followLinksOutside);
    layout->addSpacing(8);
    layout->addWidget(m_multipleSites);
    layout->addLayout(modeRow);
    layout->addLayout(listRow, 1);

    // idToggled fires for the button turned off as well as the one turned on. Only the second
    // updates the page, so each change is handled once.
    const auto toggled = [this](int, bool checked) {
        if (!checked)
            return;
        enableControls();
        markModified();
    };
    connect(m_siteNumMode, &QButtonGroup::idToggled, this, toggled);
    connect(m_linksType, &QButtonGroup::idToggled, this, toggled);
    connect(m_sitesMode, &QButtonGroup::idToggled, this, toggled);
    // textEdited fires only for typing, not for setEditText, so m_fieldEdited marks text the user
    // typed that has not been taken yet.
    connect(m_field->lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_fieldEdited = true;
        markModified();
    });
    // Leaving the field or pressing Enter takes typed text into the history; leaving an untouched
    // field takes nothing.
    connect(m_field->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_fieldEdited)
            acceptEntry();
    });
    // Picking a history entry from the drop-down takes it at once.
    connect(m_field, &QComboBox::activated, this, [this] {
        acceptEntry();
        markModified();
    });
    connect(m_folder, &QPushButton::clicked, this, &FilesPage::chooseFolder);
    connect(m_website, &QPushButton::clicked, this, &FilesPage::askWebsite);
    connect(m_replacePath, &QCheckBox::toggled, this, [this] {
        enableControls();
        markModified();
    });
    connect(m_replaceUrl, &QLineEdit::textEdited, this, &FilesPage::markModified);
    connect(m_followLinksOutside, &QCheckBox::toggled, this, &FilesPage::markModified);
    // Each table's edits arrive together with the table, so cellEdited knows which vector to
    // change.
    for (QTableWidget *table : { m_websiteList, m_folderList })
        connect(table, &QTableWidget::cellChanged, this,
            [this, table](int row, int column) { cellEdited(table, row, column); });
    connect(m_add, &QPushButton::clicked, this, &FilesPage::addEntry);
    connect(m_delete, &QPushButton::clicked, this, &FilesPage::deleteEntries);
    connect(m_import, &QPushButton::clicked, this, &FilesPage::importList);
    connect(m_export, &QPushButton::clicked, this, &FilesPage::exportList);
    // When the project manager clears the address history, the drop-down empties too.
    connect(
        &m_app.projects(), &ProjectManager::addressHistoryCleared, this, &FilesPage::clearHistory);

    // Read before showHistory, so the drop-down starts with the saved entries. enableControls then
    // matches the controls to the radio buttons.
    m_history = readFolderHistory(historyFile());
    showHistory();
    enableControls();
    retranslate();
}

QString FilesPage::historyFile() const
{
    return fs::withTrailingSeparator(m_app.settings().LogsDir)
        + QLatin1String(kFolderHistoryFileName);
}

void FilesPage::load(const ProjectOptions &options)
{
    // The stored choices are kept for takeChoice in apply(), and for folderMode and enableControls
    // while no button of a group is checked.
    m_loadedSiteNumMode = options.IndexSiteNumMode;
    showChoice(m_siteNumMode, options.IndexSiteNumMode);
    m_field->setEditText(fromProject(options.OneFolderUrl));
    // Cleared after the text is set, so unfinished typing from the previous project is not taken
    // into the history at the next focus change.
    m_fieldEdited = false;
    m_loadedLinksType = options.UseLinksType;
    showChoice(m_linksType, options.UseLinksType);
    m_replacePath->setChecked(options.CheckReplacePath != 0);
    m_replaceUrl->setText(fromProject(options.ReplaceURL));
    // Only the value 1 ticks this box, while any non-zero CheckReplacePath ticks its box.
    m_followLinksOutside->setChecked(options.FollowLinksOutsideFolder == 1);
    m_loadedSitesMode = options.MultipleSitesMode;
    showChoice(m_sitesMode, options.MultipleSitesMode);
    // The vectors, not the tables, hold the lists; showLists draws them.
    m_websites = options.IndexWebsites;
    m_folders = options.IndexFolders;
    showLists();
    enableControls();
}

void FilesPage::apply(ProjectOptions &options)
{
    // Text typed but not yet taken (the field still has the focus) is taken now.
    if (m_fieldEdited)
        acceptEntry();
    options.IndexSiteNumMode = takeChoice(m_siteNumMode, m_loadedSiteNumMode);
    options.OneFolderUrl = toProject(m_field->currentText().trimmed());
    options.UseLinksType = takeChoice(m_linksType, m_loadedLinksType);
    options.CheckReplacePath = m_replacePath->isChecked() ? 1 : 0;
    // Credentials are stripped before storing, and the field shows what was stored, so the user
    // sees the address without them.
    options.ReplaceURL = refusingCredentials(m_app, toProject(m_replaceUrl->text().trimmed()));
    m_replaceUrl->setText(fromProject(options.ReplaceURL));
    options.FollowLinksOutsideFolder = m_followLinksOutside->isChecked() ? 1 : 0;
    options.MultipleSitesMode = takeChoice(m_sitesMode, m_loadedSitesMode);
    options.IndexWebsites = m_websites;
    options.IndexFolders = m_folders;
    // The warning does not stop the options from being written as they stand.
    if (options.CheckReplacePath && options.ReplaceURL.isEmpty())
        m_app.dialogs().message(
            m_app.translator().TranslateKey(
                "You have checked replace root path of search result links,but not input "
                "anything for URL or Path!Please input one.",
                "You have checked replace root path of search result links,but not input "
                "anything for URL or Path!\nPlease input one."),
            MessageIcon::Warning);
}

void FilesPage::retranslate()
{
    m_oneSite->setText(text("Index one website or folder to build a search engine."));
    m_multipleSites->setText(text("Index multiple websites or folders to build a search engine."));
    m_folder->setText(text("&Folder"));
    m_website->setText(text("&Website"));
    m_relativeLinks->setText(text("Output relative search result links"));
    m_absoluteLinks->setText(text("Output absolute search result links"));
    m_replacePath->setText(text("Replace root path of search result links with:"));
    m_followLinksOutside->setText(
        text("Follow symbolic links that lead outside the indexed folders"));
    m_websitesMode->setText(text("Multiple websites"));
    m_foldersMode->setText(text("Multiple folders"));
    m_websiteList->setHorizontalHeaderLabels({ text("Website"), text("Corresponding Website") });
    m_folderList->setHorizontalHeaderLabels({ text("Folder"), text("Corresponding Website") });
    m_add->setText(text("&Add"));
    m_delete->setText(text("&Delete"));
    m_import->setText(text("&Import"));
    m_export->setText(text("E&xport"));
}

void FilesPage::chooseFolder()
{
    // The browser opens at the project's AddFolderInitPath. A cancelled or empty choice leaves the
    // field unchanged.
    const QString start = fromProject(m_app.options().AddFolderInitPath);
    const std::optional<QString> folder = m_app.dialogs().chooseFolder(QString(), start);
    if (!folder || folder->isEmpty())
        return;
    // The chosen folder goes into the history at once, as if typed and confirmed.
    m_field->setEditText(*folder);
    acceptEntry();
    markModified();
}

void FilesPage::askWebsite()
{
    const QByteArray address = askWebAddress();
    if (address.isEmpty())
        return;
    m_field->setEditText(fromProject(address));
    acceptEntry();
    markModified();
}

QByteArray FilesPage::askWebAddress()
{
    InputWebsiteDialog dialog(m_app, this);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The dialog's own history is saved only when OK was pressed.
    dialog.saveHistory();
    const QByteArray address = dialog.address();
    // The untouched preset is no address.
    return address == "http://" ? QByteArray() : address;
}

void FilesPage::acceptEntry()
{
    // Cleared first, so even a too-short entry is not retried at the next focus change.
    m_fieldEdited = false;
    const QString typed = m_field->currentText().trimmed();
    // Text under two characters, such as a lone "/", is not taken.
    if (typed.size() < 2)
        return;
    // The entry is normalized and stripped of credentials before rememberEntry stores it.
    rememberEntry(
        m_history, refusingCredentials(m_app, NormalizeFolderOrAddress(toProject(typed))));
    showHistory();
    // The field then shows the history's first entry.
    m_field->setEditText(fromProject(m_history.entries.front()));
    const QString path = historyFile();
    QString error;
    // A failed write only warns; the history in memory keeps the entry.
    if (!writeFolderHistory(path, m_history, &error))
        m_app.dialogs().message(QStringLiteral("Unable to Save URL Settings in file  %1").arg(path),
            MessageIcon::Warning);
}

void FilesPage::showHistory()
{
    // clear() empties the edit text too, so the shown text is kept and put back after the items
    // are rebuilt.
    const QString shown = m_field->currentText();
    m_field->clear();
    for (const QByteArray &entry : m_history.entries)
        m_field->addItem(fromProject(entry));
    m_field->setEditText(shown);
}

void FilesPage::clearHistory()
{
    // Only the in-memory history and the drop-down are cleared here; the file is left as it is.
    m_history = {};
    showHistory();
}

void FilesPage::addEntry()
{
    // Folder mode picks a folder, starting at AddFolderListInitPath. Website mode asks for an
    // address through the website dialog.
    if (folderMode()) {
        const QString start = fromProject(m_app.options().AddFolderListInitPath);
        const std::optional<QString> chosen = m_app.dialogs().chooseFolder(QString(), start);
        if (!chosen || chosen->isEmpty())
            return;
        const QByteArray folder = toProject(*chosen);
        // Duplicates are found by exact byte comparison of the stored text.
        if (std::any_of(m_folders.begin(), m_folders.end(),
                [&](const INDEXFOLDERSNODE &node) { return node.folder == folder; })) {
            m_app.dialogs().message(message("This path is already added!"), MessageIcon::Warning);
            return;
        }
        // A new entry starts with an empty corresponding address, to be typed into its table's
        // second column.
        m_folders.push_back({ folder, {} });
    } else {
        const QByteArray address = askWebAddress();
        if (address.isEmpty())
            return;
        if (std::any_of(m_websites.begin(), m_websites.end(),
                [&](const INDEXWEBSITESNODE &node) { return node.address == address; })) {
            m_app.dialogs().message(message("This URL is already added!"), MessageIcon::Warning);
            return;
        }
        m_websites.push_back({ address, {} });
    }
    showLists();
    QTableWidget *table = currentList();
    // The new entry is the last row, since showLists draws rows in vector order.
    table->selectRow(table->rowCount() - 1);
    markModified();
}

void FilesPage::deleteEntries()
{
    const QList<int> rows = selectedRowsOrWarn(currentList());
    if (rows.isEmpty())
        return;
    for (const int row : rows) {
        if (folderMode())
            m_folders.erase(m_folders.begin() + row);
        else
            m_websites.erase(m_websites.begin() + row);
    }
    showLists();
    markModified();
}

void FilesPage::importList()
{
    // The count before the import tells whether anything was added. Importing nothing skips the
    // credential pass and markModified.
    const size_t before = m_websites.size() + m_folders.size();
    const QString name = QLatin1String(folderMode() ? kFolderListFileName : kWebsiteListFileName);
    // When importListFile returns false the method ends, with nothing else done.
    if (!importListFile(m_app, name, [this](const QString &path, QString *error) {
            return folderMode() ? importFolderList(path, m_folders, error)
                                : importWebsiteList(path, m_websites, error);
        }))
        return;
    if (m_websites.size() + m_folders.size() == before)
        return;
    // The credential pass covers every entry, old and new. One shared flag means at most one
    // warning for the whole import.
    bool told = false;
    for (INDEXWEBSITESNODE &site : m_websites) {
        site.address = refusingCredentials(m_app, site.address, &told);
        site.replaceAddress = refusingCredentials(m_app, site.replaceAddress, &told);
    }
    for (INDEXFOLDERSNODE &folder : m_folders)
        folder.address = refusingCredentials(m_app, folder.address, &told);
    showLists();
    markModified();
}

void FilesPage::exportList()
{
    // Export uses the same file name as import does for the mode shown.
    const QString name = QLatin1String(folderMode() ? kFolderListFileName : kWebsiteListFileName);
    exportListFile(m_app, name, [this](const QString &path, QString *error) {
        return folderMode() ? exportFolderList(path, m_folders, error)
                            : exportWebsiteList(path, m_websites, error);
    });
}

void FilesPage::cellEdited(QTableWidget *table, int row, int column)
{
    // Changes made by showLists, and by this method's own setText calls, are ignored through
    // m_showingLists. Only the second column is handled.
    if (m_showingLists || column != 1)
        return;
    QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return;
    const QString trimmed = item->text().trimmed();
    // setText here raises cellChanged again; the guard keeps the handler from re-entering.
    if (trimmed != item->text()) {
        m_showingLists = true;
        item->setText(trimmed);
        m_showingLists = false;
    }
    const QByteArray address = refusingCredentials(m_app, toProject(trimmed));
    // When credentials were removed, the cell shows the address without them.
    if (address != toProject(trimmed)) {
        m_showingLists = true;
        item->setText(fromProject(address));
        m_showingLists = false;
    }
    // The row number is the vector index, since showLists fills rows in vector order. A folder row
    // sets that folder's corresponding address, a website row its replace address.
    if (table == m_folderList)
        m_folders[size_t(row)].address = address;
    else
        m_websites[size_t(row)].replaceAddress = address;
    markModified();
}

bool FilesPage::folderMode() const
{
    // With no button checked (checkedId gives -1), the loaded mode decides.
    const int id = m_sitesMode->checkedId();
    return (id >= 0 ? id : m_loadedSitesMode) == kFoldersMode;
}

QTableWidget *FilesPage::currentList() const
{
    return folderMode() ? m_folderList : m_websiteList;
}

void FilesPage::showLists()
{
    // Set while refilling, so the cellChanged from each setItem is ignored by cellEdited.
    m_showingLists = true;
    m_websiteList->setRowCount(0);
    for (const INDEXWEBSITESNODE &node : m_websites)
        addRow(m_websiteList, fromProject(node.address), fromProject(node.replaceAddress));
    m_folderList->setRowCount(0);
    for (const INDEXFOLDERSNODE &node : m_folders)
        addRow(m_folderList, fromProject(node.folder), fromProject(node.address));
    m_showingLists = false;
}

void FilesPage::enableControls()
{
    const int id = m_siteNumMode->checkedId();
    // Multiple mode applies whenever the checked id, or the loaded one when none is checked, is
    // anything but kOneSite.
    const bool multiple = (id >= 0 ? id : m_loadedSiteNumMode) != kOneSite;
    for (QWidget *single : std::initializer_list<QWidget *> { m_field, m_folder, m_website })
        single->setEnabled(!multiple);
    for (QWidget *list : std::initializer_list<QWidget *> {
             m_websitesMode, m_foldersMode, m_lists, m_add, m_delete, m_import, m_export })
        list->setEnabled(multiple);
    // The stacked widget shows the table of the current mode.
    m_lists->setCurrentWidget(currentList());
    // The replace field is usable only while its box is ticked.
    m_replaceUrl->setEnabled(m_replacePath->isChecked());
}

} // namespace vexora
