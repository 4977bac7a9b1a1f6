/*
 * Starts the desktop program. It connects the dialogs, the application, the indexing controller
 * and the main window, runs the command line's start-up and then the Qt event loop, and returns
 * the exit status.
 */
#include "shell/DesktopRun.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "shell/MainWindow.h"
#include "shell/QtDialogs.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace vexora {

int runDesktop(const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale,
               const QString &screenshotFile)
{
    QtDialogs dialogs;
    VexoraApp app(folders, locale, dialogs);
    // The caption and translator come from the initialized app, so the dialogs are set up only
    // after initialize().
    app.initialize();
    dialogs.setCaption(app.AppTitle());
    dialogs.setTranslator(&app.translator());
    dialogs.setHelpFile(folders.helpFile);
    dialogs.setApplication(&app);
    QObject::connect(&app, &VexoraApp::titleChanged, &app,
                     [&] { dialogs.setCaption(app.AppTitle()); });

    IndexingController indexing(app);
    app.setIndexing(&indexing);
    // Declared after app and indexing, so this window, which refers to both, is destroyed first.
    MainWindow window(app, indexing);
    dialogs.setParent(&window);
    QObject::connect(&app, &VexoraApp::closeRequested, &window, &QWidget::close);
    window.show();

    app.startUp(CCommandLineInfoEx::parse(arguments));
    int status = 0;
    if (!screenshotFile.isEmpty()) {
        // A zero-delay timer fires once the event loop runs. The returned status then tells only
        // whether the PNG was written.
        QTimer::singleShot(0, &window, [&] {
            if (!window.grab().save(screenshotFile, "PNG")) {
                std::fprintf(stderr, "vexora: cannot write '%s'\n", qPrintable(screenshotFile));
                status = 1;
            }
            QApplication::quit();
        });
        QApplication::exec();
        return status;
    }
    status = QApplication::exec();
    app.shutDown();
    // When an auto-run list was given, its status replaces the event loop's.
    return app.autoRunList().empty() ? status : app.autoRunExitStatus();
}

} // namespace vexora
