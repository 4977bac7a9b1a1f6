/*
 * Starts external programs without a parent window and reports early failures. launchProgram wires
 * a QProcess's error and finish signals to a callback; openInTextEditor builds the command from
 * VISUAL, EDITOR or xdg-open and passes it on. Each process deletes itself once it has failed to
 * start or has finished.
 */
#include "platform/TextEditor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <memory>

namespace vexora {

namespace {

// A program that fails later than this (a browser the user closes) is not
// reported: by then it has shown itself.
constexpr qint64 kReportWithinMs = 10000;

QStringList editorCommand()
{
    // VISUAL is tried before EDITOR, and a value such as "code --wait" is split into words; the
    // fallback keeps the list non-empty, which takeFirst in openInTextEditor relies on.
    for (const char *variable : { "VISUAL", "EDITOR" }) {
        const QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
        if (!command.isEmpty())
            return command;
    }
    return { QStringLiteral("xdg-open") };
}

QString commandLine(const QString &program, const QStringList &arguments)
{
    // Words are joined with single spaces, without quoting, only for the messages.
    QStringList words { program };
    words += arguments;
    return words.join(QLatin1Char(' '));
}

} // namespace

void launchProgram(const QString &program, const QStringList &arguments, QObject *context,
                   std::function<void(const QString &problem)> failed)
{
    // No parent: the program must not end with the window that started it.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // What it says on its error output is read as it comes (a full pipe would
    // hold the program), and the end of it kept for a failure.
    auto said = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, said] {
        *said += process->readAllStandardError();
        // Only the last 2000 bytes are kept: after 2500 bytes arrive, the first 500 are dropped.
        if (said->size() > 2000)
            *said = said->right(2000);
    });
    const QString command = commandLine(program, arguments);
    const QPointer<QObject> receiver(context);
    const bool bound = context != nullptr;
    const auto report = [receiver, bound, failed](const QString &problem) {
        // When a context was given, the callback runs only while that object still exists; with no
        // context it runs whenever it is set.
        if ((receiver || !bound) && failed)
            failed(problem);
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, command, report](QProcess::ProcessError error) {
                         // Other errors, such as a crash, also end in finished, which reports them
                         // and deletes the process.
                         if (error != QProcess::FailedToStart)
                             return;
                         report(QStringLiteral("The command \"%1\" cannot be started: %2")
                                        .arg(command, process->errorString()));
                         // A process that never started emits no finished signal, so it is deleted
                         // here.
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, command, report, started, said](int code, QProcess::ExitStatus status) {
                         const bool failedNow = status != QProcess::NormalExit || code != 0;
                         // A nonzero code or abnormal exit is reported only within the first ten
                         // seconds, after the error output still unread is added.
                         if (failedNow && started->elapsed() < kReportWithinMs) {
                             *said += process->readAllStandardError();
                             const QString text = QString::fromLocal8Bit(*said).trimmed();
                             report(QStringLiteral("The command \"%1\" failed (exit status %2)%3")
                                            .arg(command)
                                            .arg(code)
                                            .arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text));
                         }
                         process->deleteLater();
                     });
    // Both redirections take effect only because they are set before start.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
}

void openInTextEditor(const QString &file, QObject *context,
                      std::function<void(const QString &problem)> failed)
{
    QStringList arguments = editorCommand();
    const QString program = arguments.takeFirst();
    // With EDITOR set to "code --wait", the program is code and its arguments are --wait and the
    // file.
    arguments.append(file);
    launchProgram(program, arguments, context, std::move(failed));
}

} // namespace vexora
