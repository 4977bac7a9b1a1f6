/*
 * Handles the file-dialog side of importing and exporting an option list. listFileRequest builds
 * the caption, the text-file filter and the default file name. importListFile or exportListFile
 * asks for a path, passes it to the caller's read or write work, and shows a warning with that
 * work's error text when the work fails. Export also asks before it overwrites an existing file.
 * plainCaption removes access-key marks and trailing dots so that a button label can serve as a
 * dialog title.
 */
#include "app/ListFileCommands.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vexora {

namespace {

// The caption key is the button's own text, so the dialog title matches the button once
// plainCaption drops its "&". A default name such as "noindexlist" is offered as
// "noindexlist.txt".
FileDialogRequest listFileRequest(const VexoraApp &app, const char *captionKey, const QString &defaultName)
{
    FileDialogRequest request;
    request.title = plainCaption(app.Translate(captionKey, kTitleBuffer));
    request.filter = QStringLiteral("TEXT Files (*.txt)");
    request.initialPath = defaultName + QStringLiteral(".txt");
    request.defaultSuffix = QStringLiteral("txt");
    return request;
}

} // namespace

QString plainCaption(QString text)
{
    // "Open(&O)", as Chinese and Japanese mark an access key, loses the whole mark.
    static const QRegularExpression markedKey(QStringLiteral("\\s*[(\uFF08]&[^&][)\uFF09]"));
    // The bracketed mark goes first; if the lone "&" were removed first, "Open(&O)" would be left
    // as "Open(O)". A plain mark such as "E&xport" is handled by the next line and becomes
    // "Export".
    text.remove(markedKey);
    text.remove(QLatin1Char('&'));
    // Every trailing dot is dropped, so "Save As..." becomes "Save As".
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool importListFile(VexoraApp &app, const QString &defaultName, const ListFileWork &read)
{
    const std::optional<QStringList> files
            = app.dialogs().openFiles(listFileRequest(app, "&Import", defaultName));
    // An empty choice counts as a cancel. Only the first chosen file is read.
    if (!files || files->isEmpty())
        return false;
    const QString &path = files->constFirst();
    QString error;
    // The read work fills in error itself. On success nothing is shown.
    if (read(path, &error))
        return true;
    app.dialogs().message(QStringLiteral("Open file '%1' failure! \n%2").arg(path, error),
                          MessageIcon::Warning);
    return false;
}

bool exportListFile(VexoraApp &app, const QString &defaultName, const ListFileWork &write)
{
    const std::optional<QString> path = app.dialogs().saveFile(listFileRequest(app, "E&xport", defaultName));
    if (!path || path->isEmpty())
        return false;
    // An existing file is replaced only after a Yes. Any other answer ends the export without a
    // message.
    if (QFileInfo::exists(*path)) {
        const QString question = QStringLiteral("\"%1\" %2").arg(
                *path, app.Translate("already exist! Do you want to overwrite it?"));
        if (app.dialogs().question(question) != Answer::Yes)
            return false;
    }
    QString error;
    if (write(*path, &error))
        return true;
    app.dialogs().message(QStringLiteral("Write file '%1' failure! \n%2").arg(*path, error),
                          MessageIcon::Warning);
    return false;
}

} // namespace vexora
