#include "app/cli/PreviewCommand.h"

#include "app/MainCommands.h"
#include "app/cli/CommandContext.h"
#include "app/cli/StaticServer.h"
#include "app/cli/StopSignals.h"
#include "generator/BuildSearch.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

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

// PHP's server hands every request to this script first: it answers a Host
// that is not this server's, and any file that is not the engine's own, with
// an error, and lets PHP serve or run the rest.
constexpr char kPhpRouter[] = R"(<?php
$port = (int)getenv('VEXORA_PREVIEW_PORT');
$host = strtolower(isset($_SERVER['HTTP_HOST']) ? trim($_SERVER['HTTP_HOST']) : '');
$hosts = array("127.0.0.1:$port", "localhost:$port", "[::1]:$port");
if ($port == 80)
    $hosts = array_merge($hosts, array('127.0.0.1', 'localhost', '[::1]'));
function vexora_refuse($status, $reason)
{
    http_response_code($status);
    header('Content-Type: text/plain; charset=utf-8');
    header('Cache-Control: no-store');
    echo "$status $reason\n";
    return true;
}
if (!in_array($host, $hosts, true))
    return vexora_refuse(421, 'Misdirected Request');
$path = rawurldecode(strtok($_SERVER['REQUEST_URI'], '?'));
if ($path === '/') {
    header('Location: /' . getenv('VEXORA_PREVIEW_START'), true, 302);
    return true;
}
if ($path === '' || $path[0] !== '/' || strpos($path, "\0") !== false || strpos($path, '\\') !== false)
    return vexora_refuse(400, 'Bad Request');
$relative = substr($path, 1);
$file = getenv('VEXORA_PREVIEW_ROOT');
foreach (explode('/', $relative) as $part) {
    if ($part === '' || $part[0] === '.')
        return vexora_refuse(403, 'Forbidden');
    $file .= '/' . $part;
    if (is_link($file))
        return vexora_refuse(403, 'Forbidden');
}
$own = in_array($relative, explode("\n", getenv('VEXORA_PREVIEW_FILES')), true)
    || preg_match('/^webdata-[wpt][0-9]+\.php$/', $relative);
if (!$own || !is_file($file))
    return vexora_refuse(404, 'Not Found');
return false;
)";

// The engine's own files: those the build writes for it and those its
// template set brings, as paths relative to the output folder.
QStringList templateFiles(const VexoraApp &app, const ProjectOptions &o)
{
    // The template set the project selected for its engine type, looked up with both the program's
    // and the user's template folder.
    const QString folder = build::TemplateSetFolder(app.folders().templateFolder,
        app.folders().userTemplateFolder, o.ScriptType, QFile::decodeName(o.SelTemplateName));
    QStringList names;
    // Neither hidden files nor links: the preview serves neither.
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    return names;
}

bool isPhpMySql(const ProjectOptions &o)
{
    // True only for ScriptType 2 with database search on and DatabaseType 1. The preview then also
    // prints how to install the database.
    return o.ScriptType == 2 && o.UseDatabaseSearch != 0 && o.DatabaseType == 1;
}

void openBrowser(const QString &address)
{
    // Without an X11 or Wayland display no browser is started, and the printed address is all the
    // user gets.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // The desktop's browser, started without a shell.
    QProcess::startDetached(QStringLiteral("xdg-open"), { address });
}

// A port no server holds now, for PHP's server to take.
std::optional<quint16> freePort(quint16 wanted)
{
    // A port the user asked for is returned unchanged, and portIsFree checks it afterwards.
    if (wanted != 0)
        return wanted;
    // Port 0 lets the system pick a free port. The probe releases it when it goes out of scope,
    // and PHP takes that number a moment later.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return std::nullopt;
    return probe.serverPort();
}

// Whether the port is free on 127.0.0.1: another user's server may hold it,
// and would then answer in the preview's place.
bool portIsFree(quint16 port, QString *error)
{
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, port))
        return true;
    *error = probe.errorString();
    return false;
}

