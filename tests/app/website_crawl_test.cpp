#include "app/IndexingController.h"
#include "indexing/CrawlRules.h"
#include "store/IndexDatabase.h"
#include "support/AppFixture.h"
#include "support/HttpTestServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace vexora;
using namespace vexora::test;

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";

// A website project crawled by the real controller from a server on
// 127.0.0.1; each run waits for the end of indexing.
class WebsiteProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RobotsDisallowList::instance().clearForTests();
        page("/robots.txt", "User-agent: *\nDisallow: /site/private/\n", "text/plain");
    }

    void page(const QByteArray &target, const QByteArray &body, const QByteArray &type = kHtml)
    {
        server.setResponse(target, 200, body, {{"Content-Type", type}});
    }
    QByteArray site(const QByteArray &path = "/site/") const { return server.url(QString::fromUtf8(path)).toUtf8(); }

    void open(const QByteArray &files, const QByteArray &advanced = {})
    {
        f.makeProject("web", files + "\n[Index Advanced]\nAutoBuildSearch=0\n" + advanced);
        controller = std::make_unique<IndexingController>(*f.app);
        f.app->setIndexing(controller.get());
        f.app->projects().FillProjectList();
        f.app->projects().SelectProjectByName("web");
        ASSERT_TRUE(f.app->ProjectOpen());
    }

    int run()
    {
        QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
        EXPECT_TRUE(controller->StartIndexing(false));
        EXPECT_TRUE(finished.wait(60000));
        EXPECT_FALSE(controller->isIndexing());
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::map<QByteArray, QByteArray> pages()
    {
        IndexDatabase db;
        QString error;
        std::map<QByteArray, QByteArray> out;
        EXPECT_TRUE(db.OpenIndexDatabase(controller->databasePath(), &error)) << error.toStdString();
        db.readPages([&](const StoredPage &p) {
            out[p.fileName] = p.title;
            return true;
        }, &error);
        return out;
    }

    HttpTestServer server;
    AppFixture f;
    std::unique_ptr<IndexingController> controller;
};

} // namespace

TEST_F(WebsiteProject, CrawlsTheSiteByItsLinksAndRules)
{
    page("/site/index.html",
         "<title>Home</title><a href='a.html'>a</a> <a href=\"/site/b.html\">b</a>"
         "<a href='../outside.html'>out</a> <a href='sub/c.html#top'>c</a>"
         "<a href='http://other.test/x.html'>other</a> <a href='mailto:me@x.test'>mail</a>"
         "<a href='login.html'>login</a> <a href='private/secret.html'>private</a>"
         "<nofollow><a href='hidden.html'>hidden</a></nofollow> <a href='missing.html'>gone</a>"
         "<a href='a.html'>again</a>");
    page("/site/a.html", "<title>Page A</title><a href='index.html'>home</a> <a href='./sub/c.html'>c</a>");
    page("/site/b.html", "<title>Page B</title>");
    page("/site/sub/c.html", "<title>Page C</title><a href='../a.html'>up</a>");
    page("/site/hidden.html", "<title>Hidden</title>");
    page("/site/login.html", "<title>Login</title>");
    page("/site/private/secret.html", "<title>Secret</title>");
    page("/outside.html", "<title>Outside</title>");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n");

    EXPECT_EQ(run(), 4);
    const std::map<QByteArray, QByteArray> stored = pages();
    const std::map<QByteArray, QByteArray> expected = {
            {"index.html", "Home"}, {"a.html", "Page A"}, {"b.html", "Page B"}, {"sub/c.html", "Page C"}};
    EXPECT_EQ(stored, expected);
    // The missing page was asked for and failed; the rest was never requested.
    const QByteArrayList asked = server.requestedTargets();
    EXPECT_TRUE(asked.contains("/site/missing.html"));
    for (const char *never : {"/outside.html", "/site/login.html", "/site/private/secret.html",
                              "/site/hidden.html"})
        EXPECT_FALSE(asked.contains(never)) << never;
    EXPECT_EQ(asked.count("/site/a.html"), 1);
    const QString log = f.app->log().text();
    EXPECT_TRUE(log.contains("Get page \"" + site("/site/missing.html") + "\" failure! HTTP Status Code: 404"))
            << log.toStdString();
    EXPECT_TRUE(log.contains("Indexing finished -  4 file(s) have been indexed"));
    // The results link to the folder of the start page.
    EXPECT_EQ(f.app->options().ReplaceURL, site("/site/"));
}

