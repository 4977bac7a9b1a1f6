/*
 * Entry point that scans the command line once from left to right: help and version print and exit
 * at once, a recognised command word hands itself and every later word to the command runner,
 * options set flags or redirect output, and all other words are collected as arguments. After the
 * scan, a headless run without a screenshot goes to the headless runner under a console
 * application. Any other run loads the window code from a separate shared library with dlopen and
 * passes it argc, argv, the collected arguments and the screenshot path.
 */
#include "app/HeadlessRun.h"
#include "app/VexoraApp.h"
#include "app/cli/Commands.h"
#include "platform/LogFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include <dlfcn.h>

namespace {

// Printed before the command overview on --help; the log sizes it names match the two numbers
// passed to appendOutputToLog below.
constexpr char kUsage[] =
        "Usage: vexora [--headless] [--log=FILE] [-i:PROJECT[:PASSWORD][,PROJECT...]|-i:@LISTFILE]\n"
        "       vexora COMMAND [OPTION]... [ARGUMENT]...\n"
        "\n"
        "Builds a search engine for a web site: indexes the pages of a site or of a\n"
        "folder, writes the search page and its data, and uploads them.\n"
        "\n"
        "  -i:LIST       index, build and upload the listed projects one after the\n"
        "                other, then exit; a protected project is written NAME:PASSWORD,\n"
        "                and an item may stand in double quotes\n"
        "  -i:@LISTFILE  the same, with the list read from the file LISTFILE (an\n"
        "                absolute path), which keeps passwords off the command line\n"
        "  --headless    run without any window even when a display is present\n"
        "                (implied when neither DISPLAY nor WAYLAND_DISPLAY is set);\n"
        "                log lines go to standard output\n"
        "  --log=FILE    append the output to the file FILE instead; a file grown\n"
        "                beyond 8 MB keeps only its last 2 MB\n"
        "  --screenshot=FILE\n"
        "                open the window, draw it into the PNG file FILE, and exit\n"
        "  -h, --help    show this help and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "Exit status of an unattended run: 0 when every listed project finished,\n"
        "1 when any failed or was skipped, 2 for a wrong command line.\n"
        "\n"
        "Environment: VEXORA_HOME (projects, logs and settings; default\n"
        "~/.local/share/vexora), VEXORA_RESOURCES (the shipped files),\n"
        "XDG_CONFIG_HOME (the profile, vexora/profile.ini).\n"
        "\n";

using DesktopEntry = int (*)(int &, char **, const QStringList &, const QString &);

// The window lives in a library of its own beside the program (build tree) or
// in the program's library folder (installed).
DesktopEntry loadDesktop(const char *programPath, QString *error)
{
    // The folder holding the program as argv[0] names it, made absolute, so both candidates are
    // built from one base.
    const QString folder = QFileInfo(QFile::decodeName(programPath)).absolutePath();
    // The build-tree path comes first, so a library beside the program wins over an installed one.
    const QString candidates[] = {
        folder + QStringLiteral("/libvexora_desktop.so"),
        folder + QStringLiteral("/../" VEXORA_INSTALL_LIBDIR "/vexora/libvexora_desktop.so"),
    };
    // Only the first candidate that exists is tried: a failed load or lookup there returns at once
    // without trying the next.
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        // RTLD_NOW resolves every symbol now, so a library with unresolved symbols fails here
        // rather than at a later call; RTLD_LOCAL keeps its symbols from serving later loads.
        void *library = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            *error = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
        // The library is never closed, so the returned function pointer stays valid for the rest
        // of the run.
        if (void *entry = dlsym(library, "vexoraRunDesktop"))
            return reinterpret_cast<DesktopEntry>(entry);
        *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    *error = QStringLiteral("libvexora_desktop.so is not installed");
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    QString screenshot;
    // Starts true when neither display variable is set; --headless can only turn it on, never off.
    bool headless = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Options take effect as they are met, so --log redirects output before later words are
    // handled; a log that cannot be opened exits with 1, not 2.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            std::fputs(vexora::cli::commandsOverview(), stdout);
            return 0;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("vexora %s\n", vexora::kProgramVersion + 1);
            return 0;
        }
        if (arg == QLatin1String("--headless")) {
            headless = true;
        } else if (arg.startsWith(QLatin1String("--log="))) {
            // sizeof counts the terminating NUL, so sizeof("--log=") - 1 is 6, the prefix length:
            // "--log=/tmp/v.log" leaves "/tmp/v.log".
            const QString log = arg.mid(int(sizeof("--log=")) - 1);
            QString error;
            // 8 << 20 is 8 MiB and 2 << 20 is 2 MiB, the limits the usage text promises.
            if (!vexora::appendOutputToLog(log, 8 << 20, 2 << 20, &error)) {
                std::fprintf(stderr, "vexora: cannot write the log %s: %s\n", qPrintable(log), qPrintable(error));
                return 1;
            }
        } else if (arg.startsWith(QLatin1String("--screenshot="))) {
            screenshot = arg.mid(int(sizeof("--screenshot=")) - 1);
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "vexora: unknown option '%s'\nTry 'vexora --help'.\n", argv[i]);
            return 2;
        } else if (arguments.isEmpty() && vexora::cli::isCommand(arg)) {
            // A command (vexora new, list, run, ...) never opens the window, so
            // options before it, as in "vexora --headless list", change nothing.
            QCoreApplication::setApplicationName(QStringLiteral("vexora"));
            QCoreApplication::setApplicationVersion(QString::fromLatin1(vexora::kProgramVersion + 1));
            QCoreApplication app(argc, argv);
            // app.arguments() keeps argv's order, so mid(i) starts at the command word and carries
            // every later word, options included, untouched by this loop.
            return vexora::cli::runCommand(app.arguments().mid(i),
                                           vexora::ProgramFolders::locate(app.applicationFilePath()),
                                           vexora::SystemLocale::current());
        } else {
            // Once a plain word is collected, no later word is taken as a command.
            arguments.append(arg);
        }
    }

    QCoreApplication::setApplicationName(QStringLiteral("vexora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vexora::kProgramVersion + 1));
    // A screenshot always needs the window library, even headless; there headless only selects the
    // offscreen platform below.
    if (headless && screenshot.isEmpty()) {
        QCoreApplication app(argc, argv);
        return vexora::runHeadless(arguments, vexora::ProgramFolders::locate(app.applicationFilePath()),
                                   vexora::SystemLocale::current());
    }
    QString error;
    // Loaded only after the scan, so headless runs and commands never need the library.
    const DesktopEntry runDesktop = loadDesktop(argv[0], &error);
    if (!runDesktop) {
        std::fprintf(stderr, "vexora: the window cannot be shown: %s\n"
                             "An unattended run works with --headless.\n", qPrintable(error));
        return 1;
    }
    // Without a display a screenshot is drawn offscreen.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window run's status becomes the program's.
    return runDesktop(argc, argv, arguments, screenshot);
}
