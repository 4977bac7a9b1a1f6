/*
 * Copies, moves and deletes the files chosen in the upload files dialog, asking the user through
 * the application's Dialogs. Each failure is shown as a message and the remaining files are still
 * handled. Both functions return only the number of files actually copied, moved or removed.
 */
#include "app/FileCommands.h"

#include "app/Dialogs.h"
#include "app/VexoraApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexora {

int CopyFilesTo(VexoraApp &app, const QStringList &files, const QString &folder, bool move)
{
    int done = 0;
    for (const QString &file : files) {
        const QFileInfo source(file);
        const QString target = QDir(folder).filePath(source.fileName());
        // QFileInfo equality compares the two files' paths, so copying a file into its own folder
        // is skipped without any question.
        if (QFileInfo(target) == source)
            continue; // onto itself: nothing to do
        if (QFileInfo::exists(target)) {
            const Answer answer = app.dialogs().question(
                QStringLiteral("%1 %2").arg(target, app.Translate("already exist! Do you want to overwrite it?")),
                Buttons::YesNoCancel);
            // Cancel stops the loop and returns the count of files handled so far.
            if (answer == Answer::Cancel)
                break;
            if (answer == Answer::No)
                continue;
            // QFile::copy and rename do not replace an existing file, so the old one is removed
            // first. If that removal fails, the copy or move below fails and is reported.
            QFile::remove(target);
        }
        QFile from(file);
        const bool ok = move ? from.rename(target) : from.copy(target);
        if (!ok) {
            app.dialogs().message(QStringLiteral("%1 '%2' → '%3' failure! \n%4")
                                      .arg(app.Translate(move ? "File Move" : "File Copy"), file, target,
                                          from.errorString()));
            continue;
        }
        ++done;
    }
    return done;
}

int DeleteFiles(VexoraApp &app, const QStringList &files)
{
    if (files.isEmpty())
        return 0;
    // Any answer other than Yes, including closing the question, deletes nothing.
    if (app.dialogs().question(app.Translate("Are you sure to delete selected files") + u'?') != Answer::Yes)
        return 0;
    int done = 0;
    for (const QString &file : files) {
        QFile target(file);
        // remove is tried only when moving to the trash fails, so the error shown afterwards comes
        // from remove.
        if (target.moveToTrash() || target.remove()) {
            ++done;
            continue;
        }
        app.dialogs().message(
            QStringLiteral("%1 '%2' failure! \n%3").arg(app.Translate("File Delete"), file, target.errorString()));
    }
    return done;
}

} // namespace vexora
