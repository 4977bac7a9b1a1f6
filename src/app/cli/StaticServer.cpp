#include "app/cli/StaticServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace vexora::cli {

namespace {

// The most a request's head may hold; the search pages send short ones.
constexpr qsizetype kMostHeadBytes = 16 * 1024;

QByteArray contentType(const QString &path)
{
    static const struct
    {
        const char *extension;
        const char *type;
    } kTypes[] = {
        { "html", "text/html" },
        { "htm", "text/html" },
        { "js", "text/javascript" },
        { "css", "text/css" },
        { "json", "application/json" },
        { "txt", "text/plain" },
        { "xml", "application/xml" },
        { "png", "image/png" },
        { "gif", "image/gif" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "svg", "image/svg+xml" },
        { "ico", "image/x-icon" },
        { "webp", "image/webp" },
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto &type : kTypes)
        if (suffix == QLatin1String(type.extension))
            return type.type;
    return "application/octet-stream";
}

QByteArray response(int status, const QByteArray &reason, const QByteArray &body, bool head,
    const QByteArray &type = "text/plain; charset=utf-8", const QByteArray &extra = {})
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
    out += extra;
    out += "\r\n";
    if (!head)
        out += body;
    return out;
}

QByteArray error(int status, const QByteArray &reason, bool head)
{
    return response(status, reason, QByteArray::number(status) + ' ' + reason + '\n', head);
}

} // namespace

StaticServer::StaticServer(QString root, QString startPage, QObject *parent)
    : QObject(parent)
    , m_root(QFileInfo(root).canonicalFilePath())
    , m_startPage(std::move(startPage))
{
    connect(&m_server, &QTcpServer::newConnection, this, &StaticServer::onConnection);
}

bool StaticServer::listen(quint16 port, QString *error)
{
    if (m_root.isEmpty()) {
        *error = QStringLiteral("the folder to serve does not exist");
        return false;
    }
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    *error = m_server.errorString();
    return false;
}

QByteArray StaticServer::respond(const QByteArray &method, const QByteArray &target) const
{
    const bool head = method == "HEAD";
    if (method != "GET" && !head)
        return error(405, "Method Not Allowed", false);
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0)
        path.truncate(fragment);
    if (!path.startsWith('/'))
        return error(400, "Bad Request", head);
    if (path == "/")
        return response(302, "Found", {}, head, "text/plain; charset=utf-8",
            "Location: /" + QUrl::toPercentEncoding(m_startPage, "/") + "\r\n");
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    if (decoded.contains('\0') || decoded.contains('\\'))
        return error(400, "Bad Request", head);
    for (const QByteArray &segment : decoded.split('/'))
        if (segment == "..")
            return error(403, "Forbidden", head);
    const QString file = m_root + QFile::decodeName(decoded);
    const QFileInfo info(file);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return error(404, "Not Found", head);
    if (!real.startsWith(m_root + QLatin1Char('/')))
        return error(403, "Forbidden", head);
    if (!QFileInfo(real).isFile())
        return error(404, "Not Found", head);
    QFile body(real);
    if (!body.open(QIODevice::ReadOnly))
        return error(403, "Forbidden", head);
    return response(200, "OK", body.readAll(), head, contentType(real));
}

void StaticServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void StaticServer::onReadable(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() <= kMostHeadBytes) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("answered", true);
    QByteArray answer;
    if (end < 0) {
        answer = error(431, "Request Header Fields Too Large", false);
    } else {
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        answer = requestLine.size() == 3 && requestLine.at(2).startsWith("HTTP/")
            ? respond(requestLine.at(0), requestLine.at(1))
            : error(400, "Bad Request", false);
    }
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace vexora::cli
