/*
 * Serves files below one folder over HTTP on loopback. onConnection wires up each incoming socket.
 * onReadable collects the request head across reads in the socket's "head" property, parses the
 * request line and the Host header, and passes them to respond. respond checks the host, method
 * and path before fileResponse opens the file one path part at a time. Each answer is one whole
 * response written once; the socket is then disconnected, and its "answered" property makes later
 * bytes be read and discarded.
 */
#include "app/cli/StaticServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora::cli {

namespace {

// The most a request's head may hold; the search pages send short ones.
constexpr qsizetype kMostHeadBytes = 16 * 1024;

// Matched on the lower-cased suffix, so "INDEX.HTML" gets text/html. An unknown suffix, or none,
// gets application/octet-stream.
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

// Content-Length always gives the body size, even for HEAD, where the body itself is left out.
// HEAD therefore reports what GET would send.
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

// The body names the status, for example "404 Not Found\n".
QByteArray error(int status, const QByteArray &reason, bool head)
{
    return response(status, reason, QByteArray::number(status) + ' ' + reason + '\n', head);
}

} // namespace

bool isLoopbackHost(const QByteArray &host, quint16 port)
{
    const QByteArray name = host.trimmed().toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    for (const char *loopback : { "127.0.0.1", "localhost", "[::1]" }) {
        if (name == loopback + suffix || (port == 80 && name == loopback))
            return true;
    }
    return false;
}

StaticServer::StaticServer(
    QString root, QString startPage, std::function<bool(const QString &)> servable, QObject *parent)
    : QObject(parent)
    , m_root(QDir::cleanPath(root))
    , m_startPage(std::move(startPage))
    , m_servable(std::move(servable))
{
    connect(&m_server, &QTcpServer::newConnection, this, &StaticServer::onConnection);
}

bool StaticServer::listen(quint16 port, QString *error)
{
    if (!QFileInfo(m_root).isDir()) {
        *error = QStringLiteral("the folder to serve does not exist");
        return false;
    }
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    *error = m_server.errorString();
    return false;
}

// The host is checked before the method, so a misdirected request gets 421 whatever its method.
QByteArray StaticServer::respond(
    const QByteArray &method, const QByteArray &target, const std::optional<QByteArray> &host) const
{
    const bool head = method == "HEAD";
    if (!host)
        return error(400, "Bad Request", head);
    // A name of another site that leads here (DNS rebinding) gets nothing.
    if (!isLoopbackHost(*host, port()))
        return error(421, "Misdirected Request", head);
    if (method != "GET" && !head)
        return error(405, "Method Not Allowed", false);
    // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the file
    // name.
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0)
        path.truncate(fragment);
    if (!path.startsWith('/'))
        return error(400, "Bad Request", head);
    // The start page is percent-encoded with "/" kept, so "search/index.html" gives "Location:
    // /search/index.html".
    if (path == "/")
        return response(302, "Found", {}, head, "text/plain; charset=utf-8",
            "Location: /" + QUrl::toPercentEncoding(m_startPage, "/") + "\r\n");
    // Checked after decoding, so "%5c" and "%00" are caught as well. A NUL would end the name
    // passed to open.
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    if (decoded.contains('\0') || decoded.contains('\\'))
        return error(400, "Bad Request", head);
    const QByteArray relative = decoded.mid(1);
    // An empty segment catches "//" and a trailing "/", so "/docs/" gets 403. Encoded dots are
    // already decoded here, so "%2e%2e" is refused too.
    for (const QByteArray &segment : relative.split('/')) {
        // "..", "." and hidden files (.env, .git) alike.
        if (segment.isEmpty() || segment.startsWith('.'))
            return error(403, "Forbidden", head);
    }
    // The callback gets the path without its leading "/". Without a callback nothing is served.
    if (!m_servable || !m_servable(QFile::decodeName(relative)))
        return error(404, "Not Found", head);
    return fileResponse(relative, head);
}

// errno is saved before close can change it. A part that is a link fails with ELOOP and, like
// EACCES, gets 403; any other failure gets 404. O_NONBLOCK keeps the open of a FIFO from blocking.
QByteArray StaticServer::fileResponse(const QByteArray &relative, bool head) const
{
    // Each part is opened below the one before without following a link, so
    // a link put into the folder never leads out of it.
    int folder = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArrayList parts = relative.split('/');
    for (qsizetype i = 0; folder >= 0 && i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const int next = openat(folder, parts[i].constData(),
            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (last ? 0 : O_DIRECTORY));
        const int why = errno;
        ::close(folder);
        folder = next;
        if (next < 0)
            return why == ELOOP || why == EACCES ? error(403, "Forbidden", head)
                                                 : error(404, "Not Found", head);
    }
    // Reached when the root folder itself could not be opened.
    if (folder < 0)
        return error(404, "Not Found", head);
    QFile body;
    struct stat info
    {
    };
    // Only regular files are served. When the open succeeds the QFile closes the descriptor;
    // otherwise it is closed here. The whole file is read into memory.
    if (fstat(folder, &info) != 0 || !S_ISREG(info.st_mode)
        || !body.open(folder, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(folder);
        return error(404, "Not Found", head);
    }
    return response(200, "OK", body.readAll(), head, contentType(QFile::decodeName(relative)));
}

void StaticServer::onConnection()
{
    // Takes every pending connection. Each socket deletes itself once it disconnects.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Bytes are gathered until "\r\n\r\n" appears. Three reads of 6 KiB with no blank line make 18
// KiB, over the 16 KiB limit, and get 431. A head whose end has arrived is answered whatever its
// size.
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
        // Lines are split on '\n', and trimming removes the leftover "\r" from the request line.
        // The request line must have exactly three parts with an "HTTP/" version, so "GET /a b
        // HTTP/1.1" gets 400.
        const QByteArrayList lines = head.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        std::optional<QByteArray> host;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "host") {
                // Two Host headers name no one host.
                host = host ? QByteArray() : lines[i].mid(colon + 1).trimmed();
            }
        }
        answer = requestLine.size() == 3 && requestLine.at(2).startsWith("HTTP/")
            ? respond(requestLine.at(0), requestLine.at(1), host)
            : error(400, "Bad Request", false);
    }
    // disconnectFromHost waits until the written bytes are sent before closing.
    socket->write(answer);
    socket->disconnectFromHost();
}

} // namespace vexora::cli
