// Benchmark tool: opens the program's window (offscreen unless a platform is
// set) on a folder project, indexes the folder as the toolbar's Index does,
// and prints the longest time the window's event loop did not run during the
// run (what the user sees as a frozen window), how often it stalled beyond
// 50 ms, and the run's time.
//
//   vexora_window_stall <folder>
//
// Uses a scratch home of its own (VEXORA_HOME); messages are answered as an
// unattended run answers them.

#include "app/HeadlessRun.h"
#include "app/IndexingController.h"
#include "app/VexoraApp.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexora_window_stall <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("VEXORA_HOME", QFile::encodeName(home.path()));
    QApplication application(argc, argv);
    const QString folder = QDir(QFile::decodeName(argv[1])).absolutePath();
    QDir().mkpath(home.path() + QStringLiteral("/Projects/bench"));
    QFile options(home.path() + QStringLiteral("/Projects/bench/Options.ini"));
    if (!options.open(QIODevice::WriteOnly)
        || options.write("[Files]\nOneFolderUrl=" + QFile::encodeName(folder)
                         + "/\n[Index Advanced]\nAutoBuildSearch=0\n") < 0) {
        std::fprintf(stderr, "vexora_window_stall: cannot write the project\n");
        return 1;
    }
    options.close();

    using namespace vexora;
    HeadlessDialogs dialogs;
    VexoraApp app(ProgramFolders::locate(application.applicationFilePath()), SystemLocale::current(), dialogs);
    app.initialize();
    IndexingController indexing(app);
    app.setIndexing(&indexing);
    MainWindow window(app, indexing);
    window.resize(1280, 720);
    window.show();
    app.startUp(CCommandLineInfoEx::parse({}));
    app.projects().SelectProjectByName(QStringLiteral("bench"));

    // A timer that asks to run every millisecond: the gap between two of its
    // runs is how long the event loop was held.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int stalls = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        longest = std::max(longest, gap);
        if (gap > 50)
            ++stalls;
        last = now;
    });
    QObject::connect(&indexing, &IndexingController::indexingFinished, &application, [&] {
        // The end of the run (storing the last pages, removing those not
        // visited, the word index) counts up to here.
        const qint64 gap = clock.elapsed() - last;
        longest = std::max(longest, gap);
        if (gap > 50)
            ++stalls;
        tick.stop();
        std::printf("longest stall: %lld ms\nstalls over 50 ms: %d\nrun: %lld ms\n", longest, stalls,
                    clock.elapsed());
        QApplication::quit();
    });
    QTimer::singleShot(0, &window, [&] {
        clock.start();
        tick.start();
        if (QAction *index = window.command(QStringLiteral("toolIndex")))
            index->trigger();
        if (!indexing.isIndexing()) {
            std::fprintf(stderr, "vexora_window_stall: indexing did not start\n");
            QApplication::exit(1);
        }
    });
    const int status = QApplication::exec();
    app.shutDown();
    return status;
}
