/*
 * Serves HTTP/1.1 on loopback from plain POSIX sockets and threads. The constructor opens a wake
 * pipe and a listening socket, then starts an accept thread. That thread gives each connection its
 * own thread running serve. Serve reads one request at a time and looks up a response: first the
 * fixed table, then the generator, then a 404. It may turn that response into a 304, records the
 * request, and answers in the chosen delivery mode. Writing to the wake pipe ends every blocking
 * wait, so stop can join all threads before closing the descriptors. m_mutex guards the response
 * table, the generator and the request log.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexora::test {

namespace {

// readRequest gives up on a connection once this many bytes have arrived without a blank line
// ending the headers.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// Unlisted codes still get a well-formed status line, e.g. 418 gives "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeader(const HttpTestServer::Headers &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Retries on EINTR and continues after partial sends until every byte is out. MSG_NOSIGNAL turns a
// write to a departed peer into an error return instead of SIGPIPE, and any such error ends the
// send silently.
void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n
            = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the client left; nothing to do about it
        sent += n;
    }
}

} // namespace

// Returns the first match, or an empty array when the header is absent, so a missing header and an
// empty one look the same.
QByteArray HttpTestServer::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpTestServer::HttpTestServer(const char *host)
    : m_address(host)
{
    // The pipe comes first because every wait polls m_wakeRead; if it cannot be made, the server
    // never listens and isListening stays false.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return;
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, m_address.constData(), &address.sin_addr);
    // Port 0 lets the kernel pick a free port, which getsockname reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot listen on " << m_address.constData() << ": " << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    // Started last, after m_listenFd and m_port are set, so the accept loop only sees a ready
    // socket.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

void HttpTestServer::stop()
{
    // A single byte is written and never read, so the pipe stays readable for every waiting
    // thread.
    if (m_wakeWrite >= 0) {
        // Never read: the pipe stays readable and wakes every waiting thread.
        const char byte = 0;
        while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) { }
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The accept thread is joined first because it alone appends to m_connections; after that the
    // vector no longer changes while it is walked.
    for (std::thread &connection : m_connections)
        connection.join();
    m_connections.clear();
    // Descriptors are closed only after all joins, so no thread is still polling one of them.
    for (int *fd : { &m_listenFd, &m_wakeRead, &m_wakeWrite }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

QString HttpTestServer::url(const QString &target) const
{
    return QStringLiteral("http://%1:%2%3").arg(QString::fromLatin1(m_address)).arg(m_port).arg(target);
}

void HttpTestServer::setResponse(const QByteArray &target, Response response)
{
    const std::lock_guard lock(m_mutex);
    // Replaces any earlier response for the same target; connections already answering keep the
    // copy they took.
    m_responses[target] = std::move(response);
}

void HttpTestServer::setResponse(
    const QByteArray &target, int status, const QByteArray &body, Headers headers)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers = std::move(headers);
    setResponse(target, std::move(response));
}

void HttpTestServer::setRedirect(const QByteArray &target, int status, const QByteArray &location)
{
    // The body is empty, so answer adds "Content-Length: 0" next to the Location header.
    setResponse(target, status, {}, { { "Location", location } });
}

void HttpTestServer::removeResponses(const QByteArrayList &targets)
{
    const std::lock_guard lock(m_mutex);
    for (const QByteArray &target : targets)
        m_responses.erase(target);
}

void HttpTestServer::setGenerator(Generator generator)
{
    const std::lock_guard lock(m_mutex);
    m_generator = std::move(generator);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can inspect it while connection threads keep
    // appending.
    return m_requests;
}

QByteArrayList HttpTestServer::requestedTargets() const
{
    QByteArrayList targets;
    for (const Request &request : requests())
        targets.append(request.target);
    return targets;
}

// Waits with no timeout on both fd and the wake pipe. It returns true whenever fd reports any
// event (data, hang-up or error) and the pipe is silent. The caller's recv then sees the end or
// the error.
bool HttpTestServer::waitReadable(int fd) const
{
    for (;;) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The wake pipe means the server is shutting down.
        return fds[1].revents == 0;
    }
}

void HttpTestServer::acceptLoop()
{
    // Failed accepts are ignored and the loop waits again; only a stop or a poll error ends it.
    while (waitReadable(m_listenFd)) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // Head and body go out as two writes; without this a kept-alive
            // connection waits for the client's delayed acknowledgement.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Numbers run 1, 2, 3 in accept order; only this thread touches m_connections until
            // stop, so no lock is taken.
            const int connection = int(m_connections.size()) + 1;
            m_connections.emplace_back([this, fd, connection] { serve(fd, connection); });
        }
    }
}

// Whether a conditional request names the validators of a 200 response.
static bool notModified(const HttpTestServer::Request &request, const HttpTestServer::Response &response)
{
    // Only 200 responses can turn into 304; redirects and errors are always sent as set.
    if (response.status != 200)
        return false;
    QByteArray etag;
    QByteArray lastModified;
    for (const auto &[key, value] : response.headers) {
        if (key.compare("ETag", Qt::CaseInsensitive) == 0)
            etag = value;
        else if (key.compare("Last-Modified", Qt::CaseInsensitive) == 0)
            lastModified = value;
    }
    const QByteArray ifNoneMatch = request.header("If-None-Match");
    // If-None-Match takes precedence: once present, If-Modified-Since is ignored even if it
    // matches. The comparison is byte-exact, so a list of tags or a weak prefix never matches.
    if (!ifNoneMatch.isEmpty())
        return !etag.isEmpty() && ifNoneMatch == etag;
    const QByteArray ifModifiedSince = request.header("If-Modified-Since");
    // Dates are compared as raw strings, not parsed, so only the identical Last-Modified text
    // counts.
    return !ifModifiedSince.isEmpty() && ifModifiedSince == lastModified;
}

void HttpTestServer::serve(int fd, int connection)
{
    for (;;) {
        Request request;
        if (!readRequest(fd, &request))
            break;
        request.connection = connection;
        // responseFor returns a copy, so clearing the body for a 304 leaves the table unchanged.
        Response response = responseFor(request.target);
        if (notModified(request, response)) {
            response.status = 304;
            response.body.clear();
        }
        // The request is logged with its final status before the answer goes out, so requests()
        // can list it while the reply is still in progress or stalled.
        request.status = response.status;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        answer(fd, request, response);
        // Only a Complete response with keepAlive serves a further request; every other delivery
        // ends the connection after one answer.
        if (!response.keepAlive || response.delivery != Delivery::Complete)
            break;
    }
    ::close(fd);
}

// Uses poll on the wake pipe as an interruptible sleep. It returns true when the time runs out
// quietly, and false when the server stops or poll fails.
bool HttpTestServer::pause(int milliseconds) const
{
    pollfd wake = { m_wakeRead, POLLIN, 0 };
    while (::poll(&wake, 1, milliseconds) < 0) {
        if (errno != EINTR)
            return false;
    }
    return wake.revents == 0;
}

// Reads up to the end of the headers and then Content-Length bytes of body; false
// when the client leaves first or the server stops.
bool HttpTestServer::readRequest(int fd, Request *request) const
{
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype bodyLength = 0;
    for (;;) {
        // Stops once the headers, the blank line and Content-Length body bytes are buffered. For
        // example, with headers ending at offset 100 and Content-Length 10, it needs 114 bytes;
        // bytes beyond that are dropped.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + bodyLength)
            break;
        if (!waitReadable(fd))
            return false;
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.append(buffer, n);
        if (headerEnd < 0) {
            // The whole buffer is searched again after each read until the blank line appears.
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                // The connection is dropped without any answer.
                if (data.size() > kMaxHeaderBytes)
                    return false;
                continue;
            }
            // Lines are split on '\n', and trimmed() removes the trailing '\r'. "GET /x HTTP/1.1"
            // gives method "GET" and target "/x".
            const QByteArrayList lines = data.left(headerEnd).split('\n');
            const QByteArrayList first = lines.value(0).trimmed().split(' ');
            request->method = first.value(0);
            request->target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // A line without a colon, or with nothing before it, is skipped.
                if (colon > 0)
                    request->headers.emplace_back(
                        lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
            }
            // A missing or unparsable Content-Length gives 0, so the request has an empty body.
            bodyLength = request->header("Content-Length").toLongLong();
        }
    }
    request->body = data.mid(headerEnd + 4, bodyLength);
    return true;
}

HttpTestServer::Response HttpTestServer::responseFor(const QByteArray &target) const
{
    Generator generator;
    {
        const std::lock_guard lock(m_mutex);
        auto found = m_responses.find(target);
        // "/a?x=1" without an exact entry falls back to "/a". Without a '?', left(-1) returns the
        // whole target and the same lookup simply repeats.
        if (found == m_responses.end())
            found = m_responses.find(target.left(target.indexOf('?')));
        if (found != m_responses.end())
            return found->second;
        // The generator is copied under the lock and called after it is released. A slow generator
        // therefore blocks neither other connections nor setResponse, and it may run on several
        // threads at once.
        generator = m_generator;
    }
    if (generator) {
        if (std::optional<Response> generated = generator(target))
            return std::move(*generated);
    }
    Response notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return notFound;
}

void HttpTestServer::answer(int fd, const Request &request, const Response &response) const
{
    // Nothing is written; serve then closes the socket.
    if (response.delivery == Delivery::CloseAtOnce)
        return;
    if (response.delivery == Delivery::Hang) {
        waitForClose(fd);
        return;
    }
    if (response.delivery == Delivery::Raw) {
        sendAll(fd, response.body);
        return;
    }
    // With zero linger set here, the close in serve sends a reset.
    if (response.delivery == Delivery::Reset) {
        // Closing with a zero linger time sends a reset instead of a clean end.
        const linger hard = { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    for (const auto &[key, value] : response.headers)
        head += key + ": " + value + "\r\n";
    // For example, body "hello" adds "Content-Length: 5"; with HalfBody this still announces all
    // five bytes while only two are sent.
    if (response.contentLength && !hasHeader(response.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += response.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    sendAll(fd, head);

    // The head is out but no body follows; the connection is held until the client leaves or the
    // server stops.
    if (response.delivery == Delivery::Stall) {
        waitForClose(fd);
        return;
    }
    // HEAD gets headers only, with Content-Length still counting the full body.
    if (request.method == "HEAD")
        return;
    if (response.delivery == Delivery::HalfBody) {
        sendAll(fd, response.body.left(response.body.size() / 2));
    } else if (response.delivery == Delivery::Drip) {
        // At least one byte per piece keeps the loop moving. A 40-byte body with dripBytes 16 goes
        // out as 16, 16 and 8 bytes, with two pauses.
        const int piece = std::max(response.dripBytes, 1);
        for (qsizetype at = 0; at < response.body.size(); at += piece) {
            // A stop during a pause ends the drip partway through the body.
            if (at > 0 && !pause(response.dripMs))
                return;
            sendAll(fd, response.body.mid(at, piece));
        }
    } else {
        sendAll(fd, response.body);
    }
    // The socket stays open for serve's next readRequest.
    if (response.keepAlive && response.delivery == Delivery::Complete)
        return;
    // Half-close and let the client read to the end before the socket goes away, so
    // that unread request bytes cannot turn the close into a reset.
    ::shutdown(fd, SHUT_WR);
    waitForClose(fd);
}

void HttpTestServer::waitForClose(int fd) const
{
    // Reads and discards incoming bytes until the client closes, recv fails, or the server stops.
    while (waitReadable(fd)) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
    }
}

// Binding to port 0 on loopback without listen() reserves a free port that refuses connections.
// EXPECT_EQ records a failure without aborting construction.
RefusingPort::RefusingPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    ::close(m_fd);
}

} // namespace vexora::test
