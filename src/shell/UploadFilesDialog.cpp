/*
 * Lets the user pick a folder, tick its files and close with a choice that records the button
 * used, the folder, the ticked names and the show-after-build flag. The folder can come from the
 * editable address box, the browse button or the folder tree, and every route goes through
 * setFolder, which updates the address and tree and then refills the file list. The list's context
 * menu runs file commands on the selected files: open, open with a named program, clipboard copy,
 * cut and paste, copy or move to a chosen folder, delete and properties. Each command that changes
 * files refills the list afterwards. done records an Exit choice unless finish has already
 * recorded one.
 */
#include "shell/UploadFilesDialog.h"

#include "app/FileCommands.h"
#include "app/VexoraApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace vexora {

namespace {

// These indexes match the entries of kFileColumnWidths and kFileColumns.
enum FileColumn { NameColumn, SizeColumn, TypeColumn, DateColumn };
constexpr int kFileColumnWidths[] = { 150, 60, 80, 110 };
constexpr const char *kFileColumns[] = { "Name", "Size", "Type", "Date" };

// When ellipsis is set, retranslate appends "..." to the translated text.
struct FileCommand
{
    const char *objectName;
    const char *key;
    bool ellipsis;
};

// The order here is the menu's order; retranslate pairs each action with its entry by position.
constexpr FileCommand kFileCommands[] = {
    { "fileOpen", "&Open", false },
    { "fileOpenWith", "Open &with", true },
    { "fileOpenFolder", "Open &Folder", false },
    { "fileCopy", "&Copy", false },
    { "fileCut", "C&ut", false },
    { "filePaste", "P&aste", false },
    { "fileCopyTo", "Co&py to", true },
    { "fileMoveTo", "&Move to", true },
    { "fileDelete", "&Delete", false },
    { "fileRefresh", "R&efresh", false },
    { "fileProperty", "P&roperty", false },
};

// A cut on the clipboard, as the desktops' file managers mark it.
constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
// copyToClipboard writes both markers and paste reads them. The GNOME data is "copy" or "cut"
// followed by one encoded URL per line; the KDE data is "1" for a cut and "0" for a copy.
constexpr char kKdeCut[] = "application/x-kde-cutselection";

// Adds a trailing slash when missing, so that m_folder plus a file name is a full path: "/a/b"
// becomes "/a/b/", while "/" stays as it is.
QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

UploadFilesDialog::UploadFilesDialog(VexoraApp &app, const UploadFilesRequest &request, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ticked(request.ticked)
    , m_address(new QComboBox(this))
    , m_browse(new QPushButton(QStringLiteral("..."), this))
    , m_tree(new QTreeView(this))
    , m_folders(new QFileSystemModel(this))
    , m_files(new QTreeWidget(this))
    , m_showAfterBuild(new QCheckBox(this))
    , m_upload(new QPushButton(this))
    , m_config(new QPushButton(this))
    , m_openFolder(new QPushButton(this))
    , m_exit(new QPushButton(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("UploadFilesDialog"));
    // Only this field is set here; done or finish fills in the rest.
    m_choice.showAfterBuild = request.showAfterBuild;
    m_address->setObjectName(QStringLiteral("UploadAddress"));
    m_address->setEditable(true);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_browse->setObjectName(QStringLiteral("UploadBrowse"));
    m_browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Caps the browse button at three times the width of its own "..." text.
    m_browse->setMaximumWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    // The tree lists folders and drives only, without the . and .. entries; files appear in the
    // list beside it.
    m_folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads folders asynchronously from this root; the directoryLoaded handler below
    // selects the current folder once its entry exists.
    m_folders->setRootPath(QStringLiteral("/"));
    m_tree->setObjectName(QStringLiteral("UploadFolderTree"));
    m_tree->setModel(m_folders);
    // Only the name column of the tree stays visible.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    m_files->setObjectName(QStringLiteral("UploadFileList"));
    m_files->setRootIsDecorated(false);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setColumnCount(4);
    for (int column = 0; column < 4; ++column)
        m_files->header()->resizeSection(column, kFileColumnWidths[column]);
    // With a custom policy the list emits customContextMenuRequested, which is connected below to
    // fileMenu.
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_showAfterBuild->setObjectName(QStringLiteral("ShowUploadDialog"));
    m_showAfterBuild->setChecked(request.showAfterBuild);
    m_upload->setObjectName(QStringLiteral("UploadButton"));
    m_upload->setDefault(true);
    m_config->setObjectName(QStringLiteral("ConfigFtpButton"));
    m_openFolder->setObjectName(QStringLiteral("OpenFolderButton"));
    m_exit->setObjectName(QStringLiteral("ExitButton"));
    m_menu->setObjectName(QStringLiteral("UploadFileMenu"));
    for (const FileCommand &command : kFileCommands)
        m_menu->addAction(QString())->setObjectName(QLatin1String(command.objectName));

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("AddressLabel"));
    label->setBuddy(m_address);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(label);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_browse);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_files);
    // Extra width goes to the file list rather than to the tree.
    splitter->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_showAfterBuild);
    buttons->addStretch();
    for (QPushButton *button : { m_upload, m_config, m_openFolder, m_exit })
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(addressRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    // activated covers an entry chosen from the drop-down; returnPressed covers a path typed into
    // the box.
    connect(m_address, &QComboBox::activated, this, [this] { setFolder(m_address->currentText()); });
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { setFolder(m_address->currentText()); });
    connect(m_browse, &QPushButton::clicked, this, &UploadFilesDialog::chooseFolder);
    connect(m_tree, &QTreeView::clicked, this,
        [this](const QModelIndex &index) { setFolder(m_folders->filePath(index)); });
    // The tree reads folders as it goes: the current one is shown once it is there.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, [this] {
        const QModelIndex index = m_folders->index(m_folder);
        // The check keeps each further load from setting and scrolling the tree again once it
        // already stands on the folder.
        if (index.isValid() && m_tree->currentIndex() != index) {
            m_tree->setCurrentIndex(index);
            m_tree->scrollTo(index);
        }
    });
    connect(m_files, &QTreeWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { fileMenu()->popup(m_files->viewport()->mapToGlobal(position)); });
    connect(m_upload, &QPushButton::clicked, this, [this] { finish(UploadFilesChoice::Button::Upload); });
    connect(m_config, &QPushButton::clicked, this, [this] { finish(UploadFilesChoice::Button::ConfigFtp); });
    connect(m_exit, &QPushButton::clicked, this, [this] { finish(UploadFilesChoice::Button::Exit); });
    // This button and the menu's Open Folder entry both open the shown folder outside the program.
    connect(m_openFolder, &QPushButton::clicked, this, [this] { m_app.dialogs().openExternal(m_folder); });

    // Actions are found by the object names given in kFileCommands.
    const auto action = [this](const char *name) { return m_menu->findChild<QAction *>(QLatin1String(name)); };
    connect(action("fileOpen"), &QAction::triggered, this, [this] { openFiles(false); });
    connect(action("fileOpenWith"), &QAction::triggered, this, [this] { openFiles(true); });
    connect(action("fileOpenFolder"), &QAction::triggered, this, [this] { m_app.dialogs().openExternal(m_folder); });
    connect(action("fileCopy"), &QAction::triggered, this, [this] { copyToClipboard(false); });
    connect(action("fileCut"), &QAction::triggered, this, [this] { copyToClipboard(true); });
    connect(action("filePaste"), &QAction::triggered, this, &UploadFilesDialog::paste);
    connect(action("fileCopyTo"), &QAction::triggered, this, [this] { copyOrMoveTo(false); });
    connect(action("fileMoveTo"), &QAction::triggered, this, [this] { copyOrMoveTo(true); });
    connect(action("fileDelete"), &QAction::triggered, this, &UploadFilesDialog::deleteFiles);
    connect(action("fileRefresh"), &QAction::triggered, this, &UploadFilesDialog::fillFiles);
    connect(action("fileProperty"), &QAction::triggered, this, &UploadFilesDialog::showProperties);

    // Texts are set before the first folder is shown, and setFolder then fills the list from the
    // request's folder.
    retranslate();
    setFolder(request.folder);
}

