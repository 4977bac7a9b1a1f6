/*
 * Implements the index, build, upload and run commands in one function, runProjects, which differs
 * only in its help text and in the step run for each project. It parses the shared options, turns
 * the NAME arguments into an AutoRunList with one shared password, and hands the list to the
 * application's unattended run. The application calls the step lambda for each project. That
 * lambda reports the projects that have ended and starts indexing, a build or an upload. The Qt
 * event loop runs until closeRequested exits it, while StopSignals turns Ctrl+C into a graceful
 * stop or, the second time, an immediate exit. After the loop the exit status is worked out and,
 * with --json, a summary is printed.
 */
#include "app/cli/RunCommands.h"

#include "app/IndexingController.h"
#include "app/cli/CommandContext.h"
#include "app/cli/RunProgress.h"
#include "app/cli/StopSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace vexora::cli {

namespace {

// Appended to each command's own help, so all four commands describe the same shared options.
constexpr char kCommonOptions[]
    = "\n"
      "  --json                a summary of each project as JSON on standard output\n"
      "  -q, --quiet           no progress, no error lines and no notes; a failed\n"
      "                        project is still told\n"
      "  -v, --verbose         the lines of the run's log (on standard output, or\n"
      "                        standard error with --json)\n"
      "  --password-file=FILE  the password of protected projects, as the first\n"
      "                        line of FILE (- reads it from standard input)\n"
      "  -h, --help            show this help and exit\n"
      "\n"
      "On a terminal, a line on standard error tells the progress: files done,\n"
      "errors, files a second, and for a folder the time left; otherwise plain\n"
      "lines tell each step's end. Ctrl+C stops indexing, keeping the index whole,\n"
      "and gives up the projects not begun (a second Ctrl+C stops at once).\n"
      "Exit status: 0 when every project finished, 1 when any failed, 2 for a\n"
      "wrong command line or an unknown project, 128 and the signal when stopped.\n";

constexpr char kIndexHelp[]
    = "Usage: vexora index [OPTION]... NAME...\n"
      "\n"
      "Indexes the projects NAME one after the other: the pages of a folder that\n"
      "changed, or of a site those its server says changed. The search engine is\n"
      "not built (see 'vexora build' and 'vexora run').\n"
      "\n"
      "  --all                 index every page again\n";

constexpr char kBuildHelp[]
    = "Usage: vexora build [OPTION]... NAME...\n"
      "\n"
      "Builds the search engine of each project NAME from its index into its\n"
      "output folder. Nothing is uploaded.\n";

constexpr char kUploadHelp[]
    = "Usage: vexora upload [OPTION]... NAME...\n"
      "\n"
      "Sends the built search engine of each project NAME to the server of its\n"
      "Output > Upload options (vexora set NAME \"Output Advanced\" UploadFTPHost\n"
      "HOST, and so on): the files the build makes and those of its template set\n"
      "(which the project may leave out once the server folder has them).\n";

constexpr char kRunHelp[]
    = "Usage: vexora run [OPTION]... NAME...\n"
      "\n"
      "Indexes each project NAME, then builds and uploads its search engine when\n"
      "its options say so (Index > Advanced, Output > Upload), as the unattended\n"
      "run vexora -i:NAME,... does.\n"
      "\n"
      "  --all                 index every page again\n";

// The files the upload command sends: those the window's Upload command
// ticks (the standard output names and the template files the server folder
// needs), and the parts of a large search data file.
QStringList uploadNames(VexoraApp &app, UploadController &upload)
{
    // Takes the standard output names that exist in the output folder, then the webdata-* files
    // sorted by name. withTemplateFiles then adds the template files the upload needs.
    const QDir output(QFile::decodeName(app.options().OutputPath));
    QStringList names;
    for (const QString &name : UploadController::standardOutputNames())
        if (output.exists(name))
            names << name;
    names << output.entryList({ QStringLiteral("webdata-*") }, QDir::Files, QDir::Name);
    return upload.withTemplateFiles(names);
}

} // namespace

