/*
 * Option page for choosing and editing the project's template set. Sets are subfolders of a
 * shipped folder and a user folder, both per script type. fillSets lists the sets, showSet lists
 * the current set's files and picks one, and showFile loads that file into the read-only code view
 * and, when chosen, the preview. Only files of a user set can be edited and saved, and
 * m_textChanged marks unsaved edits; every action that would replace the shown file first calls
 * confirmLeaveFile, which may save, discard or cancel. load and apply move the set name in and out
 * of ProjectOptions, and markModified flags a changed choice.
 */
#include "shell/TemplatePage.h"

#include "app/Dialogs.h"
#include "app/NameRules.h"
#include "app/VexoraApp.h"
#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vexora {

namespace {

// The set used when the saved name is unusable or not listed, and the source copied into each new
// set.
constexpr char kDefaultSet[] = "Simple";
// Item data role that holds a file row's full path.
constexpr int kPathRole = Qt::UserRole;

// A file whose first bytes hold a zero byte is shown as a picture or not at all.
bool isText(const QByteArray &bytes)
{
    // Only the first 8192 bytes are checked, so a zero byte further on still counts as text; an
    // empty file counts as text.
    return !bytes.left(8192).contains('\0');
}

// Copies a set with the contents of linked files, every copy writable by the
// user whatever the mode of the shipped files.
bool copySet(const QString &from, const QString &to, QString *error)
{
    // Every entry below `from`, hidden ones included and linked folders followed, is recreated
    // under `to` at the same relative path. The walk stops at the first failure and leaves what
    // was copied so far.
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(info.filePath());
        const bool ok = info.isDir() ? fs::createFolder(target, error)
                                     : fs::copyFileWritable(info.filePath(), target, error);
        if (!ok)
            return false;
    }
    return true;
}

QString sizeText(qint64 bytes)
{
    // Rounds up to whole kilobytes: 1 and 1024 bytes show 1 KB, 1025 shows 2 KB, and 0 shows 0 KB.
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

} // namespace

TemplatePage::TemplatePage(VexoraApp &app, QWidget *parent)
    : OptionPage(app, parent)
{
    m_setLabel = new QLabel(this);
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("SelTemplateName"));
    m_sets->setMinimumContentsLength(16);
    m_setLabel->setBuddy(m_sets);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("AddButton"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("DeleteButton"));
    m_openFolder = new QPushButton(this);
    m_openFolder->setObjectName(QStringLiteral("OpenFolderButton"));

    m_files = new QTreeWidget(this);
    m_files->setObjectName(QStringLiteral("FileList"));
    m_files->setRootIsDecorated(false);
    m_files->setColumnCount(4);
    m_files->setMaximumHeight(140);
    // Only the name column stretches.
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    m_htmlRadio = new QRadioButton(this);
    m_htmlRadio->setObjectName(QStringLiteral("HtmlRadio"));
    m_htmlRadio->setChecked(true);
    m_previewRadio = new QRadioButton(this);
    m_previewRadio->setObjectName(QStringLiteral("PreviewRadio"));
    m_html = new QPlainTextEdit(this);
    m_html->setObjectName(QStringLiteral("HtmlView"));
    m_html->setReadOnly(true);
    m_html->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview = new QTextBrowser(this);
    m_preview->setObjectName(QStringLiteral("PreviewView"));
    // Links in a template lead nowhere from here.
    m_preview->setOpenLinks(false);
    m_views = new QStackedWidget(this);
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->addWidget(m_html);
    m_views->addWidget(m_preview);
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("EditButton"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("RefreshButton"));

    auto *setRow = new QHBoxLayout;
    setRow->addWidget(m_setLabel);
    setRow->addWidget(m_sets, 1);
    setRow->addWidget(m_add);
    setRow->addWidget(m_delete);
    setRow->addWidget(m_openFolder);
    auto *viewRow = new QHBoxLayout;
    viewRow->addWidget(m_htmlRadio);
    viewRow->addWidget(m_previewRadio);
    viewRow->addStretch();
    viewRow->addWidget(m_edit);
    viewRow->addWidget(m_save);
    viewRow->addWidget(m_refresh);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(setRow);
    layout->addWidget(m_files);
    layout->addLayout(viewRow);
    layout->addWidget(m_views, 1);

    connect(m_sets, &QComboBox::activated, this, &TemplatePage::setActivated);
    connect(m_files, &QTreeWidget::currentItemChanged, this, &TemplatePage::fileChosen);
    connect(m_add, &QPushButton::clicked, this, &TemplatePage::addSet);
    connect(m_delete, &QPushButton::clicked, this, &TemplatePage::deleteSet);
    connect(m_openFolder, &QPushButton::clicked, this, &TemplatePage::openFolder);
    connect(m_edit, &QPushButton::clicked, this, &TemplatePage::edit);
    connect(m_save, &QPushButton::clicked, this, [this] { saveFile(); });
    connect(m_refresh, &QPushButton::clicked, this, &TemplatePage::refresh);
    connect(m_previewRadio, &QRadioButton::toggled, this, [this](bool preview) {
        m_views->setCurrentWidget(preview ? static_cast<QWidget *>(m_preview) : m_html);
        if (preview)
            showPreview();
    });
    // setPlainText also emits textChanged, so m_showingText screens out the loads done by showFile
    // and only typing marks the file changed.
    connect(m_html, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingText)
            return;
        m_textChanged = true;
        updateButtons();
    });
    // retranslate sets every caption, since the widgets above are created without text.
    retranslate();
    updateButtons();
}

