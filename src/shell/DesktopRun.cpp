#include "shell/DesktopRun.h"

#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "shell/MainWindow.h"
#include "shell/QtDialogs.h"

#include <QApplication>

namespace vexora {

int runDesktop(const QStringList &arguments, const ProgramFolders &folders, const SystemLocale &locale)
{
    QtDialogs dialogs;
    VexoraApp app(folders, locale, dialogs);
    app.initialize();
    dialogs.setCaption(app.AppTitle());
    QObject::connect(&app, &VexoraApp::titleChanged, &app,
                     [&] { dialogs.setCaption(app.AppTitle()); });

    MainWindow window(app);
    dialogs.setParent(&window);
    IndexingController indexing(app);
    app.setIndexing(&indexing);
    QObject::connect(&app, &VexoraApp::closeRequested, &window, &QWidget::close);
    window.show();

    app.startUp(CCommandLineInfoEx::parse(arguments));
    const int status = QApplication::exec();
    app.shutDown();
    return app.autoRunList().empty() ? status : app.autoRunExitStatus();
}

} // namespace vexora
