#pragma once

#include "app/Dialogs.h"

class QWidget;

namespace vexora {

// The dialog interface answered with Qt's standard dialogs.
class QtDialogs : public Dialogs
{
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    void setCaption(const QString &caption) { m_caption = caption; }

    void message(const QString &text, MessageIcon icon) override;
    Answer question(const QString &text) override;
    std::optional<QString> inputText(const TextInputRequest &request) override;
    std::optional<PasswordPair> setPassword(const SetPasswordRequest &request) override;
    std::optional<BackupChoice> chooseBackup(const QStringList &projects,
                                             const QString &initialFolder) override;
    std::optional<ImportChoice>
    chooseImport(const QString &initialFolder, int initialMode,
                 const std::function<QStringList(const QString &)> &listProjects) override;
    bool openExternal(const QString &target) override;

private:
    QWidget *m_parent = nullptr;
    QString m_caption = QStringLiteral("Vexora");
};

} // namespace vexora
