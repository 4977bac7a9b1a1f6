#pragma once

#include <QByteArray>
#include <QString>

namespace vexora::publish {

// How files reach the server: plain FTP, FTP with explicit TLS (the server's
// certificate verified as for HTTPS), or SFTP (its host key checked against the
// user's known_hosts).
enum class UploadProtocol { Ftp = 0, Ftps = 1, Sftp = 2 };

// The project's upload options, as one job needs them.
struct UploadSettings
{
    QByteArray host;
    int port = 21;
    bool passive = false;
    QByteArray user;
    QByteArray password; // plain; never logged
    int retry = 30; // connection attempts, at least 1
    int retryDelay = 20; // seconds between attempts
    QByteArray serverFolder; // "/public_html"
    UploadProtocol protocol = UploadProtocol::Ftp;
    int maxConnections = 4; // jobs that run at once
    bool onlyChanged = false; // leave out files the server has in this form
    int timeoutMs = 30000; // connect and response time-out

    // SFTP: the known hosts file and the user's key (when the password is empty).
    QString knownHostsFile;
    QString privateKeyFile;
};

// What a job reports for the transfer list.
enum class JobState { Waiting = 0, Transferring = 1, Finished = 2, Failure = 3 };

struct UploadStatus
{
    int jobId = 0;
    QString name;
    qint64 sizeKb = 0; // bytes / 1000, at least 1 for a file that is not empty; 0 not known
    int percent = 0;
    QString from;
    QString to;
    JobState state = JobState::Waiting;
};

} // namespace vexora::publish