TEST_F(WebsiteProject, StopsAtThePerSiteLimitAndCrawlsEverySiteOfTheList)
{
    // The list holds site addresses, which the options keep with a final "/".
    page("/one/", "<title>One</title><a href='p1.html'>1</a><a href='p2.html'>2</a><a href='p3.html'>3</a>");
    for (const char *p : {"/one/p1.html", "/one/p2.html", "/one/p3.html"})
        page(p, "<title>page</title>");
    page("/two/", "<title>Two</title><a href='q.html'>q</a>");
    page("/two/q.html", "<title>Q</title>");
    open("[Files]\nIndexSiteNumMode=1\nMultipleSitesMode=0\nIndexWebsitesNodeNum=2\nIndexWebsitesURL1="
                 + site("/one/") + "\nIndexWebsitesURL2=" + site("/two/"),
         "RestrictNumOfIndexFiles=1\nNumOfRestrictIndexFiles=2\n");
    EXPECT_EQ(run(), 4) << f.app->log().text().toStdString();
    const std::map<QByteArray, QByteArray> stored = pages();
    // In list mode every page keeps its full address; the first site stops
    // after two pages, the second one has only two.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_TRUE(stored.count(site("/one/")));
    EXPECT_TRUE(stored.count(site("/two/")));
    EXPECT_TRUE(stored.count(site("/two/q.html")));
}

TEST_F(WebsiteProject, StoppingEndsACrawlThatWaitsOnAServer)
{
    page("/site/index.html", "<title>Home</title><a href='slow.html'>slow</a>");
    HttpTestServer::Response stalled;
    stalled.delivery = HttpTestServer::Delivery::Stall;
    stalled.body = "<title>Never sent</title>"; // announced, never sent
    stalled.headers = {{"Content-Type", kHtml}};
    server.setResponse("/site/slow.html", stalled);
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n");
    QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    // Wait until the slow page is being asked for, then stop.
    for (int i = 0; i < 200 && !server.requestedTargets().contains("/site/slow.html"); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(server.requestedTargets().contains("/site/slow.html"));
    controller->StopIndexing();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.first().first().toInt(), 1);
    EXPECT_EQ(pages().size(), 1u);
}

TEST_F(WebsiteProject, RedirectsOutOfTheFolderAndRedirectLoops)
{
    page("/site/index.html", "<title>Home</title><a href='moved.html'>moved</a> <a href='loop.html'>loop</a>");
    server.setRedirect("/site/moved.html", 301, "/elsewhere/page.html");
    page("/elsewhere/page.html", "<title>Elsewhere</title><a href='more.html'>more</a>");
    page("/elsewhere/more.html", "<title>More</title>");
    server.setRedirect("/site/loop.html", 302, "/site/loop2.html");
    server.setRedirect("/site/loop2.html", 302, "/site/loop.html");
    const QByteArray files = "[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n";

    // By default a page that left its folder is indexed under its own address,
    // but its links are not followed; the loop gives up with an error line.
    open(files);
    EXPECT_EQ(run(), 2);
    std::map<QByteArray, QByteArray> stored = pages();
    EXPECT_EQ(stored["moved.html"], "Elsewhere");
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_FALSE(server.requestedTargets().contains("/elsewhere/more.html"));
    EXPECT_TRUE(f.app->log().text().contains("Error: ")) << f.app->log().text().toStdString();

    // With the three redirect options off it is dropped.
    controller.reset();
    open(files, "IndexRedirectPage=0\n");
    EXPECT_EQ(run(), 1);
    stored = pages();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.count("index.html"));
}