int runProjects(CommandContext &c, const QStringList &arguments, RunSteps steps)
{
    QCommandLineParser &p = c.parser();
    // Run is the fallback for any steps value other than the three named.
    const char *help = steps == RunSteps::Index ? kIndexHelp
        : steps == RunSteps::Build              ? kBuildHelp
        : steps == RunSteps::Upload             ? kUploadHelp
                                                : kRunHelp;
    const QByteArray fullHelp = QByteArray(help) + kCommonOptions;
    p.addOption(QCommandLineOption(QStringLiteral("json")));
    p.addOption(QCommandLineOption(QStringList { QStringLiteral("q"), QStringLiteral("quiet") }));
    p.addOption(QCommandLineOption(QStringList { QStringLiteral("v"), QStringLiteral("verbose") }));
    // --all is added only for index and run, so for build or upload parse rejects it as an unknown
    // option.
    const bool reindexable = steps == RunSteps::Index || steps == RunSteps::Run;
    if (reindexable)
        p.addOption(QCommandLineOption(QStringLiteral("all")));
    c.addPasswordOption();
    if (const std::optional<int> over = c.parse(arguments, fullHelp.constData(), 1, -1))
        return *over;
    const bool json = p.isSet(QStringLiteral("json"));
    const bool quiet = p.isSet(QStringLiteral("quiet"));
    const bool verbose = p.isSet(QStringLiteral("verbose"));
    if (quiet && verbose)
        return c.usage(QStringLiteral("--quiet and --verbose exclude each other"));
    const bool all = reindexable && p.isSet(QStringLiteral("all"));

    AutoRunList list;
    // The first unknown project returns kWrongUsage before anything runs.
    for (const QString &name : c.positional()) {
        const std::optional<QString> project = c.existingProject(name);
        if (!project)
            return kWrongUsage;
        TASKPROJECTSNODE entry;
        entry.name = *project;
        list.push_back(entry);
    }
    // One password serves every project in the list; no password ends the command with kFailed.
    const std::optional<QString> password = c.password();
    if (!password)
        return kFailed;
    for (TASKPROJECTSNODE &entry : list)
        entry.password = *password;

    VexoraApp &app = c.app();
    // A message of the run is one of its error lines, as in the unattended run.
    c.dialogs().setMessageSink([&app](const QString &text) { app.logError(text); });
    IndexingController indexing(app);
    // Rows of indexed files are not kept, and are counted only when progress is shown.
    indexing.indexFiles().setKeepRows(false);
    indexing.indexFiles().setCountRows(!quiet);
    app.log().setKeepText(false);
    // The application is given the controller before startUp, because the step lambda drives it.
    app.setIndexing(&indexing);

    RunProgress::Settings settings;
    // Whether standard error is a terminal chooses between a live progress line and plain lines at
    // the end of each step.
    settings.terminal = ::isatty(fileno(stderr)) != 0;
    settings.quiet = quiet;
    settings.verbose = verbose;
    // With --json the log goes to standard error, so standard output holds only the JSON.
    settings.logStream = json ? stderr : stdout;
    RunProgress progress(app, indexing, settings);

    UploadController &upload = indexing.build().upload();
    // Called by the application for each project in turn; it returns whether the step started.
    // Ended projects are reported first, so each result prints before the next project begins.
    app.setAutoRunStep([&]() -> bool {
        progress.reportEnded(app.autoRunList());
        switch (steps) {
        case RunSteps::Index:
        case RunSteps::Run:
            indexing.setBuildAfterIndexing(steps == RunSteps::Run);
            // The expected number of folder files, used for the time left, is computed only when
            // progress is shown; 0 otherwise.
            progress.beginIndexing(quiet ? 0 : expectedFolderFiles(app));
            return indexing.StartIndexing(all);
        case RunSteps::Build:
            // Only the build: the project's automatic upload is left out of
            // this run. The options in memory are never saved by a build.
            app.options().UploadAutoUpload = 0;
            return indexing.build().StartBuild();
        case RunSteps::Upload:
            return upload.StartUpload(
                QFile::decodeName(app.options().OutputPath), uploadNames(app, upload));
        }
        return false;
    });
    // Queued, so the event loop exits after the current event has been handled.
    QObject::connect(
        &app, &VexoraApp::closeRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    // Ctrl+C gives up the projects not begun and stops indexing as the Stop
    // button does, so that the index stays whole; a build or an upload ends
    // first. A second Ctrl+C ends the program at once.
    StopSignals stopper;
    int stoppedBy = 0;
    // A second signal calls _exit with 128 plus the signal number, skipping all cleanup: SIGINT
    // (2) gives 130.
    QObject::connect(&stopper, &StopSignals::stopRequested, &app, [&](int signal, int count) {
        if (count > 1) {
            printText(stderr, QStringLiteral("\nvexora: stopped\n"));
            ::_exit(128 + signal);
        }
        // The first signal marks every pending project Failed, so none of them is started. Only
        // indexing is stopped; a build or an upload runs to its end.
        stoppedBy = signal;
        for (TASKPROJECTSNODE &entry : app.autoRunList())
            if (entry.state == TASKPROJECTSNODE::Pending)
                entry.state = TASKPROJECTSNODE::Failed;
        progress.printAbove(QStringLiteral(
            "vexora: stopping when the current step allows (Ctrl+C again stops at once)"));
        if (indexing.isIndexing())
            indexing.StopIndexing();
    });
    app.startUp(list);
    QCoreApplication::exec();
    // Reports the last project, whose end no later step call would report.
    progress.reportEnded(app.autoRunList());
    // A stop overrides the run's own status: 128 plus the signal, or else the status the
    // application computed.
    const int status = stoppedBy ? 128 + stoppedBy : app.autoRunExitStatus();
    if (json)
        printText(stdout,
            QString::fromUtf8(QJsonDocument(
                QJsonObject { { QStringLiteral("projects"), progress.summary(app.autoRunList()) },
                    { QStringLiteral("status"), status } })
                                  .toJson(QJsonDocument::Indented)));
    return status;
}

} // namespace vexora::cli
