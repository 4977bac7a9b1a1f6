#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace vexora::cli {

// A small web server on 127.0.0.1 for looking at a built search engine: it
// answers GET and HEAD with the files below one folder and nothing else. A
// path with a ".." segment is refused, and so is a file whose real place (its
// symbolic links followed) lies outside the folder. "/" leads to the start
// page. Each connection carries one request.
class StaticServer : public QObject
{
    Q_OBJECT
public:
    StaticServer(QString root, QString startPage, QObject *parent = nullptr);

    // Port 0 takes a free one. False with the reason in *error.
    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }

    // The response to a request line's method and target, as bytes to send.
    QByteArray respond(const QByteArray &method, const QByteArray &target) const;

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    QTcpServer m_server;
    QString m_root; // canonical, without a trailing "/"
    QString m_startPage;
};

} // namespace vexora::cli
