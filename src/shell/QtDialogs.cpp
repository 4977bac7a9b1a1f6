#include "shell/QtDialogs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace vexora {

void QtDialogs::message(const QString &text, MessageIcon icon)
{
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

Answer QtDialogs::question(const QString &text)
{
    switch (QMessageBox::question(m_parent, m_caption, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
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
    const QString label = request.prompt.isEmpty() ? request.label
                                                   : request.label + QLatin1Char('\n') + request.prompt;
    const QString text = QInputDialog::getText(m_parent, request.title, label,
                                               request.masked ? QLineEdit::Password : QLineEdit::Normal,
                                               request.initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<PasswordPair> QtDialogs::setPassword(const SetPasswordRequest &request)
{
    bool ok = false;
    PasswordPair pair;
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

std::optional<BackupChoice> QtDialogs::chooseBackup(const QStringList &, const QString &)
{
    return std::nullopt; // the backup dialog comes with the full main window
}

std::optional<ImportChoice>
QtDialogs::chooseImport(const QString &, int, const std::function<QStringList(const QString &)> &)
{
    return std::nullopt; // the import dialog comes with the full main window
}

bool QtDialogs::openExternal(const QString &target)
{
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
}

} // namespace vexora
