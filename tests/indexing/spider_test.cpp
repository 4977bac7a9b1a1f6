/*
 * Tests the crawler thread CSpiderThread and the free functions beside it against a local HTTP
 * test server. A fetch builds a CThreadData record, starts a thread that reports to a
 * RecordingHost, and waits for CrawlerEnded and the thread's exit. It then reads what the host
 * collected: the page, URL marks and error lines. A URL counts as failed when no page came and
 * every mark is for it with state 3. Table tests cover address parsing, logins, file names and
 * dates; thread tests cover content types, redirects, retries, the request clock, limits, proxies,
 * connection reuse, plain downloads and certificate checks.
 */
#include "indexing/Spider.h"

#include "platform/Protect.h"
#include "platform/Translator.h"
#include "support/HttpTestServer.h"
#include "support/TempHome.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

using namespace vexora;
using test::HttpTestServer;
using test::RefusingPort;

namespace {

// The ceiling for every wait here. Passing tests return as soon as their condition holds, so only
// failures wait this long.
constexpr int kWaitMs = 60000;

// Waits for a condition without a fixed sleep; false when it never came true.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = kWaitMs)
{
    // Polls every 5 ms. The condition is checked before the deadline, so one that already holds
    // returns true even with a zero timeout.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The controller side as the tests see it: records every call of the threads.
class RecordingHost : public SpiderHost
{
public:
    // Crawler threads call these methods. Each takes the mutex, so the test thread's getters never
    // see a half-written record.
    void MarkUrlDone(const QByteArray &url, int state) override
    {
        const std::lock_guard lock(m_mutex);
        m_marks.emplace_back(url, state);
    }
    void errorLine(const QString &text) override
    {
        const std::lock_guard lock(m_mutex);
        m_errors << text;
    }
    void PageFetched(CThreadData &record) override
    {
        const std::lock_guard lock(m_mutex);
        m_pages.push_back(record);
    }
    // The only callback that signals m_changed, so waitEnded wakes on thread ends alone.
    void CrawlerEnded(CSpiderThread *thread) override
    {
        const std::lock_guard lock(m_mutex);
        m_ended.push_back(thread);
        m_changed.notify_all();
    }

    // The count is cumulative over the host's life. A host shared by several threads is waited on
    // with rising counts. Returns false if kWaitMs passes first.
    bool waitEnded(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(
            lock, std::chrono::milliseconds(kWaitMs), [&] { return m_ended.size() >= count; });
    }
    // The getters return copies taken under the lock, so callers use them without holding it.
    std::vector<std::pair<QByteArray, int>> marks() const
    {
        const std::lock_guard lock(m_mutex);
        return m_marks;
    }
    QStringList errors() const
    {
        const std::lock_guard lock(m_mutex);
        return m_errors;
    }
    std::vector<CThreadData> pages() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pages;
    }
    size_t ended() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ended.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<QByteArray, int>> m_marks;
    QStringList m_errors;
    std::vector<CThreadData> m_pages;
    std::vector<CSpiderThread *> m_ended;
};

// What one crawler thread reported.
struct Outcome
{
    std::optional<CThreadData> page;
    std::vector<std::pair<QByteArray, int>> marks;
    QStringList errors;
    bool ended = false;

    // Needs at least one mark, every one naming url with state 3. Any reported page, a mark for
    // another address or a mark with another state makes it false.
    bool failed(const QByteArray &url) const
    {
        if (page || marks.empty())
            return false;
        for (const auto &[markedUrl, state] : marks) {
            if (markedUrl != url || state != 3)
                return false;
        }
        return true;
    }
};

class SpiderTest : public ::testing::Test
{
protected:
    // retryPauseMs of 50 keeps the tests that retry several times short.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        settings.TempDir = temp.path();
        // Tests never go through a proxy that the environment may name.
        settings.UseProxyType = 1;
        settings.retryPauseMs = 50;
    }

    // Turns a path on the test server into a full address.
    QByteArray url(const QByteArray &target) const
    {
        return server.url(QString::fromUtf8(target)).toUtf8();
    }

    // A fresh host per call means the outcome holds only this thread's reports. Waiting for
    // CrawlerEnded comes before wait(), and more than one page fails the test. linkKind 2 is the
    // value FetchesTheRootOfAnAddressOnItsOwnPort expects to find on the page.
    Outcome fetch(const QByteArray &address, const SpiderSettings &with)
    {
        RecordingHost host;
        CThreadData record;
        record.url = address;
        record.linkKind = 2;
        auto thread = std::make_unique<CSpiderThread>(record, with, host, translator);
        thread->start();
        Outcome outcome;
        outcome.ended = host.waitEnded(1);
        EXPECT_TRUE(thread->wait(kWaitMs)) << address.constData();
        const auto pages = host.pages();
        EXPECT_LE(pages.size(), 1u);
        if (!pages.empty())
            outcome.page = pages.front();
        outcome.marks = host.marks();
        outcome.errors = host.errors();
        return outcome;
    }
    Outcome fetch(const QByteArray &address) { return fetch(address, settings); }

