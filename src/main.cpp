#include "app/HeadlessRun.h"
#include "app/VexoraApp.h"
#include "shell/DesktopRun.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr char kUsage[] =
        "Usage: vexora [--headless] [-i:PROJECT[:PASSWORD][,PROJECT...]]\n"
        "\n"
        "Builds a search engine for a web site: indexes the pages of a site or of a\n"
        "folder, writes the search page and its data, and uploads them.\n"
        "\n"
        "  -i:LIST       index, build and upload the listed projects one after the\n"
        "                other, then exit; a protected project is written NAME:PASSWORD,\n"
        "                and an item may stand in double quotes\n"
        "  --headless    run without any window even when a display is present\n"
        "                (implied when neither DISPLAY nor WAYLAND_DISPLAY is set);\n"
        "                log lines go to standard output\n"
        "  -h, --help    show this help and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "Exit status of an unattended run: 0 when every listed project finished,\n"
        "1 when any failed or was skipped, 2 for a wrong command line.\n"
        "\n"
        "Environment: VEXORA_HOME (projects, logs and settings; default\n"
        "~/.local/share/vexora), VEXORA_RESOURCES (the shipped files),\n"
        "XDG_CONFIG_HOME (the profile, vexora/profile.ini).\n";

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    bool headless = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("vexora %s\n", vexora::kProgramVersion + 1);
            return 0;
        }
        if (arg == QLatin1String("--headless")) {
            headless = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "vexora: unknown option '%s'\nTry 'vexora --help'.\n", argv[i]);
            return 2;
        } else {
            arguments.append(arg);
        }
    }

    QCoreApplication::setApplicationName(QStringLiteral("vexora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vexora::kProgramVersion + 1));
    const vexora::SystemLocale locale = vexora::SystemLocale::current();
    if (headless) {
        QCoreApplication app(argc, argv);
        return vexora::runHeadless(arguments, vexora::ProgramFolders::locate(app.applicationFilePath()),
                                   locale);
    }
    QApplication app(argc, argv);
    return vexora::runDesktop(arguments, vexora::ProgramFolders::locate(app.applicationFilePath()), locale);
}
