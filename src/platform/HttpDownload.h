#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace vexora {

struct HttpDownloadOptions
{
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
    // The whole transfer, redirects included.
    std::chrono::milliseconds totalTimeout = std::chrono::seconds(120);
    // The largest body accepted, in bytes; 0 accepts any size.
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxRedirects = 5;
    QByteArray userAgent = "Vexora";
    // "host:port" or a proxy URL; empty uses the http_proxy/https_proxy environment.
    // Loopback addresses are always reached directly.
    QByteArray proxy;
};

// Downloads an http or https address to targetPath. Redirects are followed up to
// maxRedirects, certificates are verified and an answer of status 400 or above is a
// failure. The body goes to a temporary file beside the target that replaces the
// target only once the whole body arrived, so a failed download leaves the old
// file (or no file) behind. Safe to call from any thread.
bool downloadToFile(const QString &url, const QString &targetPath, QString *error,
    const HttpDownloadOptions &options = {});

} // namespace vexora