    // Hidden files are listed too, so a partial download with a dot name would show up.
    QStringList tempFiles() const
    {
        return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    HttpTestServer server;
    test::TempDir temp;
    Translator translator;
    SpiderSettings settings;
};

QByteArray repeated(char c, qsizetype size)
{
    return QByteArray(size, c);
}

// The time the cases below expect when a Last-Modified value is missing, unreadable or before
// 1970.
qint64 defaultTime()
{
    return QDateTime(QDate(2001, 1, 1), QTime(1, 1, 1)).toSecsSinceEpoch();
}

// A slash is added only when nothing follows the authority. Paths, backslash forms and the empty
// string are left unchanged.
TEST(SpiderUrlTest, PrepareUrlAddsTheRootPathOnly)
{
    const struct
    {
        QByteArray url;
        QByteArray prepared;
    } cases[] = {
        { "http://host", "http://host/" },
        { "https://host:8080", "https://host:8080/" },
        { "http://host/", "http://host/" },
        { "http://host/dir/page", "http://host/dir/page" },
        { "http:\\\\host\\page", "http:\\\\host\\page" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareUrl(c.url), c.prepared) << c.url.constData();
}

// The cases show what crackUrl does. The scheme is lowercased with "://" kept, and a missing
// scheme means http. The default port follows the scheme. User info and fragment are dropped, and
// a query without a path gets "/". IPv6 brackets stay in server. A port over 65535 or an empty
// host gives ok false with port 80.
TEST(SpiderUrlTest, CrackUrlSplitsTheAddress)
{
    const struct
    {
        QByteArray url;
        QByteArray scheme, authority, server, object;
        int port;
        bool ok;
    } cases[] = {
        { "http://host/dir/page.html", "http://", "host", "host", "/dir/page.html", 80, true },
        { "HTTPS://Host/", "https://", "Host", "Host", "/", 443, true },
        { "http://host:8080/a?b=1#top", "http://", "host:8080", "host", "/a?b=1", 8080, true },
        { "https://host:8443", "https://", "host:8443", "host", "/", 8443, true },
        { "http://user:pw@host/x", "http://", "host", "host", "/x", 80, true },
        { "host/x?u=http://other/", "http://", "host", "host", "/x?u=http://other/", 80, true },
        { "http://host?q", "http://", "host", "host", "/?q", 80, true },
        { "http://[::1]:81/", "http://", "[::1]:81", "[::1]", "/", 81, true },
        { "http://host:99999/", "http://", "host:99999", "host", "/", 80, false },
        { "http:///path", "http://", "", "", "/path", 80, false },
    };
    for (const auto &c : cases) {
        const CrackedUrl cracked = crackUrl(c.url);
        EXPECT_EQ(cracked.scheme, c.scheme) << c.url.constData();
        EXPECT_EQ(cracked.authority, c.authority) << c.url.constData();
        EXPECT_EQ(cracked.server, c.server) << c.url.constData();
        EXPECT_EQ(cracked.object, c.object) << c.url.constData();
        EXPECT_EQ(cracked.port, c.port) << c.url.constData();
        EXPECT_EQ(cracked.ok, c.ok) << c.url.constData();
    }
}

// By these cases, a trailing slash or backslash and the case of scheme and host are ignored in
// matching, while the path's case and the port count. A folder entry never covers the pages under
// it.
TEST(SpiderUrlTest, LoginMatchesThePageAddressOnly)
{
    SpiderSettings settings;
    settings.logins = {
        { "http://site/private/", { "folder", "f" } },
        { "http://site/private/page.html", { "first", "1" } },
        { "http://site/private/page.html/", { "last", "2" } },
        { "http://site/docs\\", { "docs", "d" } },
        { "http://site:8080/other.html", { "port", "p" } },
    };
    const struct
    {
        QByteArray page;
        QByteArray user; // empty: no login
    } cases[] = {
        { "http://site/private/page.html", "last" }, // the last equal entry wins
        { "http://site/private/page.html/", "last" }, { "http://site/private", "folder" },
        { "http://site/private/other.html", "" }, // a folder login is not for its pages
        { "http://site/docs/", "docs" },
        { "http://site/other.html", "" }, // another port is another site
        { "http://site:8080/other.html", "port" },
        // Both sides in the form the crawl requests addresses in.
        { "HTTP://SITE/private/page.html", "last" },
        { "http://site/Private/page.html", "" }, // a path keeps its letter case
    };
    for (const auto &c : cases) {
        QByteArray user;
        QByteArray password;
        EXPECT_EQ(findLogin(settings, c.page, &user, &password), !c.user.isEmpty())
            << c.page.constData();
        EXPECT_EQ(user, c.user) << c.page.constData();
    }
}

// By these cases, percent escapes are decoded and only the part after the last slash or backslash
// is kept, decoded ones included. Control bytes such as NUL and LF are dropped. The fragment goes
// and the query stays. "document" is used when nothing but dots or nothing at all remains.
TEST(SpiderUrlTest, DocumentNameStaysInsideTheTemporaryFolder)
{
    const struct
    {
        QByteArray url;
        QString name;
    } cases[] = {
        { "http://h/docs/report.pdf", "report.pdf" },
        { "http://h/docs/annual%20report.pdf", "annual report.pdf" },
        { "http://h/docs/..%2F..%2Fetc%2Fpasswd", "passwd" },
        { "http://h/docs/..%5C..%5Cevil.doc", "evil.doc" },
        { "http://h/docs/%2e%2e", "document" },
        { "http://h/docs/", "document" },
        { "http://h/a\\b.pdf", "b.pdf" },
        { "http://h/get.pdf?id=3#p2", "get.pdf?id=3" },
        { "http://h/x%00y%0A.rtf", "xy.rtf" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentFileName(c.url), c.name) << c.url.constData();
}

// Takes the three date forms HTTP allows. The 1994 date is 784111777 seconds after the epoch, the
// epoch itself gives 0, and anything earlier or unreadable gives defaultTime().
TEST(SpiderUrlTest, LastModifiedTimeFallsBackToTheDefault)
{
    const struct
    {
        QByteArray header;
        qint64 time;
    } cases[] = {
        { "Sun, 06 Nov 1994 08:49:37 GMT", 784111777 },
        { "Sunday, 06-Nov-94 08:49:37 GMT", 784111777 },
        { "Sun Nov  6 08:49:37 1994", 784111777 },
        { "Thu, 01 Jan 1970 00:00:00 GMT", 0 },
        { "Wed, 31 Dec 1969 23:59:58 GMT", defaultTime() },
        { "Mon, 15 Jun 1960 10:00:00 GMT", defaultTime() },
        { "Sun, 06 Xyz 1994 08:49:37 GMT", defaultTime() },
        { "not a date", defaultTime() },
        { "", defaultTime() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastModifiedTime(c.header), c.time) << c.header.constData();
}

// Given no path, the thread requests "/" on the address's own port and stores the address with "/"
// added.
TEST_F(SpiderTest, FetchesTheRootOfAnAddressOnItsOwnPort)
{
    server.setResponse("/", 200, "root page", { { "Content-Type", "text/html" } });
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.port());
    const Outcome outcome = fetch(address);
    ASSERT_TRUE(outcome.page);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.page->url, address + "/");
    EXPECT_EQ(outcome.page->scheme, "http://");
    EXPECT_EQ(outcome.page->server, "127.0.0.1");
    EXPECT_EQ(outcome.page->object, "/");
    EXPECT_EQ(outcome.page->port, server.port());
    EXPECT_EQ(outcome.page->linkKind, 2);
    EXPECT_EQ(outcome.page->content, "root page");
    EXPECT_TRUE(outcome.marks.empty()); // a fetched page is marked by its processing
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/");
    EXPECT_EQ(requests[0].header("User-Agent"),
        "Tolmarisbot/2.0 (+https://vexora.example.org/crawler.html)");
}

TEST_F(SpiderTest, SendsBasicAuthorizationForAMatchingLoginOnly)
{
    const QByteArray host = "site.test:" + QByteArray::number(server.port());
    settings.resolve = { host + ":127.0.0.1" };
    settings.crawlerInfoUrl = "https://example.org/bot";
    settings.logins = { { "http://" + host + "/private/page.html", { "ann", "s3cret:x" } } };
    server.setResponse("/private/page.html", 200, "secret", { { "Content-Type", "text/plain" } });
    server.setResponse("/private/other.html", 200, "other", { { "Content-Type", "text/plain" } });

    const Outcome withLogin = fetch("http://" + host + "/private/page.html");
    const Outcome without = fetch("http://" + host + "/private/other.html");
    ASSERT_TRUE(withLogin.page);
    ASSERT_TRUE(without.page);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Requests are in fetch order, so the first is the page with the login.
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + base64Encode("ann:s3cret:x"));
    EXPECT_EQ(requests[0].header("Host"), host);
    EXPECT_EQ(requests[0].header("User-Agent"), "Tolmarisbot/2.0 (+https://example.org/bot)");
    EXPECT_TRUE(requests[1].header("Authorization").isEmpty());
}

TEST_F(SpiderTest, ReadsTextSavesDocumentsAndSkipsOtherTypes)
{
    // Holds a NUL, a CRLF and 3000 0xff bytes, so the saved file must match byte for byte.
    const QByteArray pdf = QByteArray("%PDF-1.4\n\0\r\nbinary\n", 20) + repeated('\xff', 3000);
    const struct
    {
        const char *name;
        QByteArray target;
        QByteArray type;
        QByteArray body;
        QByteArray content; // expected in memory
        QString file; // expected in the temporary folder after a download number
    } cases[] = {
        { "html", "/page.html", "text/html; charset=utf-8", "<p>a\nb\r\nc\n\n",
            "<p>a\r\nb\r\nc\r\n\r\n", {} },
        { "plain", "/notes.txt", "text/plain", "line\n", "line\r\n", {} },
        { "upper case type", "/shout.html", "TEXT/HTML", "x\n", "x\r\n", {} },
        { "pdf", "/docs/report.pdf", "application/pdf", pdf, {}, "report.pdf" },
        { "word", "/docs/letter.doc", "application/msword", "doc bytes\n", {}, "letter.doc" },
        { "rtf as text", "/docs/memo.rtf", "text/rtf", "{\\rtf1}\n", {}, "memo.rtf" },
        { "escaping name", "/docs/..%2F..%2Fescape.pdf", "application/pdf", "pdf\n", {},
            "escape.pdf" },
        { "image", "/logo.gif", "image/gif", repeated('G', 100000), {}, {} },
        { "xml", "/feed.xml", "text/xml", "<x/>\n", {}, {} },
        { "no type", "/blob", {}, "bytes", {}, {} },
    };
    // By these cases, text/html and text/plain go to memory with each bare LF turned into CRLF,
    // and an existing CRLF is not doubled. The pdf, msword and rtf types are saved to disk, even
    // rtf under text/. Images, XML and untyped bodies are kept nowhere, yet contentLength is still
    // the body size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpTestServer::Headers headers;
        if (!c.type.isEmpty())
            headers.emplace_back("Content-Type", c.type);
        server.setResponse(c.target, 200, c.body, headers);
        // The snapshot lets a skipped type prove it left no file behind.
        const QStringList before = tempFiles();
        const Outcome outcome = fetch(url(c.target));
        ASSERT_TRUE(outcome.page);
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join('\n').toStdString();
        EXPECT_EQ(outcome.page->content, c.content);
        if (c.file.isEmpty()) {
            EXPECT_EQ(tempFiles(), before);
            EXPECT_TRUE(outcome.page->documentPath.isEmpty());
        } else {
            const QFileInfo saved(outcome.page->documentPath);
            EXPECT_EQ(saved.absolutePath(), QDir(temp.path()).absolutePath());
            // A saved name is a run of digits, a dash, then the decoded and cut name.
            EXPECT_TRUE(QRegularExpression("^[0-9]+-" + QRegularExpression::escape(c.file) + "$")
                            .match(saved.fileName())
                            .hasMatch())
                << saved.fileName().toStdString();
            EXPECT_EQ(test::readFile(outcome.page->documentPath), c.body);
        }
        EXPECT_EQ(outcome.page->contentLength, QByteArray::number(c.body.size()));
    }
    // Nothing but the documents themselves: no partial files, nothing outside.
    QStringList names = tempFiles();
    // Strips the number prefix so the names can be compared. Exactly the four documents remain,
    // with no partial files.
    for (QString &name : names)
        name.remove(QRegularExpression("^[0-9]+-"));
    names.sort();
    EXPECT_EQ(names, (QStringList { "escape.pdf", "letter.doc", "memo.rtf", "report.pdf" }));
    // The name with escaped "../" parts did not land a level above the folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp.path()).filePath("../escape.pdf")));
}