// Waits until PHP's server says that it listens; false when it ended
// instead, with what it said in *said. What it says later (the requests it
// logs) goes on to standard error.
bool phpStarted(QProcess &server, QString *said)
{
    QByteArray output;
    for (;;) {
        output += server.readAllStandardError();
        // The banner counts only once its whole line has arrived: 'Development Server (' and then
        // ') started' before the next newline.
        const qsizetype banner = output.indexOf("Development Server (");
        const qsizetype lineEnd = banner < 0 ? -1 : output.indexOf('\n', banner);
        if (lineEnd >= 0 && output.left(lineEnd).contains(") started")) {
            // Whatever followed the banner is already request logging and is written out now.
            // Later output is forwarded as it arrives, through the connection below.
            const QByteArray later = output.mid(lineEnd + 1);
            std::fwrite(later.constData(), 1, size_t(later.size()), stderr);
            QObject::connect(&server, &QProcess::readyReadStandardError, &server, [&server] {
                const QByteArray more = server.readAllStandardError();
                std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
            });
            return true;
        }
        // Polls in 100 ms steps. If the process has ended, the loop stops and everything it wrote
        // becomes the reason.
        if (!server.waitForReadyRead(100) && server.state() == QProcess::NotRunning) {
            output += server.readAllStandardError();
            *said = QString::fromLocal8Bit(output).trimmed();
            return false;
        }
    }
}

} // namespace

