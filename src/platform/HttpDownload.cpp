/*
 * Downloads one address with libcurl's easy interface into a QSaveFile. downloadToFile initialises
 * libcurl once, opens the save file, and fills a Transfer that writeBody uses as shared state for
 * each received chunk. It then sets the options, runs curl_easy_perform, and commits the file or
 * lets it be discarded. failureReason turns a failed run into a message, giving the Transfer's own
 * flags priority over libcurl's text.
 */
#include "platform/HttpDownload.h"

#include <QSaveFile>

#include <curl/curl.h>

#include <memory>

namespace vexora {

namespace {

bool ensureCurlInitialised(QString *reason)
{
    // A function-local static runs curl_global_init exactly once even when the
    // first downloads start on several threads at the same time.
    static const CURLcode initResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    // The result is kept, so a failed initialisation is reported on every later call and never
    // retried.
    if (initResult != CURLE_OK && reason)
        *reason = QString::fromUtf8(curl_easy_strerror(initResult));
    return initResult == CURLE_OK;
}

// Keeps the user's no_proxy list and adds the loopback names, so that a proxy
// from the environment never sees traffic meant for this machine.
QByteArray noProxyList()
{
    // The lower-case variable wins, and the upper-case one is read only when the lower-case one is
    // empty.
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    // A lone "*" already sends every host directly, so it is returned unchanged.
    if (list.trimmed() == "*")
        return list;
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

// State shared with writeBody through CURLOPT_WRITEDATA; it lives on downloadToFile's stack for
// the whole transfer.
struct Transfer
{
    QSaveFile *file = nullptr;
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    // Returning anything other than the bytes given makes libcurl abort with a write error, and
    // the flags tell failureReason why it stopped.
    const qint64 bytes = qint64(size * count);
    // Bodies without a Content-Length are only caught here.
    if (transfer->maxBytes > 0 && transfer->received + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    if (transfer->file->write(data, bytes) != bytes) {
        transfer->writeFailed = true;
        return 0;
    }
    transfer->received += bytes;
    return size_t(bytes);
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

void setOptions(CURL *curl, const QByteArray &url, const HttpDownloadOptions &options,
    Transfer *transfer, char *errorBuffer)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Both the first request and every redirect are limited to http and https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // No signals: time-outs must work on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above ends the transfer with CURLE_HTTP_RETURNED_ERROR, and no error page
    // is written to the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // An empty string offers every encoding libcurl supports, so writeBody, and the size limit,
    // see the decoded body.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.constData());
    if (!options.proxy.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PROXY, options.proxy.constData());
    const QByteArray noProxy = noProxyList();
    // libcurl copies string options, so the local list may go away after this call. The error
    // buffer is different: libcurl writes into it later, which is why it lives in downloadToFile.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.constData());
    if (options.maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
}

QString failureReason(CURL *curl, CURLcode code, const Transfer &transfer, const char *errorBuffer)
{
    // The HTTP status is reported first, since FAILONERROR turns it into a generic code.
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return QStringLiteral("the server answered with HTTP status %1").arg(status);
    }
    // Both the callback's limit and libcurl's own size check give the same message.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return QStringLiteral("the file is larger than %1 bytes").arg(transfer.maxBytes);
    if (transfer.writeFailed)
        return transfer.file->errorString();
    // libcurl's detailed text, when it wrote one, is more specific than the generic text for the
    // code.
    if (errorBuffer[0] != '\0')
        return QString::fromUtf8(errorBuffer);
    return QString::fromUtf8(curl_easy_strerror(code));
}

} // namespace

bool downloadToFile(const QString &url, const QString &targetPath, QString *error,
    const HttpDownloadOptions &options)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Download of '%1' failed: %2").arg(url, reason);
        return false;
    };

    QString reason;
    if (!ensureCurlInitialised(&reason))
        return fail(reason);
    const CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return fail(QStringLiteral("the HTTP library could not start a transfer"));

    // QSaveFile writes to a temporary file beside the target, and the target changes only at
    // commit().
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error
                = QStringLiteral("Cannot create file '%1': %2").arg(targetPath, file.errorString());
        return false;
    }

    Transfer transfer;
    transfer.file = &file;
    transfer.maxBytes = options.maxBytes;
    // Zeroed so that failureReason can tell whether libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The address goes to libcurl as typed (percent-encoded or UTF-8).
    const QByteArray urlBytes = url.toUtf8();
    setOptions(curl.get(), urlBytes, options, &transfer, errorBuffer);

    const CURLcode code = curl_easy_perform(curl.get());
    // Returning here without commit() lets the QSaveFile destructor remove the partial body.
    if (code != CURLE_OK)
        return fail(failureReason(curl.get(), code, transfer, errorBuffer));
    // Leaving the QSaveFile uncommitted discards the temporary file.
    if (!file.commit()) {
        if (error)
            *error
                = QStringLiteral("Cannot write file '%1': %2").arg(targetPath, file.errorString());
        return false;
    }
    return true;
}

} // namespace vexora