TEST_F(SpiderTest, RecordsLastModifiedAndContentLength)
{
    const struct
    {
        const char *name;
        QByteArray lastModified; // empty: no header
        bool contentLength;
        qint64 time;
        QByteArray length;
    } cases[] = {
        { "both", "Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777, "4" },
        { "1969", "Wed, 31 Dec 1969 23:00:00 GMT", true, defaultTime(), "4" },
        { "bad date", "yesterday", true, defaultTime(), "4" },
        { "neither", {}, false, defaultTime(), "" },
    };
    // Each case gets its own target, so no response overwrites another.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer::Response response;
        response.body = "body";
        response.headers = { { "Content-Type", "text/html" } };
        if (!c.lastModified.isEmpty())
            response.headers.emplace_back("Last-Modified", c.lastModified);
        // When false the server sends no Content-Length, and contentLength is then the empty
        // string.
        response.contentLength = c.contentLength;
        const QByteArray target = "/page" + QByteArray::number(++n);
        server.setResponse(target, response);
        const Outcome outcome = fetch(url(target));
        ASSERT_TRUE(outcome.page);
        EXPECT_EQ(outcome.page->content, "body");
        EXPECT_EQ(outcome.page->lastModified, c.time);
        EXPECT_EQ(outcome.page->contentLength, c.length);
    }
}

