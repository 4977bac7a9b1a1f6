#include "support/ScriptedDialogs.h"

namespace vexora::test {

namespace {

template<class T>
T next(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

void ScriptedDialogs::message(const QString &text, MessageIcon icon)
{
    messages.push_back({text, icon});
}

Answer ScriptedDialogs::question(const QString &text, Buttons buttons)
{
    questions.append(text);
    questionButtons.push_back(buttons);
    return next(answers, Answer::Yes);
}

std::optional<QString> ScriptedDialogs::inputText(const TextInputRequest &request)
{
    inputRequests.push_back(request);
    return next(inputs, std::optional<QString>());
}

std::optional<PasswordPair> ScriptedDialogs::setPassword(const SetPasswordRequest &)
{
    return next(passwordPairs, std::optional<PasswordPair>());
}

std::optional<BackupChoice> ScriptedDialogs::chooseBackup(const QStringList &, const QString &)
{
    return next(backups, std::optional<BackupChoice>());
}

std::optional<ImportChoice>
ScriptedDialogs::chooseImport(const QString &, int, const std::function<QStringList(const QString &)> &)
{
    return next(imports, std::optional<ImportChoice>());
}

std::optional<QStringList> ScriptedDialogs::openFiles(const FileDialogRequest &request)
{
    fileRequests.push_back(request);
    return next(openedFiles, std::optional<QStringList>());
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogRequest &request)
{
    fileRequests.push_back(request);
    return next(savedFiles, std::optional<QString>());
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString &title, const QString &)
{
    folderTitles.append(title);
    return next(folders, std::optional<QString>());
}

UploadFilesChoice ScriptedDialogs::chooseUploadFiles(const UploadFilesRequest &request)
{
    uploadRequests.push_back(request);
    if (uploadChoices.empty()) {
        UploadFilesChoice exit;
        exit.folder = request.folder;
        exit.showAfterBuild = request.showAfterBuild;
        return exit;
    }
    UploadFilesChoice choice = uploadChoices.front();
    uploadChoices.pop_front();
    return choice;
}

bool ScriptedDialogs::openExternal(const QString &target)
{
    opened.append(target);
    return true;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList out;
    for (const Message &m : messages)
        out.append(m.text);
    return out;
}

} // namespace vexora::test
