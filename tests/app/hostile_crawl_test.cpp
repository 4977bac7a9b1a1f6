#include "indexing/CrawlRules.h"
#include "indexing/WebsiteCrawl.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "support/HttpTestServer.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace vexora;
using namespace vexora::test;

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";

// Hostile sites crawled for real. The site plays a public host on 127.0.0.2:
// the crawl is told that this one address is public (no public address can
// be used in a test), and everything else of 127.0.0.0/8 stays what it is, the
// machine itself. A second server on 127.0.0.1 stands for what a public site
// must never reach; it records every request that gets through.
class HostileCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(inside.isListening());
        freshDatabase();
    }

    void freshDatabase()
    {
        db.CloseIndexDatabase();
        const QString path = dir.file(QStringLiteral("IndexData%1.db").arg(++databases));
        QString error;
        ASSERT_TRUE(CreateTemplateDatabase(path,
            readFile(QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql")),
            &error))
            << error.toStdString();
        ASSERT_TRUE(db.OpenIndexDatabase(path, &error)) << error.toStdString();
    }

    void page(HttpTestServer &server, const QByteArray &target, const QByteArray &body)
    {
        server.setResponse(target, 200, body, { { "Content-Type", kHtml } });
    }

    QByteArray sitePort() const { return QByteArray::number(site.port()); }
    QByteArray insidePort() const { return QByteArray::number(inside.port()); }
    // An address of the public site, by its name.
    QByteArray onSite(const QByteArray &path) const
    {
        return "http://site.example:" + sitePort() + path;
    }
    // Addresses of the machine itself in the notations a site may use.
    QByteArray inside1(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + insidePort() + path;
    }

    WebsiteCrawlSettings settings() const
    {
        WebsiteCrawlSettings s;
        s.rules.DefaultWebpages = { "index.htm", "index.html" };
        s.rules.TempDir = dir.path() + u'/';
        s.spider.TempDir = dir.path() + u'/';
        s.pageText.TempDir = dir.path() + u'/';
        s.spider.UseProxyType = 1; // whatever the environment says
        s.spider.TimeOut = 10;
        s.spider.resolve = { "site.example:" + sitePort() + ":127.0.0.2",
            // A name whose DNS answer is the machine itself.
            "loop.example:" + insidePort() + ":127.0.0.1" };
        s.spider.addressOverrides = { { "127.0.0.2", AddressClass::Public } };
        s.siteUrl = onSite("/docs/index.html");
        return s;
    }

    int run(WebsiteCrawlSettings s)
    {
        crawl = std::make_unique<CWebsiteCrawl>(std::move(s), db, translator, nullptr);
        QObject::connect(
            crawl.get(), &CWebsiteCrawl::ErrorText, [this](const QString &e) { errors << e; });
        QObject::connect(
            crawl.get(), &CWebsiteCrawl::OutputText, [this](const QString &e) { output << e; });
        QSignalSpy finished(crawl.get(), &CWebsiteCrawl::IndexingFinished);
        crawl->start();
        EXPECT_TRUE(finished.wait(60000));
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::map<QByteArray, QByteArray> pages()
    {
        QString error;
        std::map<QByteArray, QByteArray> out;
        db.readPages(
            [&](const StoredPage &p) {
                out[p.fileName] = p.title;
                return true;
            },
            &error);
        return out;
    }

    bool logged(const QString &part) const
    {
        return errors.join(u'\n').contains(part) || output.join(u'\n').contains(part);
    }
    std::string log() const { return (errors + output).join(u'\n').toStdString(); }

    HttpTestServer site { "127.0.0.2" };
    HttpTestServer inside;
    TempDir dir;
    IndexDatabase db;
    int databases = 0;
    Translator translator;
    QStringList errors;
    QStringList output;
    std::unique_ptr<CWebsiteCrawl> crawl;
};

TEST_F(HostileCrawl, APublicSiteNeverReachesTheMachineItself)
{
    // Links, redirects and sitemaps that lead to the machine in every notation.
    const QByteArray port = insidePort();
    page(site, "/docs/index.html",
        "<title>Home</title>"
        "<a href='"
            + inside1("/secret.html")
            + "'>1</a>"
              "<a href='http://localhost:"
            + port
            + "/secret.html'>2</a>"
              "<a href='http://2130706433:"
            + port
            + "/secret.html'>3</a>"
              "<a href='http://[::1]:"
            + port
            + "/secret.html'>4</a>"
              "<a href='http://loop.example:"
            + port
            + "/secret.html'>5</a>"
              "<a href='http://localhost:"
            + port + "/admin/?.site.example:" + sitePort()
            + "/docs/'>6</a>"
              "<a href='go.html'>7</a><a href='go-dns.html'>8</a><a href='ok.html'>9</a>");
    page(site, "/docs/ok.html", "<title>Fine</title>");
    page(site, "/docs/mapped.html", "<title>Mapped</title>");
    site.setRedirect("/docs/go.html", 302, inside1("/secret.html"));
    site.setRedirect("/docs/go-dns.html", 302, "http://loop.example:" + port + "/secret.html");
    site.setResponse("/robots.txt", 200,
        "Sitemap: " + inside1("/sitemap.xml") + "\nSitemap: " + onSite("/sitemap.xml") + "\n",
        { { "Content-Type", "text/plain" } });
    site.setResponse("/sitemap.xml", 200,
        "<urlset xmlns='http://www.sitemaps.org/schemas/sitemap/0.9'><url><loc>"
            + inside1("/from-sitemap.html") + "</loc></url><url><loc>" + onSite("/docs/mapped.html")
            + "</loc></url></urlset>",
        { { "Content-Type", "application/xml" } });
    page(inside, "/secret.html", "<title>Secret</title>owner-only");

    struct Case
    {
        const char *name;
        int otherSites; // IndexAffiliateLinkPage: other sites' links are followed
        QStringList refusals;
    };
    const QString loopback = QStringLiteral("it is a loopback address, and the site is not");
    const Case cases[] = {
        // With the defaults other sites are left alone, and so is every
        // redirect that leaves the site's own hosts.
        { "defaults", 0,
            { QStringLiteral("redirects to \"%1\", which this crawl does not follow")
                    .arg(QString::fromUtf8(inside1("/secret.html"))) } },
        // With other sites indexed, the addresses are refused where the crawl
        // would connect, in whatever notation or name led there.
        { "other sites indexed", 1,
            { QStringLiteral("Connection to 127.0.0.1 refused: ") + loopback,
                QStringLiteral("Connection to localhost refused: ") + loopback,
                QStringLiteral("Connection to [::1] refused: ") + loopback } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        errors.clear();
        output.clear();
        WebsiteCrawlSettings s = settings();
        s.rules.IndexAffiliateLinkPage = c.otherSites;
        run(s);
        EXPECT_TRUE(inside.requests().empty()) << inside.requestedTargets().join(' ').toStdString();
        const std::map<QByteArray, QByteArray> expected
            = { { "index.html", "Home" }, { "ok.html", "Fine" }, { "mapped.html", "Mapped" } };
        EXPECT_EQ(pages(), expected) << log();
        for (const QString &refusal : c.refusals)
            EXPECT_TRUE(logged(refusal)) << refusal.toStdString() << "\n" << log();
        // The sitemap named on another host is not even asked for.
        EXPECT_TRUE(logged(QStringLiteral("The sitemap %1 is not on the site")
                               .arg(QString::fromUtf8(inside1("/sitemap.xml")))))
            << log();
    }
    // With other sites indexed, each of the machine's notations was one
    // failure of its own, and the redirects through a name failed at the
    // connection: nothing got through.
    EXPECT_GE(errors.size(), 7) << log();
}

TEST_F(HostileCrawl, AddressesInTheFolderStayInIt)
{
    // Dot segments in every spelling climb out of the start folder.
    page(site, "/docs/index.html",
        "<title>Home</title>"
        "<a href='"
            + onSite("/docs/../private/a.html")
            + "'>1</a>"
              "<a href='"
            + onSite("/docs/%2e%2e/private/b.html")
            + "'>2</a>"
              "<a href='sub/../../private/c.html'>3</a>"
              "<a href='/docs/../private/d.html'>4</a>"
              "<a href='"
            + onSite("/docs/sub/../in.html") + "'>5</a>");
    page(site, "/docs/in.html", "<title>In</title>");
    page(site, "/private/a.html", "<title>Private</title>");
    run(settings());
    const std::map<QByteArray, QByteArray> expected
        = { { "index.html", "Home" }, { "in.html", "In" } };
    EXPECT_EQ(pages(), expected) << log();
    for (const QByteArray &target : site.requestedTargets())
        EXPECT_FALSE(target.startsWith("/private/")) << target.toStdString();
}

TEST_F(HostileCrawl, RobotsRulesBelongToTheirOwnSite)
{
    // Two sites of one list: the first forbids its own pages, names a page of
    // the second with a full address, and forbids everything with a wildcard.
    HttpTestServer second;
    const QByteArray first = "http://127.0.0.1:" + QByteArray::number(inside.port());
    const QByteArray other = "http://127.0.0.1:" + QByteArray::number(second.port());
    inside.setResponse("/robots.txt", 200,
        "User-agent: *\nDisallow: /docs/hidden.html\nDisallow: " + other
            + "/docs/private.html\nDisallow: /*.html$\n",
        { { "Content-Type", "text/plain" } });
    page(inside, "/docs/index.html", "<title>One</title><a href='hidden.html'>h</a>");
    page(inside, "/docs/hidden.html", "<title>Hidden</title>");
    page(second, "/docs/index.html",
        "<title>Two</title><a href='private.html'>p</a><a href='page.html'>q</a>");
    page(second, "/docs/private.html", "<title>Two private</title>");
    page(second, "/docs/page.html", "<title>Two page</title>");

    WebsiteCrawlSettings s = settings();
    s.IndexSiteNumMode = 1;
    s.websites = { first + "/docs/index.html", other + "/docs/index.html" };
    s.spider.addressOverrides.clear();
    run(s);
    std::map<QByteArray, QByteArray> titles;
    for (const auto &[name, title] : pages())
        titles[name.mid(name.lastIndexOf('/') + 1) + (name.startsWith(other + '/') ? "@2" : "@1")]
            = title;
    const std::map<QByteArray, QByteArray> expected
        = { { "index.html@1", "One" }, { "index.html@2", "Two" },
              { "private.html@2", "Two private" }, { "page.html@2", "Two page" } };
    EXPECT_EQ(titles, expected) << log();
    EXPECT_FALSE(inside.requestedTargets().contains("/docs/hidden.html"));
}

TEST_F(HostileCrawl, APageThatDripsEndsAtTheTimeOut)
{
    // Sixteen bytes every half second: each byte keeps the connection alive,
    // the whole answer would take over a minute.
    page(site, "/docs/index.html",
        "<title>Home</title><a href='drip.html'>drip</a><a href='ok.html'>ok</a>");
    page(site, "/docs/ok.html", "<title>Fine</title>");
    HttpTestServer::Response drip;
    drip.headers = { { "Content-Type", kHtml } };
    drip.body = "<title>Drip</title>" + QByteArray(2100, 'x');
    drip.delivery = HttpTestServer::Delivery::Drip;
    drip.dripBytes = 16;
    drip.dripMs = 500;
    site.setResponse("/docs/drip.html", drip);
    WebsiteCrawlSettings s = settings();
    s.spider.TimeOut = 2;
    run(s);
    const std::map<QByteArray, QByteArray> expected
        = { { "index.html", "Home" }, { "ok.html", "Fine" } };
    EXPECT_EQ(pages(), expected) << log();
    EXPECT_TRUE(logged(QStringLiteral("timed out"))) << log();
    // Given up once, not asked for a second time.
    EXPECT_EQ(site.requestedTargets().count("/docs/drip.html"), 1);
}

TEST_F(HostileCrawl, ASitemapIsReadOnlyAsFarAsTheCrawlNeedsIt)
{
    // 20,000 addresses in one sitemap, for a crawl limited to five pages: the
    // reading stops once the limit is in the queue, instead of holding them all.
    page(site, "/docs/index.html", "<title>Home</title>");
    site.setGenerator([](const QByteArray &target) -> std::optional<HttpTestServer::Response> {
        if (!target.startsWith("/docs/p"))
            return std::nullopt;
        HttpTestServer::Response r;
        r.headers = { { "Content-Type", kHtml } };
        r.body = "<title>" + target.sliced(6) + "</title>";
        return r;
    });
    QByteArray xml = "<urlset xmlns='http://www.sitemaps.org/schemas/sitemap/0.9'>";
    for (int i = 0; i < 20000; ++i)
        xml += "<url><loc>" + onSite("/docs/p" + QByteArray::number(i) + ".html") + "</loc></url>";
    xml += "</urlset>";
    site.setResponse("/sitemap.xml", 200, xml, { { "Content-Type", "application/xml" } });
    WebsiteCrawlSettings s = settings();
    s.RestrictNumOfIndexFiles = 1;
    s.NumOfRestrictIndexFiles = 5;
    EXPECT_EQ(run(s), 5) << log();
    EXPECT_EQ(pages().size(), 5u);
    const QString summary = output.filter(QStringLiteral("read from the sitemaps")).join(u'\n');
    ASSERT_FALSE(summary.isEmpty()) << log();
    const int read = summary.section(u' ', 0, 0).toInt();
    EXPECT_GT(read, 0) << summary.toStdString();
    EXPECT_LT(read, 20000) << summary.toStdString();
}

TEST_F(HostileCrawl, AddressesWithControlCharactersReachTheLogEscaped)
{
    page(site, "/docs/index.html",
        "<title>Home</title><a href='\x1b]0;owned\x07.html'>1</a><a href='go.html'>2</a>");
    site.setRedirect("/docs/go.html", 302, "gopher://x/\x1b[2J");
    run(settings());
    EXPECT_GE(errors.size(), 2) << log();
    for (const QString &line : errors + output)
        for (const QChar c : line)
            EXPECT_GE(c.unicode(), 0x20) << line.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("%1B]0;owned%07.html"))) << log();
}

} // namespace