TEST_F(SpiderTest, FollowsRedirectsAndKeepsTheFinalAddress)
{
    // The chain uses a relative Location and then an absolute one.
    server.setRedirect("/old", 301, "/middle");
    server.setRedirect("/middle", 302, url("/new"));
    server.setResponse("/new", 200, "new page", { { "Content-Type", "text/html" } });

    const Outcome redirected = fetch(url("/old"));
    ASSERT_TRUE(redirected.page);
    // url keeps the address asked for, redirectTarget holds the final one, and content comes from
    // the last response.
    EXPECT_EQ(redirected.page->url, url("/old"));
    EXPECT_EQ(redirected.page->redirectTarget, url("/new"));
    EXPECT_EQ(redirected.page->content, "new page");

    const Outcome direct = fetch(url("/new"));
    ASSERT_TRUE(direct.page);
    EXPECT_TRUE(direct.page->redirectTarget.isEmpty());
}

TEST_F(SpiderTest, AnErrorStatusIsReportedAndTheUrlFails)
{
    server.setResponse("/broken", 500, "oops", { { "Content-Type", "text/html" } });
    // An address with "%2e" in it is text of the line, not a place for the status.
    for (const QByteArray &target :
        { QByteArray("/missing"), QByteArray("/broken"), QByteArray("/a%2e%1b%2e") }) {
        SCOPED_TRACE(target.constData());
        // Only /broken has a response set; the server answers 404 for the other targets.
        const int status = target == "/broken" ? 500 : 404;
        const Outcome outcome = fetch(url(target));
        EXPECT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.failed(url(target)));
        // The expected line is joined from pieces, so "%1" in the address must come out unchanged.
        EXPECT_EQ(outcome.errors,
            QStringList { "Get page \"" + QString::fromUtf8(url(target))
                + "\" failure! HTTP Status Code: " + QString::number(status) + " Error" });
    }
}