void UploadFilesDialog::retranslate()
{
    setWindowTitle(m_app.Translate("Upload"));
    // The label is found by its object name because no member holds it.
    findChild<QLabel *>(QStringLiteral("AddressLabel"))->setText(m_app.Translate("Address:"));
    QStringList columns;
    for (const char *column : kFileColumns)
        columns << m_app.Translate(column);
    m_files->setHeaderLabels(columns);
    m_showAfterBuild->setText(m_app.Translate("Show upload dialog when building finished"));
    m_upload->setText(m_app.Translate("&Upload"));
    m_config->setText(m_app.Translate("&Config FTP"));
    m_openFolder->setText(m_app.Translate("&Open Folder"));
    m_exit->setText(m_app.Translate("E&xit"));
    const QList<QAction *> actions = m_menu->actions();
    for (size_t i = 0; i < std::size(kFileCommands); ++i)
        actions[qsizetype(i)]->setText(
            m_app.Translate(kFileCommands[i].key) + (kFileCommands[i].ellipsis ? QStringLiteral("...") : QString()));
}

void UploadFilesDialog::setFolder(const QString &folder)
{
    // The path is cleaned first and then given its slash, so "/out/../site" becomes "/site/". The
    // address box gains the folder at the top only when it is not listed yet, so its history holds
    // no duplicates.
    m_folder = withSlash(QDir::cleanPath(folder));
    if (m_address->findText(m_folder) < 0)
        m_address->insertItem(0, m_folder);
    m_address->setCurrentText(m_folder);
    const QModelIndex index = m_folders->index(m_folder);
    // The tree follows only when the model already knows the path; otherwise the directoryLoaded
    // handler selects it later.
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    fillFiles();
}

