#pragma once

#include "app/Dialogs.h"

class QWidget;

namespace vexora {
class Translator;
class VexoraApp;
struct ProjectFolderActions;
}

namespace vexora {

// The dialog interface answered with Qt's standard dialogs.
class QtDialogs : public Dialogs
{
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    void setCaption(const QString &caption) { m_caption = caption; }
    void setTranslator(const Translator *translator) { m_translator = translator; }
    // The program's help file; the Help buttons of the backup and import dialogs
    // open the projects page beside it.
    void setHelpFile(const QString &helpFile) { m_helpFile = helpFile; }
    // The upload files dialog works on the application's files and settings.
    void setApplication(VexoraApp *app) { m_app = app; }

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
    ProjectFolderActions projectFolderActions();
    const Translator &translator() const;

    QWidget *m_parent = nullptr;
    QString m_caption = QStringLiteral("Vexora");
    const Translator *m_translator = nullptr;
    QString m_folderStart; // the folder browser opens where it was last started
    QString m_helpFile;
    VexoraApp *m_app = nullptr;
};

} // namespace vexora