TEST_F(SpiderTest, ConnectionFailuresAreReportedWithTheirReason)
{
    // Reset drops the connection and CloseAtOnce closes it without an answer. Both end in one
    // error line starting "Open request failure".
    server.setResponse(
        "/reset", HttpTestServer::Response { 200, {}, "x", HttpTestServer::Delivery::Reset });
    server.setResponse("/nothing",
        HttpTestServer::Response { 200, {}, "x", HttpTestServer::Delivery::CloseAtOnce });
    for (const QByteArray &target : { QByteArray("/reset"), QByteArray("/nothing") }) {
        SCOPED_TRACE(target.constData());
        // Counts from here, so the earlier loop pass doesn't count.
        const qsizetype before = server.requests().size();
        const Outcome outcome = fetch(url(target));
        EXPECT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.failed(url(target)));
        ASSERT_EQ(outcome.errors.size(), 1);
        EXPECT_TRUE(outcome.errors[0].startsWith("Open request failure because: "))
            << outcome.errors[0].toStdString();
        // The request is tried again on new connections.
        EXPECT_EQ(server.requests().size() - before, size_t(kMostAttempts));
    }

    // A refused connection gets the "HTTP connection failure" prefix instead, with no retries
    // checked.
    const RefusingPort refusing;
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(refusing.port()) + "/";
    const Outcome refused = fetch(address);
    EXPECT_TRUE(refused.ended);
    EXPECT_TRUE(refused.failed(address));
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_TRUE(refused.errors[0].startsWith("HTTP connection failure because: "))
        << refused.errors[0].toStdString();
}

TEST_F(SpiderTest, ABusyServerIsAskedAgainAndAStoredPageOutlivesAPassingFailure)
{
    // 503 twice, then the page; 429 asking for a second's wait, then the page.
    std::atomic<int> busy { 0 };
    std::atomic<int> limited { 0 };
    // The generator answers /busy with 503 twice and then 200. It answers /limited with 429 and
    // Retry-After 1, then 200. Returning nullopt leaves every other target to the responses set
    // below.
    server.setGenerator([&](const QByteArray &target) -> std::optional<HttpTestServer::Response> {
        HttpTestServer::Response r;
        r.headers = { { "Content-Type", "text/html" } };
        r.body = "page";
        if (target == "/busy")
            r.status = ++busy <= 2 ? 503 : 200;
        else if (target == "/limited") {
            r.status = ++limited == 1 ? 429 : 200;
            r.headers.push_back({ "Retry-After", "1" });
        } else
            return std::nullopt;
        return r;
    });
    server.setResponse("/down", 500, "down");
    server.setResponse("/reset", HttpTestServer::Response { 200, {}, "x", HttpTestServer::Delivery::Reset });
    server.setResponse("/later", HttpTestServer::Response { 503, { { "Retry-After", "3600" } }, "later" });

    const Outcome recovered = fetch(url("/busy"));
    ASSERT_TRUE(recovered.page);
    // Two 503 answers and the success make three requests, and the recovery writes no error line.
    EXPECT_EQ(busy.load(), 3);
    EXPECT_TRUE(recovered.errors.isEmpty());
    ASSERT_TRUE(fetch(url("/limited")).page);
    EXPECT_EQ(limited.load(), 2);

    // A page the last crawl stored keeps its copy after a passing failure; a
    // server that says it is gone, or a page never stored, fails.
    struct Case
    {
        const char *target;
        qint64 storedId;
        bool kept;
        int asked;
    };
    // A nonzero storedId means a copy from the last crawl exists. A 500 or a reset after
    // kMostAttempts keeps that copy, marked keptAfterFailure and with no URL mark. A 404, or no
    // stored copy, drops the page. Every case writes exactly one error line.
    const Case cases[] = {
        { "/down", 7, true, kMostAttempts },
        { "/reset", 7, true, kMostAttempts },
        { "/later", 7, true, 1 }, // a wait longer than a crawl waits is not waited for
        { "/gone", 7, false, 1 },
        { "/down", 0, false, kMostAttempts },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const size_t before = server.requests().size();
        RecordingHost host;
        CThreadData record;
        record.url = url(c.target);
        record.storedId = c.storedId;
        record.ifNoneMatch = "\"old\"";
        CSpiderThread thread(record, settings, host, translator);
        thread.start();
        ASSERT_TRUE(host.waitEnded(1));
        EXPECT_TRUE(thread.wait(kWaitMs));
        EXPECT_EQ(server.requests().size() - before, size_t(c.asked));
        EXPECT_EQ(host.errors().size(), 1) << host.errors().join('\n').toStdString();
        if (c.kept) {
            ASSERT_EQ(host.pages().size(), 1u);
            EXPECT_TRUE(host.pages()[0].keptAfterFailure);
            EXPECT_TRUE(host.marks().empty());
        } else {
            EXPECT_TRUE(host.pages().empty());
        }
    }

    // RetryAfterMilliseconds takes the value and the current time in seconds. "5" gives 5000, and
    // a negative or unreadable value gives 0. The date case lies ten seconds after the given time,
    // so 10000.
    EXPECT_EQ(RetryAfterMilliseconds("5", 0), 5000);
    EXPECT_EQ(RetryAfterMilliseconds(" -3 ", 0), 0);
    EXPECT_EQ(RetryAfterMilliseconds("Wed, 21 Oct 2015 07:28:10 GMT", 1445412480), 10000);
    EXPECT_EQ(RetryAfterMilliseconds("soon", 0), 0);
}