void TemplatePage::load(const ProjectOptions &options)
{
    // A name that would lead out of the template folders is none.
    m_loadedName = fs::isPlainName(QFile::decodeName(options.SelTemplateName))
        ? options.SelTemplateName
        : QByteArray(kDefaultSet);
    // Cancel cannot stop a load, so an edit that was neither saved nor discarded has its flag
    // cleared here and is lost.
    if (!confirmLeaveFile())
        m_textChanged = false; // another project's options replace what was shown
    m_scriptType = options.ScriptType;
    // The raw name is passed, not m_loadedName. A name that fails isPlainName is never listed, so
    // fillSets falls back to Simple or to the first set.
    fillSets(QFile::decodeName(options.SelTemplateName));
}

void TemplatePage::apply(ProjectOptions &options)
{
    const QString name = currentSet();
    // With no set listed, the name loaded last is written back rather than an empty one.
    options.SelTemplateName = name.isEmpty() ? m_loadedName : QFile::encodeName(name);
}

void TemplatePage::retranslate()
{
    m_setLabel->setText(text("Template") + QLatin1Char(':'));
    m_add->setText(text("&Add") + QStringLiteral("..."));
    m_delete->setText(text("&Delete"));
    m_openFolder->setText(text("&Open Folder"));
    m_files->setHeaderLabels({ text("Name"), text("Size"), text("Type"), text("Date") });
    m_htmlRadio->setText(text("HTML"));
    m_previewRadio->setText(text("Preview"));
    m_edit->setText(text("&Edit"));
    m_save->setText(text("&Save"));
    m_refresh->setText(text("R&efresh"));
}

// A new script type switches both set folders. A refused leave keeps the old type; otherwise the
// same set name stays selected if the new type has it, and markModified runs only when the
// selection moved.
void TemplatePage::setScriptType(int scriptType)
{
    if (scriptType == m_scriptType)
        return;
    if (!confirmLeaveFile())
        return;
    m_scriptType = scriptType;
    const QString before = currentSet();
    fillSets(before);
    if (currentSet() != before)
        markModified();
}