void UploadFilesDialog::fillFiles()
{
    // Ticks survive a refresh; a new folder starts from the names asked for.
    QStringList ticked = m_files->topLevelItemCount() > 0 ? tickedNames() : m_ticked;
    if (m_files->property("folder").toString() != m_folder)
        ticked = m_ticked;
    m_files->setProperty("folder", m_folder);
    m_files->clear();
    const QFileIconProvider icons;
    const QMimeDatabase types;
    // Lists files only, hidden ones included, sorted by name.
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : entries) {
        auto *item = new QTreeWidgetItem(m_files);
        item->setText(NameColumn, info.fileName());
        item->setIcon(NameColumn, icons.icon(info));
        // The size is shown in whole thousands of bytes, and never less than 1: an empty file or
        // one of 500 bytes shows "1 KB", and 2500 bytes shows "2 KB".
        item->setText(SizeColumn, QString::number(std::max<qint64>(1, info.size() / 1000)) + QStringLiteral(" KB"));
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(TypeColumn, types.mimeTypeForFile(info).comment());
        item->setText(DateColumn, info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // The check box sits in the name column, where tickedNames and finish read it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(NameColumn, ticked.contains(info.fileName()) ? Qt::Checked : Qt::Unchecked);
    }
    // Large data files must show their whole size.
    QHeaderView *header = m_files->header();
    // The column is fitted to its contents but never made narrower than it was, so it can only
    // grow.
    const int before = header->sectionSize(SizeColumn);
    m_files->resizeColumnToContents(SizeColumn);
    if (header->sectionSize(SizeColumn) < before)
        header->resizeSection(SizeColumn, before);
}

QStringList UploadFilesDialog::tickedNames() const
{
    // The names of the checked rows, in list order.
    QStringList names;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_files->topLevelItem(i);
        if (item->checkState(NameColumn) == Qt::Checked)
            names << item->text(NameColumn);
    }
    return names;
}

QStringList UploadFilesDialog::selectedFiles() const
{
    QStringList files;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_files->topLevelItem(i);
        if (item->isSelected())
            files << m_folder + item->text(NameColumn);
    }
    return files;
}

QMenu *UploadFilesDialog::fileMenu()
{
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    // Paste is enabled only when the clipboard holds URLs; the other entries stay enabled and
    // check for a selection through needSelection when they run.
    m_menu->findChild<QAction *>(QStringLiteral("filePaste"))->setEnabled(clipboard && clipboard->hasUrls());
    return m_menu;
}

void UploadFilesDialog::done(int result)
{
    // finish also ends up here through accept or reject, and the flag keeps its choice. Closing by
    // Escape or the window's close button records Exit with the current folder and flag, leaving
    // names untouched.
    if (!m_finished) {
        m_finished = true;
        m_choice.button = UploadFilesChoice::Button::Exit;
        m_choice.folder = m_folder;
        m_choice.showAfterBuild = m_showAfterBuild->isChecked();
    }
    QDialog::done(result);
}

void UploadFilesDialog::finish(UploadFilesChoice::Button button)
{
    m_finished = true;
    m_choice.button = button;
    m_choice.folder = m_folder;
    // Only Upload carries the ticked names; Config FTP and Exit pass an empty list.
    m_choice.names = button == UploadFilesChoice::Button::Upload ? tickedNames() : QStringList();
    m_choice.showAfterBuild = m_showAfterBuild->isChecked();
    // Upload accepts and the other buttons reject; both reach done, which leaves this choice as it
    // is.
    if (button == UploadFilesChoice::Button::Upload)
        accept();
    else
        reject();
}