TEST_F(SpiderTest, AbortEndsAStalledRequestAndTheThreadStillEnds)
{
    HttpTestServer::Response stall { 200, { { "Content-Type", "text/html" } }, "never sent",
        HttpTestServer::Delivery::Stall };
    server.setResponse("/stall", stall);
    RecordingHost host;
    CThreadData record;
    record.url = url("/stall");
    CSpiderThread thread(record, settings, host, translator);
    // The clock is kRequestClockIdle before any request and non-negative while one is open.
    EXPECT_EQ(thread.requestClock(), kRequestClockIdle);
    thread.start();
    ASSERT_TRUE(
        waitFor([&] { return server.requests().size() == 1 && thread.requestClock() >= 0; }));
    // The watchdog counts while the request hangs, up to the tick that aborts it.
    ASSERT_TRUE(waitFor([&] {
        thread.tickRequestClock();
        return thread.requestClock() >= 30;
    }));
    thread.AbortCrawler();
    EXPECT_TRUE(thread.aborted());
    ASSERT_TRUE(host.waitEnded(1));
    EXPECT_TRUE(thread.wait(kWaitMs));
    EXPECT_TRUE(host.pages().empty());
    EXPECT_TRUE(host.errors().isEmpty());
    // An aborted URL writes no error line and no page, only marks with state 3.
    ASSERT_FALSE(host.marks().empty());
    for (const auto &[markedUrl, state] : host.marks()) {
        EXPECT_EQ(markedUrl, record.url);
        EXPECT_EQ(state, 3);
    }
    EXPECT_EQ(thread.requestClock(), kRequestClockIdle);
    // The idle clock is not counted.
    thread.tickRequestClock();
    EXPECT_EQ(thread.requestClock(), kRequestClockIdle);
}

TEST_F(SpiderTest, ADrippingServerIsReadToTheEnd)
{
    // A CR at the end of one piece and its LF at the start of the next stay one line break.
    HttpTestServer::Response drip { 200, { { "Content-Type", "text/plain" } }, "abc\r\ndef\rghi\n",
        HttpTestServer::Delivery::Drip };
    // Four-byte pieces 100 ms apart. "abc\r" is the first piece and "\ndef" the second. The bare
    // CR in "def\rghi" stays as it is, and the final LF becomes CRLF.
    drip.dripBytes = 4;
    drip.dripMs = 100;
    server.setResponse("/drip", drip);
    RecordingHost host;
    CThreadData record;
    record.url = url("/drip");
    CSpiderThread thread(record, settings, host, translator);
    thread.start();
    ASSERT_TRUE(waitFor([&] { return thread.requestClock() >= 0; }));
    // Ticks the clock to 5. The next piece must reset it below 5, which keeps a slow but steady
    // server from being aborted.
    for (int i = 0; i < 5; ++i)
        thread.tickRequestClock();
    // Each piece that arrives starts the clock again.
    EXPECT_TRUE(waitFor([&] { return thread.requestClock() < 5; }));
    ASSERT_TRUE(host.waitEnded(1));
    ASSERT_EQ(host.pages().size(), 1u);
    EXPECT_EQ(host.pages()[0].content, "abc\r\ndef\rghi\r\n");
    EXPECT_TRUE(host.marks().empty());
}

