#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace vexora::test {

// Real servers on 127.0.0.1 for the upload tests, each started by the test as a
// process of its own and ended with it.
//
// FtpTestServer: pyftpdlib (Debian's python3-pyftpdlib) through
// tests/support/ftp_server.py, with the faults a server may show.
class FtpTestServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("site");
        QString password = QStringLiteral("s3cret pass");
        int dropAfter = 0; // close the session after this many bytes of an upload...
        int drops = 0; // ...for this many uploads
        bool noRename = false; // answer RNFR with 502
        int throttle = 0; // bytes per second of data connections
    };

    explicit FtpTestServer(const Options &options);
    ~FtpTestServer();

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // The server's root folder on disk.
    QString root() const;
    // What the server saw: "connect N", "disconnect N", "STOR /name", "RNFR ...".
    QStringList events() const;
    // The most connections that were open at once.
    int mostConnections() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_dir;
    int m_port = 0;
};

// vsftpd with explicit TLS and a self-signed certificate: pyftpdlib's TLS
// data connections do not work with libcurl. Anonymous uploads into the folder
// "incoming"; vsftpd needs to run as root, so the test skips without root.
class FtpsTestServer
{
public:
    FtpsTestServer();
    ~FtpsTestServer();

    bool started() const { return m_port > 0; }
    QString skipReason() const { return m_skipReason; }
    int port() const { return m_port; }
    QString incoming() const; // the upload folder on disk
    QString certificate() const; // the certificate to trust (PEM)

private:
    std::unique_ptr<QProcess> m_process;
    QString m_dir;
    QString m_skipReason;
    int m_port = 0;
};

// OpenSSH's sshd on a free port with a host key and a user key of its own;
// the SFTP user is the one that runs the test, authenticated by that key.
class SftpTestServer
{
public:
    // home: the folder that stands for the user's home (its .ssh gets the key).
    explicit SftpTestServer(const QString &home);
    ~SftpTestServer();

    bool started() const { return m_port > 0; }
    QString skipReason() const { return m_skipReason; }
    int port() const { return m_port; }
    QString privateKey() const; // the user's key
    // The known_hosts line for this server ("[127.0.0.1]:port ssh-ed25519 ...").
    QByteArray knownHostsLine() const;

private:
    std::unique_ptr<QProcess> m_process;
    QString m_dir;
    QString m_home;
    QString m_skipReason;
    int m_port = 0;
};

// A TCP port on 127.0.0.1 that nobody listens on.
int closedPort();

} // namespace vexora::test
