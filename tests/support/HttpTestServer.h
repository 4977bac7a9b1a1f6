#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vexora::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests. It runs on its own threads (plain
// POSIX sockets), so it needs no event loop; it answers every request from a table
// of fixed responses, closes each connection after one answer (unless the response
// keeps it alive) and records what it was asked. A response of status 200 with an
// ETag or Last-Modified header is answered with 304 and no body when the request's
// If-None-Match, or without it its If-Modified-Since, names that same value. Paths without a response are left
// to the generator, if one is set, and otherwise get 404.
class HttpTestServer
{
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    enum class Delivery {
        Complete, // status line, headers and body, then the connection closes
        CloseAtOnce, // reads the request and closes without a byte of answer
        HalfBody, // announces the whole body, sends its first half and closes
        Stall, // sends status line and headers, then waits for the client to leave
        Drip, // sends the body in pieces of dripBytes with a pause of dripMs between
        Reset, // reads the request and resets the connection
        Hang, // reads the request and sends nothing, waiting for the client to leave
        Raw, // sends the body as the whole answer, status line and headers included
    };

    struct Response
    {
        int status = 200;
        Headers headers;
        QByteArray body;
        Delivery delivery = Delivery::Complete;
        // Adds "Content-Length" unless the headers hold one; without it the body
        // ends when the connection closes.
        bool contentLength = true;
        int dripBytes = 16;
        int dripMs = 20;
        // Keeps the connection open for the next request instead of closing it.
        bool keepAlive = false;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        Headers headers;
        QByteArray body;
        int connection = 0; // numbers the connections in the order they were accepted
        int status = 0; // of the answer
        // The first value of a header, its name compared without regard to case.
        QByteArray header(QByteArrayView name) const;
    };

    // Listens on a loopback address (127.0.0.1 unless another of 127.0.0.0/8 is
    // given) at a port the system chooses.
    explicit HttpTestServer(const char *address = "127.0.0.1");
    // Stops listening, wakes stalled connections and joins every thread.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    bool isListening() const { return m_listenFd >= 0; }
    quint16 port() const { return m_port; }
    // "http://<address>:<port>" followed by target, which starts with "/".
    QString url(const QString &target = QStringLiteral("/")) const;

    // A target with a query matches exactly; otherwise the path alone decides.
    void setResponse(const QByteArray &target, Response response);
    void setResponse(
        const QByteArray &target, int status, const QByteArray &body, Headers headers = {});
    void setRedirect(const QByteArray &target, int status, const QByteArray &location);
    // Leaves the targets to the generator (or the 404) again.
    void removeResponses(const QByteArrayList &targets);
    // Answers the targets that have no fixed response; nothing leaves them to the
    // 404. Called on the server's threads, so it must be safe to call from several
    // at once.
    using Generator = std::function<std::optional<Response>(const QByteArray &target)>;
    void setGenerator(Generator generator);

    std::vector<Request> requests() const;
    QByteArrayList requestedTargets() const;

private:
    void acceptLoop();
    void serve(int fd, int connection);
    bool readRequest(int fd, Request *request) const;
    Response responseFor(const QByteArray &target) const;
    void answer(int fd, const Request &request, const Response &response) const;
    void waitForClose(int fd) const;
    // Sleeps; false when the server is being stopped.
    bool pause(int milliseconds) const;
    // Waits until fd can be read; false when the server is being stopped.
    bool waitReadable(int fd) const;
    void stop();

    QByteArray m_address;
    int m_listenFd = -1;
    int m_wakeRead = -1; // readable once the server stops
    int m_wakeWrite = -1;
    quint16 m_port = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections; // touched by the accept thread, then by stop()

    mutable std::mutex m_mutex;
    std::map<QByteArray, Response> m_responses;
    Generator m_generator;
    std::vector<Request> m_requests;
};

// A loopback port that is bound but never listens: connections to it are
// refused, and holding it keeps anything else from taking it while it lives.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace vexora::test
