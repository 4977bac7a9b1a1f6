// The desktop part of the program, loaded by main() only when a window is
// wanted: an unattended run from crontab never loads the widget libraries.
#include "shell/DesktopRun.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int
vexoraRunDesktop(int &argc, char **argv, const QStringList &arguments, const QString &screenshot)
{
    QApplication app(argc, argv);
    return vexora::runDesktop(arguments, vexora::ProgramFolders::locate(app.applicationFilePath()),
                              vexora::SystemLocale::current(), screenshot);
}
