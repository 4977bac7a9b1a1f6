#pragma once

#include "app/Dialogs.h"
#include "platform/Locale.h"
#include "platform/ProgramFolders.h"

#include <QStringList>

#include <functional>

namespace vexora {

// The dialogs of a run without a display: nothing is ever shown. A message box
// becomes an error line, a question gets the answer that lets the run go on (Yes),
// and an input dialog is cancelled.
class HeadlessDialogs : public Dialogs
{
public:
    // Where messages go; until set, to standard error.
    void setMessageSink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }

    void message(const QString &text, MessageIcon icon) override;
    Answer question(const QString &text, Buttons buttons = Buttons::YesNo) override;
    std::optional<QString> inputText(const TextInputRequest &request) override;
    std::optional<PasswordPair> setPassword(const SetPasswordRequest &request) override;
    std::optional<BackupChoice> chooseBackup(const QStringList &projects,
                                             const QString &initialFolder) override;
    std::optional<ImportChoice>
    chooseImport(const QString &initialFolder, int initialMode,
                 const std::function<QStringList(const QString &)> &listProjects) override;
    std::optional<QStringList> openFiles(const FileDialogRequest &request) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &startFolder) override;
    bool openExternal(const QString &target) override;
    UploadFilesChoice chooseUploadFiles(const UploadFilesRequest &request) override;

private:
    std::function<void(const QString &)> m_sink;
};

// The unattended run without any window, as a crontab entry starts it: indexes
// the projects of "-i:" one after the other, prints the log lines on standard
// output, and returns 0 when every project finished, 1 otherwise (2 when no
// project was named). Needs a running QCoreApplication.
int runHeadless(const QStringList &arguments, const ProgramFolders &folders,
                const SystemLocale &locale);

} // namespace vexora
