#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vexora {

enum class MessageIcon { None, Information, Warning, Question };
enum class Answer { Yes, No, Cancel };
// A yes-or-no question offers Yes and No; one whose Cancel undoes the command
// (closing, leaving an edited file) offers Cancel too.
enum class Buttons { YesNo, YesNoCancel };

struct TextInputRequest
{
    QString title;
    QString label;
    QString prompt; // the explanation shown below the field
    QString initial;
    bool masked = false;
};

struct SetPasswordRequest
{
    QString title;
    QString label;
    QString retypeLabel;
    QString prompt;
};

struct PasswordPair
{
    QString password;
    QString retyped;
};

// A file dialog: the filter is written as Qt writes it, "HTML Files (*.htm *.html);;All Files (*)".
struct FileDialogRequest
{
    QString title;
    QString filter;
    QString initialPath; // a folder, or a file name to preset
    QString defaultSuffix; // save dialogs: added to a name typed without one
};

// The filter of the dialogs that choose web pages to change (the search box and
// the page search engine).
inline constexpr char kWebPagesFilter[]
    = "Possible HTML Files (*.htm;*.html;*.shtm;*.shtml;*.asp;*.aspx;*.php;*.php2;*.php3) "
      "(*.htm *.html *.shtm *.shtml *.asp *.aspx *.php *.php2 *.php3 *.stm *.cfm *.cfml "
      "*.xhtml *.phtml *.xml *.htt *.htx *.pvx *.jsp);;ALL Files (*)";

struct BackupChoice
{
    QStringList projects; // ticked, in list order
    QString targetFolder;
};

struct ImportChoice
{
    QString sourceFolder;
    QStringList projects; // ticked, in list order
    int overwriteMode = 0; // 0 Ask, 1 Skip, 2 Replace, 3 Rename
};

// The upload files dialog: the folder it shows first, the names it ticks there,
// and the first state of its "Show upload dialog when building finished" box.
struct UploadFilesRequest
{
    QString folder;
    QStringList ticked;
    bool showAfterBuild = false;
};

struct UploadFilesChoice
{
    enum class Button { Upload, ConfigFtp, Exit };
    Button button = Button::Exit;
    QString folder; // the folder shown when the dialog closed
    QStringList names; // Upload: the ticked files, in list order
    bool showAfterBuild = false; // the box when the dialog closed
};

// Everything the GUI-free code asks of the person at the screen. The desktop
// shell answers with Qt dialogs, the unattended run without any dialog, and the
// tests with scripted answers. Every caption is the application title.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void message(const QString &text, MessageIcon icon = MessageIcon::Warning) = 0;
    // Only Yes proceeds; closing the question is No, or Cancel where offered.
    virtual Answer question(const QString &text, Buttons buttons = Buttons::YesNo) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputText(const TextInputRequest &request) = 0;
    virtual std::optional<PasswordPair> setPassword(const SetPasswordRequest &request) = 0;
    // The backup dialog over the given projects; starts in initialFolder.
    virtual std::optional<BackupChoice> chooseBackup(const QStringList &projects,
                                                     const QString &initialFolder) = 0;
    // The import dialog; listProjects lists the importable projects of a folder.
    virtual std::optional<ImportChoice>
    chooseImport(const QString &initialFolder, int initialMode,
                 const std::function<QStringList(const QString &)> &listProjects) = 0;
    // Existing files to open, in the order chosen; nullopt when cancelled.
    virtual std::optional<QStringList> openFiles(const FileDialogRequest &request) = 0;
    // A file to write; the caller asks before overwriting. nullopt when cancelled.
    virtual std::optional<QString> saveFile(const FileDialogRequest &request) = 0;
    // The folder browser: the chosen folder with a trailing "/", nullopt when
    // cancelled. An empty title stands for "Select Folder".
    virtual std::optional<QString> chooseFolder(const QString &title, const QString &startFolder) = 0;
    // Opens a page, folder, address or e-mail in the desktop's program for it.
    virtual bool openExternal(const QString &target) = 0;
    // The upload files dialog; it closes with one of its buttons.
    virtual UploadFilesChoice chooseUploadFiles(const UploadFilesRequest &request) = 0;
};

} // namespace vexora
