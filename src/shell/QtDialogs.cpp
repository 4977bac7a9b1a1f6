/*
 * Answers the program's Dialogs interface with Qt's standard message, input and file dialogs, and
 * with the program's own backup, import and upload dialogs, all parented to m_parent and titled
 * with m_caption. The setters should run before the dialogs that need them. Without a translator,
 * the backup and import dialogs get a static default-constructed Translator, and without a help
 * file their Help button does nothing. Without an application, chooseUploadFiles returns the
 * request's own values and shows nothing. The folder browser remembers where it was last started,
 * not where the user ended up.
 */
#include "shell/QtDialogs.h"

#include "platform/FileSystem.h"
#include "platform/TextEditor.h"
#include "platform/Translator.h"
#include "shell/BackupDialog.h"
#include "shell/ImportDialog.h"
#include "shell/UploadFilesDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace vexora {

void QtDialogs::message(const QString &text, MessageIcon icon)
{
    // The box is built by hand rather than with the static helpers so that MessageIcon::None shows
    // no icon; exec blocks until the box closes and its result is ignored.
    QMessageBox box(m_parent);
    box.setWindowTitle(m_caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::None:
        break;
    }
    box.exec();
}

Answer QtDialogs::question(const QString &text, Buttons buttons)
{
    // Only YesNoCancel adds Cancel; any other Buttons value offers Yes and No alone.
    const QMessageBox::StandardButtons offered = buttons == Buttons::YesNoCancel
            ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
            : QMessageBox::Yes | QMessageBox::No;
    // Any result other than Yes or No is reported as Cancel, even when Cancel was not among the
    // offered buttons.
    switch (QMessageBox::question(m_parent, m_caption, text, offered)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::inputText(const TextInputRequest &request)
{
    bool ok = false;
    // The prompt goes on a second line under the label, and only when it is not empty.
    const QString label = request.prompt.isEmpty() ? request.label
                                                   : request.label + QLatin1Char('\n') + request.prompt;
    const QString text = QInputDialog::getText(m_parent, request.title, label,
                                               request.masked ? QLineEdit::Password : QLineEdit::Normal,
                                               request.initial, &ok);
    // A cancel returns no value, so an accepted empty text stays distinguishable from a cancel.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<PasswordPair> QtDialogs::setPassword(const SetPasswordRequest &request)
{
    bool ok = false;
    PasswordPair pair;
    // Asks twice in two masked dialogs and returns both texts without comparing them. The second
    // dialog shows only retypeLabel. Cancelling either dialog cancels the whole pair.
    pair.password = QInputDialog::getText(m_parent, request.title,
                                          request.label + QLatin1Char('\n') + request.prompt,
                                          QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    pair.retyped = QInputDialog::getText(m_parent, request.title, request.retypeLabel,
                                         QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    return pair;
}

const Translator &QtDialogs::translator() const
{
    // The function-local static lives until the program ends, so the returned reference stays
    // valid even when no translator was set.
    static const Translator english;
    return m_translator ? *m_translator : english;
}

ProjectFolderActions QtDialogs::projectFolderActions()
{
    ProjectFolderActions actions;
    // Each lambda captures this, so the actions must not be called after this object is gone. The
    // empty title makes chooseFolder use its translated default caption.
    actions.chooseFolder = [this](const QString &start) { return chooseFolder(QString(), start); };
    actions.warn = [this](const QString &text) { message(text, MessageIcon::Warning); };
    actions.openFolder = [this](const QString &folder) { openExternal(folder); };
    // Opens projects.html in the help file's folder, for example a/b/index.html leads to
    // a/b/projects.html. An empty help file makes the button do nothing.
    actions.help = [this] {
        if (!m_helpFile.isEmpty())
            openExternal(QFileInfo(m_helpFile).path() + QStringLiteral("/projects.html"));
    };
    return actions;
}

std::optional<BackupChoice> QtDialogs::chooseBackup(const QStringList &projects,
                                                    const QString &initialFolder)
{
    BackupDialog dialog(translator(), projects, initialFolder, projectFolderActions(), m_parent);
    // Any result other than Accepted, including closing the window, returns no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<ImportChoice>
QtDialogs::chooseImport(const QString &initialFolder, int initialMode,
                        const std::function<QStringList(const QString &)> &listProjects)
{
    ImportDialog dialog(translator(), initialFolder, initialMode, listProjects,
                        projectFolderActions(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<QStringList> QtDialogs::openFiles(const FileDialogRequest &request)
{
    const QStringList files
            = QFileDialog::getOpenFileNames(m_parent, request.title, request.initialPath, request.filter);
    // Qt returns an empty list on cancel, so selecting nothing is treated as a cancel.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

std::optional<QString> QtDialogs::saveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.initialPath, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The caller asks its own overwrite question, in the program's language.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Returns only the first selected file; an accepted dialog with no selection still counts as a
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::chooseFolder(const QString &title, const QString &startFolder)
{
    // A non-empty start folder replaces the remembered one. An empty one reopens at the last start
    // folder, because the folder the user picks is never stored.
    if (!startFolder.isEmpty())
        m_folderStart = startFolder;
    QString caption = title;
    if (caption.isEmpty())
        caption = m_translator ? m_translator->Translate("Select Folder", kTitleBuffer)
                               : QStringLiteral("Select Folder");
    const QString folder = QFileDialog::getExistingDirectory(m_parent, caption, m_folderStart);
    if (folder.isEmpty())
        return std::nullopt;
    return fs::withTrailingSeparator(folder);
}

bool QtDialogs::openExternal(const QString &target)
{
    // The desktop's program for the file or address, through xdg-open, so
    // that a browser or file manager that cannot start is said, with the
    // command, instead of nothing happening.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    // An existing path becomes a file URL and anything else is parsed as an address. The callback
    // captures a guarded parent and a copy of the caption instead of this. If the parent widget
    // has been deleted, the QPointer is null and the warning appears without a parent.
    const QPointer<QWidget> parent(m_parent);
    const QString caption = m_caption;
    launchProgram(QStringLiteral("xdg-open"), {url.toString()}, m_parent,
                  [parent, caption](const QString &problem) {
                      QMessageBox::warning(parent, caption, problem);
                  });
    // Always returns true; any problem reaches the user only through the warning callback.
    return true;
}

} // namespace vexora

namespace vexora {

UploadFilesChoice QtDialogs::chooseUploadFiles(const UploadFilesRequest &request)
{
    // Without an application the dialog is not shown: the request's folder and showAfterBuild come
    // back unchanged, and every other field keeps its default.
    if (!m_app) {
        UploadFilesChoice exit;
        exit.folder = request.folder;
        exit.showAfterBuild = request.showAfterBuild;
        return exit;
    }
    UploadFilesDialog dialog(*m_app, request, m_parent);
    // The exec result is ignored, so the dialog's choice is returned however the dialog was
    // closed.
    dialog.exec();
    return dialog.choice();
}

} // namespace vexora
