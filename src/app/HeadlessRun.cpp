/*
 * Runs the program without a window. The command line must carry -i; a VexoraApp is then wired to
 * HeadlessDialogs and to standard output, and the event loop runs until closeRequested ends it.
 * Dialog calls never wait for anyone: messages become error lines, questions get Yes, choosers
 * return nothing, and the upload choice repeats its request. Log lines reach printLine through the
 * log model's written signal. After the loop, each auto-run entry's outcome is printed and the
 * app's exit status is returned.
 */
#include "app/HeadlessRun.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace vexora {

namespace {

// Log lines come in bursts of thousands during a run: they are written at
// once to a terminal, and otherwise (a crontab's log file) at least every
// tenth of a second and at the end.
void printLine(FILE *stream, QString line)
{
    // Shared by every call and invalid until the first flush, so the first line is always flushed.
    static QElapsedTimer sinceFlush;
    static const bool toTerminal = isatty(fileno(stdout)) != 0;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    if (stream != stdout)
        std::fflush(stdout); // keeps the order of the two streams
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (stream != stdout || toTerminal || !sinceFlush.isValid() || sinceFlush.elapsed() >= 100) {
        std::fflush(stream);
        sinceFlush.start();
    }
}

// The end of a run by a signal (a task's time limit, the computer shutting
// down) is the last line of its log.
extern "C" void stopBySignal(int signal)
{
    static const char text[] = "vexora: stopped by a signal before the run was over\n";
    // Only write is called here, because stdio and Qt calls are not async-signal-safe inside a
    // handler; its result is ignored.
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text, sizeof text - 1);
    // The default action is restored and the signal raised again, so the process still ends the
    // way that signal would end it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

void HeadlessDialogs::message(const QString &text, MessageIcon)
{
    if (m_sink)
        m_sink(text);
    else
        printLine(stderr, text);
}

// Yes for every question, whatever buttons it offers.
Answer HeadlessDialogs::question(const QString &, Buttons)
{
    return Answer::Yes;
}

std::optional<QString> HeadlessDialogs::inputText(const TextInputRequest &)
{
    return std::nullopt;
}

std::optional<PasswordPair> HeadlessDialogs::setPassword(const SetPasswordRequest &)
{
    return std::nullopt;
}

std::optional<BackupChoice> HeadlessDialogs::chooseBackup(const QStringList &, const QString &)
{
    return std::nullopt;
}

std::optional<ImportChoice>
HeadlessDialogs::chooseImport(const QString &, int, const std::function<QStringList(const QString &)> &)
{
    return std::nullopt;
}

std::optional<QStringList> HeadlessDialogs::openFiles(const FileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> HeadlessDialogs::saveFile(const FileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> HeadlessDialogs::chooseFolder(const QString &, const QString &)
{
    return std::nullopt;
}

bool HeadlessDialogs::openExternal(const QString &)
{
    return false;
}

// The request's own folder and showAfterBuild are taken back unchanged, as if the user had
// accepted them.
UploadFilesChoice HeadlessDialogs::chooseUploadFiles(const UploadFilesRequest &request)
{
    UploadFilesChoice choice;
    choice.folder = request.folder;
    choice.showAfterBuild = request.showAfterBuild;
    return choice;
}

int runHeadless(const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale)
{
    const CCommandLineInfoEx commandLine = CCommandLineInfoEx::parse(arguments);
    QString projectsOption;
    // Without -i nothing is printed on standard output, and the status is 2.
    if (!commandLine.GetOption(QStringLiteral("i"), &projectsOption)) {
        printLine(stderr, QStringLiteral("vexora: without a display, name the projects to index: "
                                         "vexora -i:project[,project...] (see vexora --help)"));
        return 2;
    }
    // Many runs may append to one log: each begins and ends with its time.
    printLine(stdout, QStringLiteral("vexora %1: run started %2").arg(QLatin1String(kProgramVersion + 1), now()));
    QString error;
    if (!resolveAutoRunValue(projectsOption, &error)) {
        printLine(stderr, QStringLiteral("vexora: the list of projects cannot be read: %1").arg(error));
        return 1;
    }
    // The handlers are installed only once a run is certain, so a stopped run still leaves its
    // last line.
    std::signal(SIGTERM, stopBySignal);
    std::signal(SIGHUP, stopBySignal);

    HeadlessDialogs dialogs;
    VexoraApp app(folders, locale, dialogs);
    QObject::connect(&app.log(), &OutputLogModel::written,
                     [](const QString &line, int) { printLine(stdout, line); });
    // From here on, messages go to the app's error log instead of standard error.
    dialogs.setMessageSink([&app](const QString &text) { app.logError(text); });
    app.initialize();

    IndexingController indexing(app);
    // Nothing displays the rows or the log text, so neither is kept in memory during a long run.
    indexing.indexFiles().setKeepRows(false);
    app.log().setKeepText(false);
    app.setIndexing(&indexing);

    bool closed = false;
    // closed keeps a second closeRequested from calling exit again; the loop ends only when
    // confirmClose agrees.
    QObject::connect(&app, &VexoraApp::closeRequested, &app, [&] {
        if (!closed && app.confirmClose()) {
            closed = true;
            QCoreApplication::exit(0);
        }
    });
    app.startUp(commandLine);
    // An empty list here means -i named nothing: the status is 2 and the event loop is never
    // entered.
    if (app.autoRunList().empty()) {
        printLine(stderr, QStringLiteral("vexora: the option -i names no project"));
        return 2;
    }
    QCoreApplication::exec();
    app.shutDown();
    // Every state other than Finished is reported as failed. An empty name, or one without a
    // folder, also names the projects folder that was searched.
    for (const TASKPROJECTSNODE &entry : app.autoRunList()) {
        QString outcome = entry.state == TASKPROJECTSNODE::Finished ? QStringLiteral("finished")
                                                                    : QStringLiteral("failed");
        if (entry.name.isEmpty() || !fs::isFolder(app.projects().projectFolder(entry.name)))
            outcome += QStringLiteral(" (no such project in %1)").arg(app.settings().ProjectsDir);
        printLine(stdout, QStringLiteral("vexora: project \"%1\" %2").arg(entry.name, outcome));
    }
    const int status = app.autoRunExitStatus();
    printLine(stdout, QStringLiteral("vexora: run ended %1 with exit status %2").arg(now()).arg(status));
    std::fflush(stdout);
    return status;
}

} // namespace vexora