QString TemplatePage::shippedSetsFolder() const
{
    // Sets for each script type live in a subfolder named by build::ScriptTypeName.
    return m_app.folders().templateFolder + QLatin1Char('/') + build::ScriptTypeName(m_scriptType);
}

QString TemplatePage::userSetsFolder() const
{
    return m_app.folders().userTemplateFolder + QLatin1Char('/')
        + build::ScriptTypeName(m_scriptType);
}

QString TemplatePage::setFolder(const QString &name) const
{
    // A user set shadows a shipped set of the same name.
    if (isUserSet(name))
        return userSetsFolder() + QLatin1Char('/') + name;
    return shippedSetsFolder() + QLatin1Char('/') + name;
}

bool TemplatePage::isUserSet(const QString &name) const
{
    // An empty name is never a user set; any other name is one when its folder exists in the user
    // folder at the time of the call.
    return !name.isEmpty() && fs::isFolder(userSetsFolder() + QLatin1Char('/') + name);
}

QString TemplatePage::currentSet() const
{
    return m_sets->currentText();
}

void TemplatePage::fillSets(const QString &preferred)
{
    // A name found in both folders is listed once and, through setFolder, means the user's copy.
    QStringList names = fs::subFolders(shippedSetsFolder()) + fs::subFolders(userSetsFolder());
    // Folders whose names fail fs::isPlainName are not offered.
    names.removeIf([](const QString &name) { return !fs::isPlainName(name); });
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    {
        // Signals are blocked so rebuilding the list does not run setActivated; showSet runs once
        // afterwards instead.
        const QSignalBlocker block(m_sets);
        m_sets->clear();
        m_sets->addItems(names);
        int index = names.indexOf(preferred);
        if (index < 0)
            index = names.indexOf(QLatin1String(kDefaultSet));
        // Choice order is the preferred name, then Simple, then the first entry; an empty list
        // leaves no selection, and showSet then shows no files.
        m_sets->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    }
    showSet();
}

