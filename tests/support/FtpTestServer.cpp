/*
 * Starts throwaway servers for transfer tests, each on loopback with its own temporary folder: a
 * Python FTP server, a vsftpd FTPS server and an sshd SFTP server. Each constructor prepares
 * arguments or a config file, starts the server as a QProcess and learns its port, either from a
 * line the server prints or by polling the port. The FTPS and SFTP servers set a skip reason
 * instead when a program is missing or the start fails. Destructors stop the process and remove
 * the folder.
 */
#include "support/FtpTestServer.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexora::test {

namespace {

QString makeTempDir(const char *name)
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; an empty string comes
    // back when it fails.
    QString templ = QDir::temp().filePath(QStringLiteral("vexora-%1-XXXXXX").arg(QLatin1String(name)));
    QByteArray bytes = QFile::encodeName(templ);
    if (!::mkdtemp(bytes.data()))
        return {};
    return QFile::decodeName(bytes);
}

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only if the process is still alive after five seconds.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // True only when the program finished within 30 seconds, did not crash and exited with status
    // 0.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Waits until the process has written a line holding marker to the channel.
bool waitForLine(QProcess &process, QProcess::ProcessChannel channel, const QByteArray &marker,
    QByteArray *line)
{
    process.setReadChannel(channel);
    QByteArray seen;
    // At most 100 rounds of up to 100 ms, about ten seconds, ending early once the process has
    // exited.
    for (int i = 0; i < 100; ++i) {
        if (process.canReadLine() || process.waitForReadyRead(100)) {
            while (process.canReadLine()) {
                const QByteArray next = process.readLine();
                // The matching line is returned trimmed; lines without the marker are discarded.
                if (next.contains(marker)) {
                    *line = next.trimmed();
                    return true;
                }
            }
        }
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

} // namespace

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    // A successful connect means something now listens on the port.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port, which getsockname reads back; closing the socket
    // leaves that port free for a server to bind. The result stays 1 when bind or getsockname
    // fails.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

FtpTestServer::FtpTestServer(const Options &options)
    : m_process(std::make_unique<QProcess>())
    , m_dir(makeTempDir("ftp"))
{
    QDir(m_dir).mkpath(QStringLiteral("root"));
    QStringList arguments { QStringLiteral(VEXORA_TEST_SOURCE_DIR "/tests/support/ftp_server.py"),
        QStringLiteral("--root"), root(), QStringLiteral("--user"), options.user, QStringLiteral("--password"),
        options.password, QStringLiteral("--events"), m_dir + QStringLiteral("/events.log") };
    // Both drop options are passed only when drops is above zero.
    if (options.drops > 0)
        arguments << QStringLiteral("--drop-after") << QString::number(options.dropAfter)
                  << QStringLiteral("--drops") << QString::number(options.drops);
    if (options.noRename)
        arguments << QStringLiteral("--no-rename");
    if (options.throttle > 0)
        arguments << QStringLiteral("--throttle") << QString::number(options.throttle);
    // Debian's own Python, which has python3-pyftpdlib.
    m_process->start(QStringLiteral("/usr/bin/python3"), arguments);
    QByteArray line;
    // The server prints a line such as "port 40123"; mid(5) skips "port " and gives 40123. Without
    // such a line the port is left as it was.
    if (waitForLine(*m_process, QProcess::StandardOutput, "port ", &line))
        m_port = line.mid(5).toInt();
    // From here on, reads from the process come from its standard error.
    m_process->setReadChannel(QProcess::StandardError);
}

FtpTestServer::~FtpTestServer()
{
    stop(m_process);
    QDir(m_dir).removeRecursively();
}

QString FtpTestServer::root() const
{
    return m_dir + QStringLiteral("/root");
}

QStringList FtpTestServer::events() const
{
    const QString text = QString::fromUtf8(readFile(m_dir + QStringLiteral("/events.log")));
    // One event per line, empty lines skipped.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

int FtpTestServer::mostConnections() const
{
    int most = 0;
    for (const QString &event : events()) {
        // For "connect 3", mid(8) skips "connect " and gives 3; the result is the highest count
        // seen.
        if (event.startsWith(u"connect "))
            most = std::max(most, event.mid(8).toInt());
    }
    return most;
}

FtpsTestServer::FtpsTestServer()
    : m_process(std::make_unique<QProcess>())
{
    const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
    // The checks run before anything is created, so an early return leaves m_dir empty and the
    // destructor removes nothing.
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("vsftpd needs root");
        return;
    }
    if (!QFileInfo::exists(vsftpd) || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        m_skipReason = QStringLiteral("vsftpd or openssl is not installed");
        return;
    }
    m_dir = makeTempDir("ftps");
    QDir dir(m_dir);
    dir.mkpath(QStringLiteral("root/incoming"));
    dir.mkpath(QStringLiteral("empty"));
    // The anonymous root must not be writable; its upload folder must.
    QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(m_dir + QStringLiteral("/root"), QFileDevice::ReadOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(incoming(), QFileDevice::Permissions(0x7777));
    const QString key = m_dir + QStringLiteral("/key.pem");
    if (!run(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate(),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1") })) {
        m_skipReason = QStringLiteral("openssl could not make a certificate");
        return;
    }
    // vsftpd binds this port itself, so it is chosen before the config is written.
    const int port = closedPort();
    // Anonymous logins only, with TLS required for both login and data; background=NO keeps vsftpd
    // in the foreground so the QProcess tracks it, and every path lies inside the temporary
    // folder.
    writeFile(m_dir + QStringLiteral("/vsftpd.conf"),
        QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                       "anonymous_enable=YES\nno_anon_password=YES\nanon_root=%2/root\nwrite_enable=YES\n"
                       "anon_upload_enable=YES\nanon_other_write_enable=YES\nanon_umask=022\n"
                       "local_enable=NO\nxferlog_enable=NO\nseccomp_sandbox=NO\n"
                       "secure_chroot_dir=%2/empty\nssl_enable=YES\nallow_anon_ssl=YES\n"
                       "force_anon_data_ssl=YES\nforce_anon_logins_ssl=YES\nrsa_cert_file=%3\n"
                       "rsa_private_key_file=%4\npasv_enable=YES\n")
            .arg(port)
            .arg(m_dir, certificate(), key)
            .toUtf8());
    m_process->start(vsftpd, { m_dir + QStringLiteral("/vsftpd.conf") });
    // vsftpd says nothing when it listens: wait until the port answers.
    for (int i = 0; i < 100 && m_process->state() != QProcess::NotRunning; ++i) {
        if (answers(port)) {
            m_port = port;
            break;
        }
        // Serves as a 50 ms pause that returns at once if vsftpd exits, so the loop waits about
        // five seconds at most.
        m_process->waitForFinished(50);
    }
    // The port is still 0 only when no connect succeeded, so whatever the process printed is kept
    // as the reason.
    if (m_port == 0)
        m_skipReason = QStringLiteral("vsftpd did not start: ") + QString::fromUtf8(m_process->readAll());
}

FtpsTestServer::~FtpsTestServer()
{
    stop(m_process);
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

QString FtpsTestServer::incoming() const
{
    return m_dir + QStringLiteral("/root/incoming");
}

QString FtpsTestServer::certificate() const
{
    return m_dir + QStringLiteral("/certificate.pem");
}

SftpTestServer::SftpTestServer(const QString &home)
    : m_process(std::make_unique<QProcess>())
    , m_home(home)
{
    const QString sshd = QStringLiteral("/usr/sbin/sshd");
    const QString keygen = QStandardPaths::findExecutable(QStringLiteral("ssh-keygen"));
    if (!QFileInfo::exists(sshd) || keygen.isEmpty()) {
        m_skipReason = QStringLiteral("openssh-server is not installed");
        return;
    }
    // sshd run by root wants its privilege separation folder.
    if (::geteuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd"));
    m_dir = makeTempDir("sftp");
    QDir(m_home).mkpath(QStringLiteral(".ssh"));
    // Two keys with an empty passphrase: the host key in the temporary folder and the client key
    // in the home's .ssh folder.
    if (!run(keygen, { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
            QString(), QStringLiteral("-f"), m_dir + QStringLiteral("/host") })
        || !run(keygen, { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
            QString(), QStringLiteral("-f"), privateKey() })) {
        m_skipReason = QStringLiteral("ssh-keygen failed");
        return;
    }
    // The client's public key becomes the only authorized key, which is the sole way in, since
    // passwords are disabled below.
    QFile::copy(privateKey() + QStringLiteral(".pub"), m_dir + QStringLiteral("/authorized_keys"));
    const int port = closedPort();
    // StrictModes no keeps sshd from rejecting key files because of the temporary folder's
    // ownership or modes; sftp runs inside sshd through internal-sftp.
    writeFile(m_dir + QStringLiteral("/sshd_config"),
        QStringLiteral("ListenAddress 127.0.0.1:%1\nHostKey %2/host\nPidFile %2/sshd.pid\n"
                       "AuthorizedKeysFile %2/authorized_keys\nPubkeyAuthentication yes\n"
                       "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                       "PermitRootLogin prohibit-password\nStrictModes no\n"
                       "Subsystem sftp internal-sftp\nLogLevel INFO\n")
            .arg(port)
            .arg(m_dir)
            .toUtf8());
    // -D keeps sshd in the foreground and -e sends its log to standard error, where waitForLine
    // looks for "Server listening".
    m_process->start(sshd, { QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                               m_dir + QStringLiteral("/sshd_config") });
    QByteArray line;
    if (waitForLine(*m_process, QProcess::StandardError, "Server listening", &line))
        m_port = port;
    else
        m_skipReason = QStringLiteral("sshd did not start: ") + QString::fromUtf8(line + m_process->readAll());
}

SftpTestServer::~SftpTestServer()
{
    stop(m_process);
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

QString SftpTestServer::privateKey() const
{
    return m_home + QStringLiteral("/.ssh/id_ed25519");
}

QByteArray SftpTestServer::knownHostsLine() const
{
    const QByteArray key = readFile(m_dir + QStringLiteral("/host.pub")).trimmed();
    const QList<QByteArray> parts = key.split(' ');
    return "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + parts.value(0) + ' ' + parts.value(1);
}

} // namespace vexora::test
