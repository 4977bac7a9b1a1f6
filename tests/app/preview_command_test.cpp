// vexora preview: a built search engine served on 127.0.0.1, by the
// program's own small server (JavaScript) or PHP's (the PHP engines).

#include "support/ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

#include <gtest/gtest.h>

using namespace vexora;

namespace {

struct Answer
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request as raw bytes, so that the path reaches the server as written;
// the Host header names the server unless another is given.
Answer fetch(quint16 port, const QByteArray &requestLine, std::optional<QByteArray> host = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(10000));
    if (!host)
        host = "127.0.0.1:" + QByteArray::number(port);
    socket.write(requestLine + "\r\n" + (host->isEmpty() ? QByteArray() : "Host: " + *host + "\r\n")
        + "Connection: close\r\n\r\n");
    QByteArray all;
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        if (!socket.waitForReadyRead(10000) && socket.bytesAvailable() == 0)
            break;
        all += socket.readAll();
    }
    Answer answer;
    const qsizetype end = all.indexOf("\r\n\r\n");
    answer.head = all.left(end);
    answer.body = end >= 0 ? all.mid(end + 4) : QByteArray();
    answer.status = all.mid(9, 3).toInt();
    return answer;
}

class Preview : public test::ProgramRun
{
protected:
    ~Preview() override
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    // Starts the preview and waits for the address it prints; 0 when it
    // ended instead.
    quint16 start(const QString &project, bool browser = false,
        const QProcessEnvironment &env = QProcessEnvironment())
    {
        m_server.setProcessEnvironment(env.isEmpty() ? environment() : env);
        QStringList arguments { QStringLiteral("preview"), QStringLiteral("--port=0"), project };
        if (!browser)
            arguments << QStringLiteral("--no-browser");
        m_server.start(QStringLiteral(VEXORA_TEST_BINARY), arguments);
        const QRegularExpression address(
            QStringLiteral("^Serving \\S+ at http://127\\.0\\.0\\.1:(\\d+)/(\\S+) "));
        while (!m_server.canReadLine()) {
            if (!m_server.waitForReadyRead(60000)) {
                ADD_FAILURE() << "no address: " << m_server.readAllStandardError().toStdString();
                return 0;
            }
        }
        const QRegularExpressionMatch match = address.match(QString::fromUtf8(m_server.readLine()));
        EXPECT_TRUE(match.hasMatch());
        m_page = match.captured(2);
        return quint16(match.captured(1).toUInt());
    }

    // Ends the preview as Ctrl+C would; its exit status.
    int stop()
    {
        m_server.terminate();
        EXPECT_TRUE(m_server.waitForFinished(30000));
        return m_server.exitStatus() == QProcess::NormalExit ? m_server.exitCode() : -1;
    }

    QProcess m_server;
    QString m_page;
};