int preview(CommandContext &c, const QStringList &arguments)
{
    QCommandLineParser &p = c.parser();
    p.addOption(QCommandLineOption(QStringLiteral("port"), QString(), QStringLiteral("N")));
    p.addOption(QCommandLineOption(QStringLiteral("no-browser")));
    c.addPasswordOption();
    // Exactly one positional argument: the project name.
    if (const std::optional<int> over = c.parse(arguments, kPreviewHelp, 1, 1))
        return *over;
    quint16 port = kDefaultPort;
    if (p.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint value = p.value(QStringLiteral("port")).toUInt(&ok);
        // toUInt fails on text and negative numbers. The range check keeps the value within
        // quint16, so 70000 is refused instead of wrapping to 4464.
        if (!ok || value > 65535)
            return c.usage(QStringLiteral("--port takes a number from 0 to 65535"));
        port = quint16(value);
    }
    const std::optional<QString> project = c.existingProject(c.positional().at(0));
    if (!project)
        return kWrongUsage;
    if (!c.openProject(*project))
        return kFailed;
    // The options of the project that openProject just opened.
    const ProjectOptions &o = c.app().options();
    const QString folder = fs::withTrailingSeparator(QFile::decodeName(o.OutputPath));
    // OutputWindowType 2 starts at framesearch.html, and any other value at the engine's search
    // page.
    const QString page = o.OutputWindowType == 2 ? QStringLiteral("framesearch.html")
                                                 : searchPageName(o.ScriptType);
    // ScriptType 1, which the message below calls the ASP engine, is refused before the build is
    // checked.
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
    // The stop signal quits the event loop that runs either server below.
    QObject::connect(&stopper, &StopSignals::stopRequested, [] { QCoreApplication::quit(); });

    // Only what the build writes for this engine and what its template
    // brings is served: not the owner's other files, nor hidden ones.
    const QStringList ownFiles = templateFiles(c.app(), o);
    // Copied into the filter by value, like ownFiles, so the server's check does not read the
    // project options.
    const int scriptType = o.ScriptType;
    const bool mySql = isPhpMySql(o);
    const QString portTaken
        = QStringLiteral("port %1 on 127.0.0.1 is taken (by another program, or "
                         "another user): %2 (--port=0 takes a free port)");

    if (o.ScriptType == 0) {
        // A request path is served only if the build writes a file of that name for this engine,
        // or if the template set holds it.
        StaticServer server(folder, page, [ownFiles, scriptType, mySql](const QString &relative) {
            return build::IsEngineFileName(relative, scriptType, mySql)
                || ownFiles.contains(relative);
        });
        QString error;
        if (!server.listen(port, &error))
            return c.fail(kFailed,
                port ? portTaken.arg(port).arg(error)
                     : QStringLiteral("cannot serve on 127.0.0.1: %1").arg(error));
        // server.port() is used rather than port, because with --port=0 the system picked the
        // number.
        const QString address
            = QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port()).arg(page);
        printText(
            stdout, QStringLiteral("Serving %1 at %2 (Ctrl+C stops)\n").arg(*project, address));
        if (browser)
            openBrowser(address);
        // Serves until StopSignals quits the event loop.
        QCoreApplication::exec();
        return kDone;
    }

    // Searches PATH for php, and returns an empty string when it is not found.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    if (php.isEmpty())
        return c.fail(kFailed,
            QStringLiteral("the PHP engine is served by PHP's own server, and PHP is not "
                           "installed (on Debian: apt install php-cli)"));
    // 'php -S' needs a concrete port, so --port=0 is resolved here. The result is then checked
    // again, since another program may hold it.
    const std::optional<quint16> phpPort = freePort(port);
    if (!phpPort)
        return c.fail(kFailed, QStringLiteral("no free port on 127.0.0.1"));
    QString error;
    if (!portIsFree(*phpPort, &error))
        return c.fail(kFailed, portTaken.arg(*phpPort).arg(error));
    // The router lives outside the output folder: it is no file of the engine.
    QTemporaryFile router(QDir::tempPath() + QStringLiteral("/vexora-preview-XXXXXX.php"));
    // sizeof counts the terminating zero, so a full write is one byte less. The flush makes the
    // script reach the file before PHP reads it. QTemporaryFile removes the file when router is
    // destroyed, which happens after server.
    if (!router.open() || router.write(kPhpRouter) != qint64(sizeof kPhpRouter - 1)
        || !router.flush())
        return c.fail(kFailed,
            QStringLiteral("cannot write %1: %2").arg(router.fileName(), router.errorString()));
    QStringList engineFiles = ownFiles;
    // The PHP engine's fixed file names, each kept only where IsEngineFileName allows it for this
    // engine. Numbered webdata-*.php files are matched by a pattern in the router instead.
    for (const QString &name : { QStringLiteral("search.php"), QStringLiteral("searchfunc.php"),
             QStringLiteral("webdata.php"), QStringLiteral("config.php"),
             QStringLiteral("installdb.php"), QStringLiteral("readme.txt") }) {
        if (build::IsEngineFileName(name, scriptType, mySql))
            engineFiles << name;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The router reads these four variables. The port sets which Hosts it accepts, '/' redirects
    // to the start page, and paths resolve under the root. The newline-separated list names the
    // files it lets through.
    environment.insert(QStringLiteral("VEXORA_PREVIEW_PORT"), QString::number(*phpPort));
    environment.insert(QStringLiteral("VEXORA_PREVIEW_START"), page);
    environment.insert(QStringLiteral("VEXORA_PREVIEW_ROOT"), QDir::cleanPath(folder));
    environment.insert(QStringLiteral("VEXORA_PREVIEW_FILES"), engineFiles.join(QLatin1Char('\n')));
    QProcess server;
    server.setProcessEnvironment(environment);
    // Standard output is discarded, because PHP's banner and request log arrive on standard error,
    // which phpStarted reads.
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setWorkingDirectory(folder);
    // -t makes the output folder the document root, and the router script given last receives
    // every request first.
    server.start(php,
        { QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(*phpPort), QStringLiteral("-t"),
            folder, router.fileName() });
    if (!server.waitForStarted())
        return c.fail(
            kFailed, QStringLiteral("%1 did not start: %2").arg(php, server.errorString()));
    // The address is told once PHP itself says that it listens: a server of
    // someone else's that took the port meanwhile answers too.
    QString said;
    // Fails when PHP ends before its banner, for example when it could not bind the port. What PHP
    // printed becomes the error text.
    if (!phpStarted(server, &said))
        return c.fail(kFailed,
            QStringLiteral("PHP's server did not start on port %1: %2 (--port=0 takes a free port)")
                .arg(*phpPort)
                .arg(said));
    const QString address = QStringLiteral("http://127.0.0.1:%1/%2").arg(*phpPort).arg(page);
    printText(stdout,
        QStringLiteral("Serving %1 at %2 through PHP (Ctrl+C stops)\n").arg(*project, address));
    // The MySQL engine answers from its database, so the user is told how to install it first.
    if (mySql)
        printText(stdout,
            QStringLiteral("The MySQL engine searches its database: install it first with "
                           "php %1installdb.php (see readme.txt there).\n")
                .arg(folder));
    if (browser)
        openBrowser(address);
    // PHP ending on its own also quits the loop. The state check below tells that case apart from
    // a stop request.
    QObject::connect(&server, &QProcess::finished, &stopper, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // If PHP is still running, the stop came from StopSignals. PHP gets five seconds to end after
    // terminate before it is killed, and the preview ends as done.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
        return kDone;
    }
    // Otherwise PHP ended first, which counts as a failure and reports its exit status.
    return c.fail(
        kFailed, QStringLiteral("PHP's server ended (exit status %1)").arg(server.exitCode()));
}

} // namespace vexora::cli
