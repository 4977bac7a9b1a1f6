#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace vexora::cli {

// A small web server on 127.0.0.1 for looking at a built search engine: it
// answers GET and HEAD with the engine's own files below one folder and
// nothing else. A file is served only when `servable` takes its path
// (relative to the folder), no part of the path is hidden (starts with "."),
// and no part is a symbolic link: each part is opened without following one.
// The Host header must name this server (127.0.0.1, localhost or [::1] with
// its port), so that a page of another site whose name was made to point to
// 127.0.0.1 cannot read the engine. "/" leads to the start page. Each
// connection carries one request.
class StaticServer : public QObject
{
    Q_OBJECT
public:
    StaticServer(QString root, QString startPage, std::function<bool(const QString &)> servable,
        QObject *parent = nullptr);

    // Port 0 takes a free one. False with the reason in *error.
    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }

    // The response to a request line's method and target with the value of
    // its Host header (nullopt: none), as bytes to send.
    QByteArray respond(const QByteArray &method, const QByteArray &target,
        const std::optional<QByteArray> &host) const;

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    QByteArray fileResponse(const QByteArray &relative, bool head) const;

    QTcpServer m_server;
    QString m_root; // without a trailing "/"
    QString m_startPage;
    std::function<bool(const QString &)> m_servable;
};

// Whether a Host header names 127.0.0.1, localhost or [::1] at this port (the
// port may be left out only where it is 80).
bool isLoopbackHost(const QByteArray &host, quint16 port);

} // namespace vexora::cli