TEST_F(SpiderTest, ResponsesOverTheLimits)
{
    // A document of exactly kMaxDownloadBytes is refused, while one byte less is saved whole. The
    // error line quotes the limit in bytes.
    const QByteArray atLimit = repeated('P', kMaxDownloadBytes);
    server.setResponse("/big.pdf", 200, atLimit, { { "Content-Type", "application/pdf" } });
    server.setResponse("/fits.pdf", 200, atLimit.left(kMaxDownloadBytes - 1),
        { { "Content-Type", "application/pdf" } });
    server.setResponse("/huge.html", 200, repeated('t', kMaxTextBytes + 5000),
        { { "Content-Type", "text/html" } });

    // A document of the limit or more is dropped, with a line that says so, and leaves no file.
    const Outcome big = fetch(url("/big.pdf"));
    EXPECT_TRUE(big.ended);
    EXPECT_TRUE(big.failed(url("/big.pdf")));
    EXPECT_EQ(big.errors, QStringList { "Get page \"" + QString::fromUtf8(url("/big.pdf"))
                                        + "\" failure! The document is 5000000 bytes or more, more than a crawl "
                                          "downloads." });
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();

    const Outcome fits = fetch(url("/fits.pdf"));
    ASSERT_TRUE(fits.page);
    EXPECT_EQ(QFileInfo(fits.page->documentPath).size(), kMaxDownloadBytes - 1);

    // Text beyond its limit is cut off and the rest handed over, marked as cut.
    const Outcome huge = fetch(url("/huge.html"));
    ASSERT_TRUE(huge.page);
    EXPECT_EQ(huge.page->content.size(), kMaxTextBytes);
    EXPECT_TRUE(huge.page->textCut);
    EXPECT_TRUE(huge.errors.isEmpty());
    EXPECT_FALSE(fits.page->textCut);
}

