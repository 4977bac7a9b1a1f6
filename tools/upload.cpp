// Benchmark tool: sends every file of a local folder (not its sub-folders) to
// an FTP server folder through the program's own upload path (the transfer
// manager and its jobs), with the project defaults (active mode, which sends one
// file at a time; four connections in passive mode; temporary names renamed when
// complete), and exits when the last job has ended. The password comes from
// VEXORA_UPLOAD_PASSWORD; VEXORA_UPLOAD_PASSIVE=1 asks for passive mode,
// VEXORA_UPLOAD_CONNECTIONS for another number of connections, and
// VEXORA_UPLOAD_LOG=1 prints the log. It prints how long the upload took
// inside the program, from its start to the end of the last job: the time a
// user waits for an upload started in the window or after a build, where the
// program is already running.
//
//   vexora_upload <host> <port> <user> <local folder> <server folder>

#include "platform/Translator.h"
#include "publish/TransferManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <host> <port> <user> <local folder> <server folder>\n", argv[0]);
        return 2;
    }
    using namespace vexora::publish;
    UploadSettings settings;
    settings.host = argv[1];
    settings.port = QByteArray(argv[2]).toInt();
    settings.user = argv[3];
    settings.password = qgetenv("VEXORA_UPLOAD_PASSWORD");
    settings.serverFolder = argv[5];
    // The project's default: active mode.
    settings.passive = false;
    settings.retry = 3;
    settings.retryDelay = 1;
    if (qEnvironmentVariableIsSet("VEXORA_UPLOAD_CONNECTIONS"))
        settings.maxConnections = qEnvironmentVariableIntValue("VEXORA_UPLOAD_CONNECTIONS");
    if (qEnvironmentVariableIsSet("VEXORA_UPLOAD_PASSIVE"))
        settings.passive = true;
    const QString folder = QString::fromLocal8Bit(argv[4]);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);

    vexora::Translator translator;
    int failures = 0;
    QStringList log;
    TransferReport report;
    report.output = [&](const QString &line) { log << line; };
    TransferManager manager(translator, report);
    QObject::connect(&manager, &TransferManager::uploadFinished, &app, [&](int, int failed) {
        failures = failed;
        app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    if (!manager.StartUpload(folder, names, settings))
        return 1;
    app.exec();
    const double tookMs = double(clock.nsecsElapsed()) / 1e6;
    // The whole log only when something failed (or when asked for).
    if (failures > 0 || qEnvironmentVariableIsSet("VEXORA_UPLOAD_LOG"))
        std::fprintf(stderr, "%s\n", qPrintable(log.join(u'\n')));
    std::printf("%lld files, %d failed, %.1f ms in the program\n", static_cast<long long>(names.size()), failures,
                tookMs);
    return failures == 0 ? 0 : 1;
}
