#pragma once

#include "app/Dialogs.h"

#include <QStringList>

#include <deque>

namespace vexora::test {

// Dialogs answered from scripts: each call takes the next scripted answer (or a
// default when the script is empty) and is recorded for the test to inspect.
class ScriptedDialogs : public Dialogs
{
public:
    struct Message
    {
        QString text;
        MessageIcon icon;
    };

    std::deque<Answer> answers;                       // default Yes
    std::deque<std::optional<QString>> inputs;        // default cancel
    std::deque<std::optional<PasswordPair>> passwordPairs;
    std::deque<std::optional<BackupChoice>> backups;
    std::deque<std::optional<ImportChoice>> imports;
    std::deque<std::optional<QStringList>> openedFiles; // default cancel
    std::deque<std::optional<QString>> savedFiles;
    std::deque<std::optional<QString>> folders;

    std::vector<Message> messages;
    QStringList questions;
    std::vector<Buttons> questionButtons; // of each question

    std::vector<TextInputRequest> inputRequests;
    std::vector<FileDialogRequest> fileRequests;
    QStringList folderTitles;
    QStringList opened;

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
    // Answers from the queue; without one the dialog is left with Exit.
    UploadFilesChoice chooseUploadFiles(const UploadFilesRequest &request) override;
    std::deque<UploadFilesChoice> uploadChoices;
    std::vector<UploadFilesRequest> uploadRequests;

    QStringList messageTexts() const;
};

} // namespace vexora::test