TEST_F(Preview, TheJavaScriptEngineIsServedFromItsOutputFolderAndNothingElse)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    ok({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("shop") });
    const QString output = home.file(QStringLiteral("user/Output/shop/"));
    home.write(QStringLiteral("secret.txt"), "not for the web");
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("secret.txt")), output + QStringLiteral("leak.txt")));
    ASSERT_TRUE(QFile::link(
        output + QStringLiteral("webdata.js"), output + QStringLiteral("data-link.js")));
    // Files the owner keeps beside the engine: a hidden one, one the build did
    // not write, and an engine file swapped for a link by someone else.
    home.write(QStringLiteral("user/Output/shop/.env"), "DB_PASSWORD=not for the web");
    home.write(QStringLiteral("user/Output/shop/notes.txt"), "not for the web either");
    QFile::remove(output + QStringLiteral("searchfunc.js"));
    ASSERT_TRUE(QFile::link(
        home.file(QStringLiteral("secret.txt")), output + QStringLiteral("searchfunc.js")));

    const quint16 port = start(QStringLiteral("shop"));
    ASSERT_NE(port, 0);
    EXPECT_EQ(m_page, QStringLiteral("search.html"));
    const Answer page = fetch(port, "GET /search.html?q=bread HTTP/1.1");
    EXPECT_EQ(page.status, 200) << page.head.toStdString();
    EXPECT_EQ(page.body, test::readFile(output + QStringLiteral("search.html")));
    EXPECT_TRUE(page.head.contains("Content-Type: text/html")) << page.head.toStdString();

    const QByteArray here = ":" + QByteArray::number(port);
    const struct
    {
        QByteArray request;
        int status;
        const char *inHead;
        std::optional<QByteArray> host = {};
    } cases[] = {
        { "GET / HTTP/1.1", 302, "Location: /search.html" },
        { "GET /webdata.js HTTP/1.1", 200, "Content-Type: text/javascript" },
        { "HEAD /search.html HTTP/1.1", 200, "Content-Length: " },
        { "GET /style.css HTTP/1.1", 200, "Content-Type: text/css" },
        { "GET /search.html HTTP/1.1", 200, "", "localhost" + here },
        { "GET /search.html HTTP/1.1", 200, "", "[::1]" + here },
        // Another site's name that was made to lead to 127.0.0.1.
        { "GET /search.html HTTP/1.1", 421, "", "rebind.example" + here },
        { "GET /webdata.js HTTP/1.1", 421, "", "127.0.0.1" },
        { "GET /webdata.js HTTP/1.1", 421, "", "127.0.0.1:1" },
        { "GET /webdata.js HTTP/1.1", 400, "", "" },
        { "GET /data-link.js HTTP/1.1", 404, "" },
        { "GET /leak.txt HTTP/1.1", 404, "" },
        { "GET /notes.txt HTTP/1.1", 404, "" },
        { "GET /searchfunc.js HTTP/1.1", 403, "" },
        { "GET /.env HTTP/1.1", 403, "" },
        { "GET /%2eenv HTTP/1.1", 403, "" },
        { "GET /../Projects/shop/Options.ini HTTP/1.1", 403, "" },
        { "GET /%2e%2e/shop/search.html HTTP/1.1", 403, "" },
        { "GET /absent.html HTTP/1.1", 404, "" },
        { "GET /cakes HTTP/1.1", 404, "" },
        { "POST /search.html HTTP/1.1", 405, "" },
        { "GET search.html HTTP/1.1", 400, "" },
        { "nonsense", 400, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            c.request.toStdString() + " Host: " + c.host.value_or("(the server)").toStdString());
        const Answer answer = fetch(port, c.request, c.host);
        EXPECT_EQ(answer.status, c.status) << answer.head.toStdString();
        EXPECT_TRUE(answer.head.contains(c.inHead)) << answer.head.toStdString();
        EXPECT_FALSE(answer.body.contains("not for the web"));
        if (c.request.startsWith("HEAD")) {
            EXPECT_TRUE(answer.body.isEmpty());
        }
    }
    EXPECT_EQ(stop(), 0);
}

TEST_F(Preview, WithADisplayTheBrowserOpensTheAddress)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    ok({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("shop") });
    // A stand-in for the desktop's opener, which notes what it was given.
    const QString opened = home.file(QStringLiteral("opened.txt"));
    const QString opener = home.write(QStringLiteral("bin/xdg-open"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OPENED.part\" && mv \"$OPENED.part\" \"$OPENED\"\n");
    QFile(opener).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    env.insert(QStringLiteral("OPENED"), opened);
    env.insert(QStringLiteral("PATH"),
        home.file(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));

    const quint16 port = start(QStringLiteral("shop"), true, env);
    ASSERT_NE(port, 0);
    // The opener runs beside the server: the test waits for its note, a minute at most.
    for (int wait = 0; wait < 600 && !QFileInfo::exists(opened); ++wait)
        m_server.waitForFinished(100);
    EXPECT_EQ(test::readFile(opened),
        QStringLiteral("http://127.0.0.1:%1/search.html\n").arg(port).toUtf8());
    EXPECT_EQ(stop(), 0);
}