void UploadFilesDialog::chooseFolder()
{
    // The folder changes only when the user picks one.
    if (const std::optional<QString> folder = m_app.dialogs().chooseFolder(QString(), m_folder))
        setFolder(*folder);
}

// Returns true when at least one file is selected; otherwise it shows a message, whose wording
// depends on item, and returns false.
bool UploadFilesDialog::needSelection(bool item)
{
    if (!selectedFiles().isEmpty())
        return true;
    m_app.dialogs().message(m_app.Translate(item ? "No item is selected" : "No file is selected") + u'!');
    return false;
}

void UploadFilesDialog::openFiles(bool choose)
{
    if (!needSelection(false))
        return;
    if (!choose) {
        for (const QString &file : selectedFiles())
            m_app.dialogs().openExternal(file);
        return;
    }
    TextInputRequest request;
    request.title = m_app.Translate("Open with");
    request.label = m_app.Translate("Program:");
    const std::optional<QString> program = m_app.dialogs().inputText(request);
    // A cancelled or blank entry does nothing.
    if (!program || program->trimmed().isEmpty())
        return;
    // The program the user names is started with the files as its arguments.
    QStringList command = QProcess::splitCommand(*program);
    // splitCommand splits on spaces and honours quotes. The first word is the program and the rest
    // are its own arguments, passed ahead of the files: "editor -n" starts editor with -n followed
    // by the selected paths.
    const QString executable = command.takeFirst();
    // If the program cannot be started, the message shows the translated "Open with" and the
    // program name.
    if (!QProcess::startDetached(executable, command + selectedFiles()))
        m_app.dialogs().message(QStringLiteral("%1: %2").arg(m_app.Translate("Open with"), executable));
}

void UploadFilesDialog::copyToClipboard(bool cut)
{
    if (!needSelection(true))
        return;
    QList<QUrl> urls;
    // The GNOME payload starts with the action word, and one line is added per file.
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString &file : selectedFiles()) {
        urls << QUrl::fromLocalFile(file);
        gnome += '\n' + urls.last().toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setData(QLatin1String(kGnomeCopiedFiles), gnome);
    data->setData(QLatin1String(kKdeCut), cut ? "1" : "0");
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(data);
}

void UploadFilesDialog::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return;
    QStringList files;
    for (const QUrl &url : data->urls()) {
        // Only local files are pasted; any other URL is dropped.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    // Either marker counts as a cut; data with neither, as from other programs, is pasted as a
    // copy.
    const bool cut = data->data(QLatin1String(kKdeCut)) == "1"
        || data->data(QLatin1String(kGnomeCopiedFiles)).startsWith("cut");
    CopyFilesTo(m_app, files, m_folder, cut);
    if (cut)
        QApplication::clipboard()->clear();
    fillFiles();
}

void UploadFilesDialog::copyOrMoveTo(bool move)
{
    if (!needSelection(true))
        return;
    const std::optional<QString> target = m_app.dialogs().chooseFolder(
        m_app.Translate(move ? "File Move" : "File Copy"), m_folder);
    if (!target)
        return;
    // The move flag is passed through, so the same call copies or moves.
    CopyFilesTo(m_app, selectedFiles(), *target, move);
    fillFiles();
}

void UploadFilesDialog::deleteFiles()
{
    if (!needSelection(true))
        return;
    DeleteFiles(m_app, selectedFiles());
    fillFiles();
}

void UploadFilesDialog::showProperties()
{
    if (!needSelection(true))
        return;
    QStringList lines;
    const QLocale locale;
    for (const QString &file : selectedFiles()) {
        const QFileInfo info(file);
        lines << info.fileName();
        lines << QStringLiteral("%1: %2").arg(m_app.Translate("Folder"), info.absolutePath());
        // The size is shown both in the locale's short form and as the exact byte count.
        lines << QStringLiteral("%1: %2 (%3 bytes)")
                     .arg(m_app.Translate("Size"), locale.formattedDataSize(info.size()),
                         locale.toString(info.size()));
        lines << QStringLiteral("%1: %2").arg(m_app.Translate("Date"),
                     info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // A blank line separates files; trimmed drops the one after the last file.
        lines << QString();
    }
    m_app.dialogs().message(lines.join(u'\n').trimmed(), MessageIcon::Information);
}

} // namespace vexora