TEST_F(SpiderTest, ProxyModes)
{
    HttpTestServer proxy;
    ASSERT_TRUE(proxy.isListening());
    // The proxy is a second test server that gets the absolute address as its request target.
    proxy.setResponse(
        "http://site.invalid/page.html", 200, "via proxy", { { "Content-Type", "text/html" } });
    server.setResponse("/page.html", 200, "direct", { { "Content-Type", "text/html" } });
    const QByteArray proxyAddress = "http://127.0.0.1:" + QByteArray::number(proxy.port());

    // The environment of this process, restored at the end.
    const char *const names[] = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
        "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" };
    std::vector<std::optional<QByteArray>> saved;
    // Clears every proxy variable, so only the http_proxy set below applies.
    for (const char *name : names) {
        saved.push_back(
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    qputenv("http_proxy", proxyAddress);

    SpiderSettings manual = settings;
    // Type 2 uses the proxy named in settings, 0 takes it from the environment, and 1 connects
    // directly.
    manual.UseProxyType = 2;
    manual.ProxyServer = "127.0.0.1";
    manual.ProxyPort = proxy.port();
    const Outcome viaManual = fetch("http://site.invalid/page.html", manual);

    SpiderSettings fromEnvironment = settings;
    fromEnvironment.UseProxyType = 0;
    const Outcome viaEnvironment = fetch("http://site.invalid/page.html", fromEnvironment);

    SpiderSettings none = settings;
    none.UseProxyType = 1;
    const Outcome direct = fetch(url("/page.html"), none);

    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // process environment changed.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }

    ASSERT_TRUE(viaManual.page);
    EXPECT_EQ(viaManual.page->content, "via proxy");
    ASSERT_TRUE(viaEnvironment.page);
    EXPECT_EQ(viaEnvironment.page->content, "via proxy");
    ASSERT_TRUE(direct.page);
    EXPECT_EQ(direct.page->content, "direct");
    // The proxy saw both proxied fetches, and the server only the direct one.
    EXPECT_EQ(proxy.requestedTargets(),
        (QByteArrayList { "http://site.invalid/page.html", "http://site.invalid/page.html" }));
    EXPECT_EQ(server.requestedTargets(), QByteArrayList { "/page.html" });
}

TEST_F(SpiderTest, ThreadsReuseConnections)
{
    constexpr int kPages = 30;
    for (int i = 0; i < kPages; ++i) {
        HttpTestServer::Response page { 200, { { "Content-Type", "text/html" } },
            "page " + QByteArray::number(i) };
        // keepAlive leaves the connection open after the response, so a later thread can reuse it.
        page.keepAlive = true;
        server.setResponse("/p" + QByteArray::number(i), page);
    }
    // One thread after the other: the second takes over the first one's connection.
    ASSERT_TRUE(fetch(url("/p0")).page);
    ASSERT_TRUE(fetch(url("/p1")).page);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second thread reuses the first one's connection, so both requests share a connection id.
    EXPECT_EQ(requests[0].connection, requests[1].connection);

    // Three at a time, as a crawl runs them.
    RecordingHost host;
    std::vector<std::unique_ptr<CSpiderThread>> threads;
    for (int i = 2; i < kPages; ++i) {
        CThreadData record;
        record.url = url("/p" + QByteArray::number(i));
        threads.push_back(std::make_unique<CSpiderThread>(record, settings, host, translator));
        threads.back()->start();
        // After the n-th start this waits until n-2 threads have ended. At most two are still
        // running when the next starts, so three run at a time.
        if (threads.size() >= 3) {
            ASSERT_TRUE(host.waitEnded(threads.size() - 2));
        }
    }
    ASSERT_TRUE(host.waitEnded(kPages - 2));
    for (auto &thread : threads)
        EXPECT_TRUE(thread->wait(kWaitMs));
    EXPECT_EQ(host.pages().size(), size_t(kPages - 2));
    EXPECT_TRUE(host.errors().isEmpty());
    requests = server.requests();
    std::set<int> connections;
    for (const auto &request : requests)
        connections.insert(request.connection);
    // Fewer distinct connections than requests means at least one was reused between threads.
    EXPECT_LT(connections.size(), requests.size());
}

TEST_F(SpiderTest, DownloadUrlToFileCodes)
{
    server.setResponse("/robots.txt", 200, "User-agent: *\nDisallow: /private/\n",
        { { "Content-Type", "text/plain" } });
    server.setResponse("/half.txt",
        HttpTestServer::Response {
            200, {}, repeated('h', 4000), HttpTestServer::Delivery::HalfBody });
    const RefusingPort refusing;
    const QString target = temp.file("robots.txt");

    // Code 0 means the file was written; the request asks caches not to answer.
    EXPECT_EQ(DownloadUrlToFile(url("/robots.txt"), target, settings), 0);
    EXPECT_EQ(test::readFile(target), "User-agent: *\nDisallow: /private/\n");
    EXPECT_EQ(server.requests().back().header("Pragma"), "no-cache");

    const struct
    {
        const char *name;
        QByteArray url;
        QString path;
        int code;
    } cases[] = {
        { "missing", url("/none/robots.txt"), temp.file("missing.txt"), 1 },
        { "refused", "http://127.0.0.1:" + QByteArray::number(refusing.port()) + "/robots.txt",
            temp.file("refused.txt"), 1 },
        { "no folder", url("/robots.txt"), temp.file("no/such/folder/robots.txt"), 2 },
        { "cut short", url("/half.txt"), temp.file("half.txt"), 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadUrlToFile(c.url, c.path, settings), c.code);
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

// An HTTPS server made by the openssl tool with a certificate of its own.
class TlsServer
{
public:
    explicit TlsServer(const QString &folder)
    {
        m_cert = QDir(folder).filePath("cert.pem");
        const QString key = QDir(folder).filePath("key.pem");
        QProcess make;
        make.start("openssl",
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                key, "-out", m_cert });
        if (!make.waitForFinished(kWaitMs) || make.exitCode() != 0)
            return;
        {
            // The inner block releases the port before s_server binds it.
            const RefusingPort free; // a free port, let go again for the server
            m_port = free.port();
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("openssl",
            { "s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(m_port), "-cert", m_cert,
                "-key", key, "-www", "-quiet" });
    }
    // Kills a server that is still running and waits, so no process outlives the test.
    ~TlsServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    // Waits until the server takes connections.
    bool ready()
    {
        // Tries a loopback connect every 5 ms, giving up early if the process exits. True only
        // when a connect worked and the server still runs.
        if (!m_process.waitForStarted(kWaitMs))
            return false;
        return waitFor([this] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(m_port);
            const bool up
                = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
            return up || m_process.state() == QProcess::NotRunning;
        }) && m_process.state() == QProcess::Running;
    }
    quint16 port() const { return m_port; }
    QString certificate() const { return m_cert; }

private:
    QString m_cert;
    quint16 m_port = 0;
    QProcess m_process;
};

TEST_F(SpiderTest, HttpsCertificatesAreVerified)
{
    TlsServer tls(temp.path());
    if (!tls.ready()) {
        // Skips, not fails, where the openssl tool is missing or cannot serve.
        GTEST_SKIP() << "the openssl tool cannot run a test server here";
    }
    const QByteArray address = "https://localhost:" + QByteArray::number(tls.port()) + "/";
    settings.resolve = { "localhost:" + QByteArray::number(tls.port()) + ":127.0.0.1" };
    settings.TempDir = temp.file("pages");

    const Outcome untrusted = fetch(address);
    EXPECT_TRUE(untrusted.ended);
    EXPECT_TRUE(untrusted.failed(address));
    ASSERT_EQ(untrusted.errors.size(), 1);
    EXPECT_TRUE(untrusted.errors[0].startsWith("HTTP connection failure because: "));
    // With no caFile, the certificate signed by its own key is rejected at connection, and the
    // reason names the certificate.
    EXPECT_TRUE(untrusted.errors[0].contains("certificate")) << untrusted.errors[0].toStdString();

    // Trusting the certificate file lets the same address succeed.
    settings.caFile = QFile::encodeName(tls.certificate());
    const Outcome trusted = fetch(address);
    ASSERT_TRUE(trusted.page) << trusted.errors.join('\n').toStdString();
    EXPECT_TRUE(trusted.errors.isEmpty());
    // The status page's line breaks are CRLF after the text conversion, so the content holds
    // "\r\n".
    EXPECT_TRUE(trusted.page->content.contains("\r\n"));
}

} // namespace
