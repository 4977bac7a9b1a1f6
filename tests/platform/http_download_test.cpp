/*
 * Tests downloadToFile against a local HttpTestServer that answers each path as the test sets it
 * up. Each test calls downloadToFile into page.txt inside a temporary folder, then checks the
 * file's bytes, the files left in that folder and, where useful, the requests the server recorded.
 * The failure cases check three things: the old file stays as it was, no partial file is left
 * beside it, and the error text names the requested address.
 */
#include "platform/HttpDownload.h"

#include "support/HttpTestServer.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vexora;
using test::HttpTestServer;
using test::RefusingPort;

namespace {

// Byte i is i*7 mod 256, so the body has NUL and high bytes that a text-only path would spoil; for
// example i=37 gives 259 mod 256 = 3, and the pattern repeats every 256 bytes.
QByteArray binaryBody(int size)
{
    QByteArray body;
    for (int i = 0; i < size; ++i)
        body.append(char(i * 7 % 256));
    return body;
}

class HttpDownloadTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test, so no download is tried against a server that failed to
    // start.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    QStringList filesInFolder() const
    {
        // Hidden files are included, so a dot-named partial or temporary file is seen; folders are
        // not, so the local/ folder some cases create does not count.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::TempDir dir;
    HttpTestServer server;
    // This relies on member order: dir is declared above target and so is built before it.
    const QString target = dir.file("page.txt");
};

TEST_F(HttpDownloadTest, WritesTheWholeBodyOverAnOldFile)
{
    const QByteArray body = binaryBody(200000);
    server.setResponse("/file.bin", 200, body);
    test::writeFile(target, "old");
    HttpDownloadOptions options;
    options.userAgent = "Tolmarisbot";

    QString error;
    ASSERT_TRUE(downloadToFile(server.url("/file.bin"), target, &error, options))
        << error.toStdString();
    EXPECT_EQ(test::readFile(target), body);
    // Only page.txt may remain, so the download left no temporary file behind.
    EXPECT_EQ(filesInFolder(), QStringList { "page.txt" });
    const auto requests = server.requests();
    // Exactly one request: the download neither retried nor sent a probe first.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("User-Agent"), "Tolmarisbot");
}

TEST_F(HttpDownloadTest, FollowsRelativeAndAbsoluteRedirects)
{
    // The first redirect gives a relative path and the second a full URL, so both kinds of
    // Location are resolved.
    server.setRedirect("/old", 301, "/middle");
    server.setRedirect("/middle", 302, server.url("/new").toUtf8());
    server.setResponse("/new", 200, "moved here");

    QString error;
    ASSERT_TRUE(downloadToFile(server.url("/old"), target, &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(target), "moved here");
    EXPECT_EQ(server.requestedTargets(), (QByteArrayList { "/old", "/middle", "/new" }));
}

TEST_F(HttpDownloadTest, SizeCapAdmitsABodyOfExactlyTheCap)
{
    // The cap is inclusive both when the size is announced and when it is found only by reading: a
    // 1000-byte body under maxBytes 1000 must pass.
    for (const bool withLength : { true, false }) {
        SCOPED_TRACE(withLength ? "with Content-Length" : "without Content-Length");
        HttpTestServer::Response response;
        response.body = binaryBody(1000);
        response.contentLength = withLength;
        server.setResponse("/cap", response);
        HttpDownloadOptions options;
        options.maxBytes = 1000;

        QString error;
        ASSERT_TRUE(downloadToFile(server.url("/cap"), target, &error, options))
            << error.toStdString();
        EXPECT_EQ(test::readFile(target), response.body);
    }
}

TEST_F(HttpDownloadTest, FailureKeepsTheOldFileAndLeavesNoPartialFile)
{
    const QString localFile = dir.write("local/secret.txt", "local file");
    struct Case
    {
        const char *name;
        HttpTestServer::Response response;
        QString expectedError; // besides the address, which every error names
        // The stall case alone lowers this to one second, so that the test does not wait out the
        // two-minute default.
        std::chrono::milliseconds totalTimeout = std::chrono::seconds(120);
    };
    using Delivery = HttpTestServer::Delivery;
    // 1001 bytes is one over the cap of 1000, and the unannounced case sends 5000 bytes without a
    // Content-Length. The loop case redirects /case to itself. An empty expectedError matches any
    // text, because QString::contains of an empty string is true.
    const Case cases[] = {
        { "not found", { 404, {}, "gone" }, "HTTP status 404" },
        { "server error", { 500, {}, "oops" }, "HTTP status 500" },
        { "closes at once", { 200, {}, "never sent", Delivery::CloseAtOnce }, {} },
        { "closes half-way", { 200, {}, binaryBody(800), Delivery::HalfBody }, {} },
        { "too large, announced", { 200, {}, binaryBody(1001) }, "larger than 1000 bytes" },
        { "too large, unannounced", { 200, {}, binaryBody(5000), Delivery::Complete, false },
            "larger than 1000 bytes" },
        { "redirect loop", { 302, { { "Location", "/case" } }, {} }, {} },
        { "redirect to a local file",
            { 302, { { "Location", QUrl::fromLocalFile(localFile).toEncoded() } }, {} }, {} },
        { "stalls after the headers", { 200, {}, "late", Delivery::Stall }, {},
            std::chrono::seconds(1) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse("/case", c.response);
        // The old file is written again before each case, so every case starts from the same "old"
        // bytes.
        test::writeFile(target, "old");
        HttpDownloadOptions options;
        options.maxBytes = 1000;
        options.totalTimeout = c.totalTimeout;

        QString error;
        EXPECT_FALSE(downloadToFile(server.url("/case"), target, &error, options));
        // Every failure names the address it was asked for, whatever the cause.
        EXPECT_TRUE(error.contains(server.url("/case"))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.expectedError)) << error.toStdString();
        EXPECT_EQ(test::readFile(target), "old");
        EXPECT_EQ(filesInFolder(), QStringList { "page.txt" });
    }
}

TEST_F(HttpDownloadTest, FailsWithoutAServerForOtherSchemesAndWithoutTargetFolder)
{
    const RefusingPort refusing;
    const QString localFile = dir.write("local/secret.txt", "local file");
    server.setResponse("/file", 200, "body");
    const struct
    {
        const char *name;
        QString url;
        QString target;
        QString expectedError;
    } cases[] = {
        { "refused port", QStringLiteral("http://127.0.0.1:%1/x").arg(refusing.port()), target,
            {} },
        { "local file", QUrl::fromLocalFile(localFile).toString(), target, {} },
        { "ftp", QStringLiteral("ftp://127.0.0.1:%1/x").arg(refusing.port()), target, {} },
        { "missing target folder", server.url("/file"), dir.file("missing/page.txt"),
            dir.file("missing/page.txt") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(downloadToFile(c.url, c.target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.expectedError)) << error.toStdString();
        // No case may create the target, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(c.target));
    }
}

} // namespace