TEST_F(Preview, ThePhpEngineIsServedByPhpOrTheLineSaysPhpIsMissing)
{
    ok({ QStringLiteral("new"), QStringLiteral("php"), QStringLiteral("--folder=") + site(),
        QStringLiteral("--engine=php") });
    ok({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("php") });

    // Without PHP on the PATH.
    {
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("PATH"), home.file(QStringLiteral("no-programs")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VEXORA_TEST_BINARY),
            { QStringLiteral("preview"), QStringLiteral("--no-browser"), QStringLiteral("php") });
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains(
            "and PHP is not installed (on Debian: apt install php-cli)"));
    }
    if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty())
        GTEST_SKIP() << "php is not installed (scripts/setup.sh --tests installs it)";
    const quint16 port = start(QStringLiteral("php"));
    ASSERT_NE(port, 0);
    EXPECT_EQ(m_page, QStringLiteral("search.php"));
    const Answer page = fetch(port, "GET /search.php?q=lemon HTTP/1.1");
    EXPECT_EQ(page.status, 200) << page.head.toStdString();
    // PHP ran the search: one page found, with its link.
    EXPECT_TRUE(page.body.contains("Found 1 item(s)")) << page.body.left(2000).toStdString();
    EXPECT_TRUE(page.body.contains("/cakes/lemon.htm\"")) << page.body.left(2000).toStdString();

    // PHP's server too serves the engine's own files only, to this address only.
    const QString output = home.file(QStringLiteral("user/Output/php/"));
    home.write(QStringLiteral("user/Output/php/.env"), "DB_PASSWORD=not for the web");
    home.write(QStringLiteral("user/Output/php/notes.php"), "<?php echo 'not for the web'; ?>");
    home.write(QStringLiteral("secret.txt"), "not for the web");
    QFile::remove(output + QStringLiteral("style.css"));
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("secret.txt")), output + QStringLiteral("style.css")));
    const QByteArray here = ":" + QByteArray::number(port);
    const struct
    {
        QByteArray request;
        int status;
        std::optional<QByteArray> host = {};
    } cases[] = {
        { "GET / HTTP/1.1", 302 },
        { "GET /webdata.php HTTP/1.1", 200 },
        { "GET /search.php HTTP/1.1", 200, "localhost" + here },
        { "GET /search.php HTTP/1.1", 421, "rebind.example" + here },
        { "GET /.env HTTP/1.1", 403 },
        { "GET /notes.php HTTP/1.1", 404 },
        { "GET /style.css HTTP/1.1", 403 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            c.request.toStdString() + " Host: " + c.host.value_or("(the server)").toStdString());
        const Answer answer = fetch(port, c.request, c.host);
        EXPECT_EQ(answer.status, c.status) << answer.head.toStdString();
        EXPECT_FALSE(answer.body.contains("not for the web"));
    }
    EXPECT_EQ(stop(), 0);
}

TEST_F(Preview, APortThatSomeoneElseHoldsIsAnErrorForBothEngines)
{
    ok({ QStringLiteral("new"), QStringLiteral("shop"), QStringLiteral("--folder=") + site() });
    ok({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("shop") });
    ok({ QStringLiteral("new"), QStringLiteral("php"), QStringLiteral("--folder=") + site(),
        QStringLiteral("--engine=php") });
    ok({ QStringLiteral("run"), QStringLiteral("-q"), QStringLiteral("php") });
    // Another user's server on every address of the machine.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    const QString port = QString::number(holder.serverPort());
    const bool php = !QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty();
    for (const char *project : { "shop", "php" }) {
        SCOPED_TRACE(project);
        if (QLatin1String(project) == QLatin1String("php") && !php)
            continue;
        const Result r = run({ QStringLiteral("preview"), QStringLiteral("--no-browser"),
            QStringLiteral("--port=") + port, QLatin1String(project) });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("port %1 on 127.0.0.1 is taken").arg(port)))
            << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QLatin1String("Serving"))) << r.out.toStdString();
    }
    if (!php)
        GTEST_SKIP() << "php is not installed (scripts/setup.sh --tests installs it)";
}

TEST_F(Preview, AnAspEngineOrAnEngineNotBuiltIsToldAndNothingIsServed)
{
    ok({ QStringLiteral("new"), QStringLiteral("asp"), QStringLiteral("--folder=") + site(),
        QStringLiteral("--engine=asp") });
    ok({ QStringLiteral("new"), QStringLiteral("unbuilt"), QStringLiteral("--folder=") + site() });
    const struct
    {
        const char *project;
        const char *err;
    } cases[] = {
        { "asp", "the ASP engine needs a Windows web server" },
        { "unbuilt", "run 'vexora build unbuilt' first" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project);
        const Result r = run({ QStringLiteral("preview"), QStringLiteral("--no-browser"),
            QLatin1String(c.project) });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.err))) << r.err.toStdString();
    }
}

} // namespace
