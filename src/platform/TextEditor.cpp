#include "platform/TextEditor.h"

#include <QProcess>
#include <QStringList>

namespace vexora {

namespace {

QStringList editorCommand()
{
    for (const char *variable : { "VISUAL", "EDITOR" }) {
        const QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
        if (!command.isEmpty())
            return command;
    }
    return { QStringLiteral("xdg-open") };
}

} // namespace

bool openInTextEditor(const QString &file, QString *error)
{
    QStringList arguments = editorCommand();
    QProcess process;
    process.setProgram(arguments.takeFirst());
    arguments.append(file);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = QStringLiteral("Cannot start \"%1\": %2")
                     .arg(process.program(), process.errorString());
    return false;
}

} // namespace vexora