void TemplatePage::showSet()
{
    m_shownSet = currentSet();
    const QString folder = setFolder(m_shownSet);
    const QString searchPage = QStringLiteral("search.") + build::SearchPageExtension(m_scriptType);
    // The file shown before stays selected when it is still listed, as after Refresh.
    const QString keep = m_shownFile;
    QTreeWidgetItem *chosen = nullptr;
    {
        const QSignalBlocker block(m_files);
        m_files->clear();
        if (!m_shownSet.isEmpty()) {
            const QMimeDatabase mimes;
            const QFileInfoList files = QDir(folder).entryInfoList(
                QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &info : files) {
                auto *item = new QTreeWidgetItem(m_files);
                item->setText(0, info.fileName());
                item->setText(1, sizeText(info.size()));
                item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
                item->setText(2, mimes.mimeTypeForFile(info).comment());
                item->setText(3, info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
                item->setData(0, kPathRole, info.filePath());
                // The previously shown path wins over the search page. Otherwise the first
                // case-insensitive match of search.<extension> is picked, or failing that the
                // first file.
                if (info.filePath() == keep
                    || (!chosen && info.fileName().compare(searchPage, Qt::CaseInsensitive) == 0))
                    chosen = item;
            }
        }
        if (!chosen && m_files->topLevelItemCount() > 0)
            chosen = m_files->topLevelItem(0);
        // Signals stay blocked so fileChosen and its save prompt do not run; showFile is called
        // directly.
        m_files->setCurrentItem(chosen);
    }
    showFile(chosen ? chosen->data(0, kPathRole).toString() : QString());
}

void TemplatePage::showFile(const QString &path)
{
    QByteArray bytes;
    // A path that exists but cannot be read gives no bytes, which count as text, so it shows as an
    // empty file.
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    const bool text = !path.isEmpty() && isText(bytes);
    m_shownFile = text ? path : QString();
    // The CRLF flag lets saveFile write those line ends back; the editor itself holds only LF.
    m_crlf = bytes.contains("\r\n");
    m_showingText = true;
    QString shown = text ? fromProject(bytes) : QString();
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_html->setPlainText(shown);
    // Every newly shown file starts read-only; Edit turns editing on.
    m_html->setReadOnly(true);
    m_showingText = false;
    m_textChanged = false;
    // Pictures and other files that are not text show only in the preview.
    m_preview->setSearchPaths({ QFileInfo(path).absolutePath() });
    if (text) {
        if (m_previewRadio->isChecked())
            showPreview();
    } else {
        // A file that is not text is shown in the preview as an image of its own name, found
        // through the search path above.
        m_preview->setHtml(path.isEmpty() ? QString()
                                          : QStringLiteral("<img src=\"%1\">")
                                                .arg(QFileInfo(path).fileName().toHtmlEscaped()));
    }
    updateButtons();
}

void TemplatePage::showPreview()
{
    // The preview renders the editor's current text, unsaved edits included.
    if (!m_shownFile.isEmpty())
        m_preview->setHtml(m_html->toPlainText());
}

void TemplatePage::updateButtons()
{
    // Edit and Save need a text file in a user set; Save also needs unsaved changes.
    const bool own = isUserSet(m_shownSet) && !m_shownFile.isEmpty();
    m_edit->setEnabled(own);
    m_save->setEnabled(own && m_textChanged);
}

// True when the shown file may be replaced: nothing changed, or it was saved or discarded. False
// on Cancel or on a failed save, and callers then keep the current file.
bool TemplatePage::confirmLeaveFile()
{
    if (!m_textChanged)
        return true;
    const QString question = QStringLiteral("%1 %2?").arg(
        message("Web page code"), message("has been changed. Do you want to save it"));
    switch (m_app.dialogs().question(question, Buttons::YesNoCancel)) {
    case Answer::Yes:
        // A failed save returns false, so the move away stops and the edit is kept.
        return saveFile();
    case Answer::No:
        m_textChanged = false;
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

bool TemplatePage::saveFile()
{
    if (m_shownFile.isEmpty() || !isUserSet(m_shownSet)) {
        warn(message("No file is selected") + QLatin1Char('!'));
        return false;
    }
    QString text = m_html->toPlainText();
    // LF becomes CRLF when the file held any CRLF, so a file with mixed line ends is written all
    // CRLF.
    if (m_crlf)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // toProject turns the text into bytes, the reverse of fromProject in showFile.
    const QByteArray bytes = toProject(text);
    QFile file(m_shownFile);
    // A short write or a failed flush also counts as failure; m_textChanged stays set, so the edit
    // is not lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        warn(QStringLiteral(
            "Open file \"%1\" for write failure! Make sure you have right to write the file.")
                 .arg(m_shownFile));
        return false;
    }
    file.close();
    m_textChanged = false;
    // The list shows the new size and date.
    const QFileInfo info(m_shownFile);
    // Only the size and date columns are updated; the list is not rebuilt.
    if (QTreeWidgetItem *item = m_files->currentItem()) {
        item->setText(1, sizeText(info.size()));
        item->setText(3, info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    updateButtons();
    return true;
}

void TemplatePage::setActivated(int index)
{
    // Choosing the set already shown does nothing. A refused leave puts the combo back on the
    // shown set, with signals blocked.
    const QString name = m_sets->itemText(index);
    if (name == m_shownSet)
        return;
    if (!confirmLeaveFile()) {
        const QSignalBlocker block(m_sets);
        m_sets->setCurrentIndex(m_sets->findText(m_shownSet));
        return;
    }
    showSet();
    markModified();
}

void TemplatePage::fileChosen(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // A refused leave puts the selection back on the previous row; the blocker keeps this from
    // calling fileChosen again.
    if (!confirmLeaveFile()) {
        const QSignalBlocker block(m_files);
        m_files->setCurrentItem(previous);
        return;
    }
    showFile(current ? current->data(0, kPathRole).toString() : QString());
}

// A new set is created in the user folder and filled with a copy of Simple, which is the user's
// own Simple if there is one. A name used in either folder is refused.
void TemplatePage::addSet()
{
    if (!confirmLeaveFile())
        return;
    const QString forbidden = forbiddenCharactersText(m_app.translator());
    TextInputRequest request;
    request.title = text("Input template name");
    request.label = text("Name") + QLatin1Char(':');
    request.prompt = QStringLiteral("(%1 %2 )")
                         .arg(message("Input name of the new template to create."), forbidden);
    const std::optional<QString> answer = m_app.dialogs().inputText(request);
    // Cancel and an empty name both end here without a message.
    if (!answer || answer->isEmpty())
        return;
    const QString name = *answer;
    if (hasForbiddenNameCharacter(name)) {
        warn(forbidden);
        return;
    }
    const QString folder = userSetsFolder() + QLatin1Char('/') + name;
    if (fs::exists(folder) || fs::exists(shippedSetsFolder() + QLatin1Char('/') + name)) {
        warn(m_app.Translate("The template name '%1' already exist!").arg(name));
        return;
    }
    QString error;
    if (!fs::createFolder(folder, &error)) {
        warn(QStringLiteral("Create directory '%1' failure! \n%2").arg(folder, error));
        return;
    }
    const QString source = setFolder(QLatin1String(kDefaultSet));
    // A failed copy is reported, but the new set, possibly partly filled, is still listed and
    // selected.
    if (fs::isFolder(source) && !copySet(source, folder, &error))
        warn(QStringLiteral("Copy file '%1' to '%2' failure! \n%3").arg(source, folder, error));
    fillSets(name);
    markModified();
}

void TemplatePage::deleteSet()
{
    // Only user sets can be deleted. Afterwards a shipped set of the same name is no longer
    // shadowed and takes the user set's place in the list.
    const QString name = currentSet();
    if (name.isEmpty()) {
        warn(message("No item is selected") + QLatin1Char('!'));
        return;
    }
    if (!isUserSet(name)) {
        warn(
            message("This template comes with the program and cannot be deleted. Add a template of "
                    "your own to change it."));
        return;
    }
    if (m_app.dialogs().question(
            message("Are you sure to delete selected template? This will delete "
                    "all files under that template path."))
        != Answer::Yes)
        return;
    QString error;
    const bool removed = fs::removeFolder(userSetsFolder() + QLatin1Char('/') + name, &error);
    if (!removed)
        warn(QStringLiteral("Remove directory failure! %1").arg(error));
    // What is left on disk decides what the list shows.
    m_textChanged = false;
    // The same name stays selected when a shipped set has it or the removal failed; markModified
    // runs only when the selection changed.
    fillSets(name);
    if (currentSet() != name)
        markModified();
}

void TemplatePage::openFolder()
{
    const QString name = currentSet();
    if (name.isEmpty()) {
        warn(message("No item is selected") + QLatin1Char('!'));
        return;
    }
    // For a name in both folders this opens the user copy.
    m_app.dialogs().openExternal(setFolder(name));
}

void TemplatePage::edit()
{
    if (m_shownFile.isEmpty() || !isUserSet(m_shownSet)) {
        warn(message("No file is selected") + QLatin1Char('!'));
        return;
    }
    // The code view is shown because the preview cannot be edited.
    m_htmlRadio->setChecked(true);
    m_html->setReadOnly(false);
    m_html->setFocus();
}

void TemplatePage::refresh()
{
    if (!confirmLeaveFile())
        return;
    // Rebuilds the list from disk, keeping the current set and, through showSet, the shown file.
    fillSets(currentSet());
}

void TemplatePage::warn(const QString &text)
{
    // All of this page's warnings go through here with the warning icon.
    m_app.dialogs().message(text, MessageIcon::Warning);
}

} // namespace vexora
