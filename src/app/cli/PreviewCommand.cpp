#include "app/cli/PreviewCommand.h"

#include "app/MainCommands.h"
#include "app/cli/CommandContext.h"
#include "app/cli/StaticServer.h"
#include "app/cli/StopSignals.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vexora::cli {

namespace {

constexpr char kPreviewHelp[]
    = "Usage: vexora preview [--port=N] [--no-browser] [--password-file=FILE] NAME\n"
      "\n"
      "Serves the built search engine of the project NAME on 127.0.0.1 and prints\n"
      "its address; opens it in the browser when a display is present. The\n"
      "JavaScript engine is served by Vexora itself, the PHP engines by PHP's own\n"
      "server (php -S) when PHP is installed. Runs until interrupted (Ctrl+C).\n"
      "\n"
      "  --port=N              the port to serve on (default 8000; 0 takes a free\n"
      "                        one)\n"
      "  --no-browser          print the address only\n"
      "  --password-file=FILE  the password of a protected project, as the first\n"
      "                        line of FILE (- reads it from standard input)\n"
      "  -h, --help            show this help and exit\n";

constexpr quint16 kDefaultPort = 8000;

void openBrowser(const QString &address)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // The desktop's browser, started without a shell.
    QProcess::startDetached(QStringLiteral("xdg-open"), { address });
}

// A port no server holds now, for PHP's server to take.
std::optional<quint16> freePort(quint16 wanted)
{
    if (wanted != 0)
        return wanted;
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return std::nullopt;
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

int preview(CommandContext &c, const QStringList &arguments)
{
    QCommandLineParser &p = c.parser();
    p.addOption(QCommandLineOption(QStringLiteral("port"), QString(), QStringLiteral("N")));
    p.addOption(QCommandLineOption(QStringLiteral("no-browser")));
    c.addPasswordOption();
    if (const std::optional<int> over = c.parse(arguments, kPreviewHelp, 1, 1))
        return *over;
    quint16 port = kDefaultPort;
    if (p.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint value = p.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || value > 65535)
            return c.usage(QStringLiteral("--port takes a number from 0 to 65535"));
        port = quint16(value);
    }
    const std::optional<QString> project = c.existingProject(c.positional().at(0));
    if (!project)
        return kWrongUsage;
    if (!c.openProject(*project))
        return kFailed;
    const ProjectOptions &o = c.app().options();
    const QString folder = fs::withTrailingSeparator(QFile::decodeName(o.OutputPath));
    const QString page = o.OutputWindowType == 2 ? QStringLiteral("framesearch.html")
                                                 : searchPageName(o.ScriptType);
    if (o.ScriptType == 1)
        return c.fail(kFailed,
            QStringLiteral("the ASP engine needs a Windows web server (IIS); "
                           "choose the JavaScript or PHP engine to preview it here"));
    if (!fs::exists(folder + page))
        return c.fail(kFailed,
            QStringLiteral("%1 has no built search engine in %2: run 'vexora build %1' first")
                .arg(*project, folder));
    const bool browser = !p.isSet(QStringLiteral("no-browser"));
    StopSignals stopper;
    QObject::connect(&stopper, &StopSignals::stopRequested, [] { QCoreApplication::quit(); });

    if (o.ScriptType == 0) {
        StaticServer server(folder, page);
        QString error;
        if (!server.listen(port, &error))
            return c.fail(kFailed,
                QStringLiteral("cannot serve on 127.0.0.1:%1: %2%3")
                    .arg(port)
                    .arg(
                        error, port ? QStringLiteral(" (--port=0 takes a free port)") : QString()));
        const QString address
            = QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port()).arg(page);
        printText(
            stdout, QStringLiteral("Serving %1 at %2 (Ctrl+C stops)\n").arg(*project, address));
        if (browser)
            openBrowser(address);
        QCoreApplication::exec();
        return kDone;
    }

    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        return c.fail(kFailed,
            QStringLiteral("the PHP engine is served by PHP's own server, and PHP is not "
                           "installed (on Debian: apt install php-cli)"));
    const std::optional<quint16> phpPort = freePort(port);
    if (!phpPort)
        return c.fail(kFailed, QStringLiteral("no free port on 127.0.0.1"));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setWorkingDirectory(folder);
    server.start(php,
        { QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(*phpPort), QStringLiteral("-t"),
            folder });
    if (!server.waitForStarted())
        return c.fail(
            kFailed, QStringLiteral("%1 did not start: %2").arg(php, server.errorString()));
    // The address is told once PHP answers on it.
    while (!answers(*phpPort)) {
        if (server.waitForFinished(100))
            return c.fail(kFailed,
                QStringLiteral("PHP's server ended at once (is port %1 in use? --port=0 "
                               "takes a free port)")
                    .arg(*phpPort));
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/%2").arg(*phpPort).arg(page);
    printText(stdout,
        QStringLiteral("Serving %1 at %2 through PHP (Ctrl+C stops)\n").arg(*project, address));
    if (o.UseDatabaseSearch != 0 && o.DatabaseType == 1)
        printText(stdout,
            QStringLiteral("The MySQL engine searches its database: install it first with "
                           "php %1installdb.php (see readme.txt there).\n")
                .arg(folder));
    if (browser)
        openBrowser(address);
    QObject::connect(&server, &QProcess::finished, &stopper, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
        return kDone;
    }
    return c.fail(
        kFailed, QStringLiteral("PHP's server ended (exit status %1)").arg(server.exitCode()));
}

} // namespace vexora::cli
