#include "app/IndexingController.h"
#include "indexing/DocumentConverters.h"
#include "indexing/CrawlRules.h"
#include "indexing/WebsiteCrawl.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"
#include "support/AppFixture.h"
#include "support/Gzip.h"
#include "support/HttpTestServer.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>

using namespace vexora;
using namespace vexora::test;

namespace {

// The Content-Type sent with every HTML answer unless a test passes its own, as the character set
// tests do.
const QByteArray kHtml = "text/html; charset=utf-8";

// A website project crawled by the real controller from a server on
// 127.0.0.1; each run waits for the end of indexing.
class WebsiteProject : public ::testing::Test
{
protected:
    // Every WebsiteProject test starts with a robots.txt that shuts out /site/private/; a test
    // that needs other rules calls page for /robots.txt again.
    void SetUp() override
    {
        page("/robots.txt", "User-agent: *\nDisallow: /site/private/\n", "text/plain");
    }

    // Registers a fixed 200 answer for one target. A later call for the same target replaces the
    // earlier answer, which the recrawl tests rely on when pages change between runs.
    void page(const QByteArray &target, const QByteArray &body, const QByteArray &type = kHtml)
    {
        server.setResponse(target, 200, body, {{"Content-Type", type}});
    }
    // The server's absolute address for path, as bytes, so it can be spliced into project text and
    // page bodies; by default it is the /site/ folder.
    QByteArray site(const QByteArray &path = "/site/") const { return server.url(QString::fromUtf8(path)).toUtf8(); }

    // The advanced lines are appended after AutoBuildSearch=0, so they fall inside the [Index
    // Advanced] section. Each call builds a new controller and the assignment destroys the old
    // one. The ASSERT only leaves this helper, not the calling test.
    void open(const QByteArray &files, const QByteArray &advanced = {})
    {
        f.makeProject("web", files + "\n[Index Advanced]\nAutoBuildSearch=0\n" + advanced);
        controller = std::make_unique<IndexingController>(*f.app);
        // The app is given the controller before the project list is filled and the project is
        // selected and opened.
        f.app->setIndexing(controller.get());
        f.app->projects().FillProjectList();
        f.app->projects().SelectProjectByName("web");
        ASSERT_TRUE(f.app->ProjectOpen());
    }

    int run()
    {
        // The spy exists before StartIndexing, so a run that ends quickly still leaves its
        // emission recorded.
        QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
        EXPECT_TRUE(controller->StartIndexing(false));
        EXPECT_TRUE(finished.wait(60000));
        EXPECT_FALSE(controller->isIndexing());
        // The first argument of the first emission, which the tests compare with the number of
        // pages indexed; -1 when the signal never came within the 60-second wait.
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::map<QByteArray, QByteArray> pages()
    {
        // Each call opens its own connection on the controller's database file, so it sees what
        // the run wrote once it has finished.
        IndexDatabase db;
        QString error;
        std::map<QByteArray, QByteArray> out;
        EXPECT_TRUE(db.OpenIndexDatabase(controller->databasePath(), &error)) << error.toStdString();
        db.readPages([&](const StoredPage &p) {
            // Keyed by stored file name; a name read twice keeps the title of its last row.
            out[p.fileName] = p.title;
            return true;
        }, &error);
        return out;
    }

    std::set<QByteArray> words()
    {
        // Same pattern as pages: a private connection, here collecting every distinct stored word.
        IndexDatabase db;
        QString error;
        std::set<QByteArray> out;
        EXPECT_TRUE(db.OpenIndexDatabase(controller->databasePath(), &error))
            << error.toStdString();
        db.readWords(
            [&](const StoredWord &w) {
                out.insert(w.word);
                return true;
            },
            &error);
        return out;
    }

    // An endless site: every /farm/N.html links to /farm/(2N).html and /farm/(2N+1).html.
    void linkFarm()
    {
        // The generator answers targets that no fixed response covers; returning nullopt leaves
        // the target to the server's own handling.
        server.setGenerator(
            [](const QByteArray &target) -> std::optional<HttpTestServer::Response> {
                if (!target.startsWith("/farm/") || !target.endsWith(".html"))
                    return std::nullopt;
                bool ok = false;
                // Six bytes of "/farm/" in front and five of ".html" behind, eleven in all:
                // "/farm/12.html" has 13 bytes, so sliced(6, 2) gives "12".
                const qint64 n = target.sliced(6, target.size() - 11).toLongLong(&ok);
                // Anything that is not a positive number is declined, so /farm/0.html and
                // /farm/x.html get no farm page.
                if (!ok || n < 1)
                    return std::nullopt;
                HttpTestServer::Response farm;
                farm.headers = { { "Content-Type", kHtml } };
                // The links are relative, so page 12 links 24.html and 25.html in the same folder;
                // the tree doubles at each level and never runs out.
                farm.body = "<title>Farm " + QByteArray::number(n) + "</title><a href='"
                    + QByteArray::number(2 * n) + ".html'>left</a> <a href='"
                    + QByteArray::number(2 * n + 1) + ".html'>right</a>";
                return farm;
            });
    }

    // Members are destroyed in reverse order, so the controller goes first and the server,
    // declared first, is still up while the app and controller shut down.
    HttpTestServer server;
    AppFixture f;
    std::unique_ptr<IndexingController> controller;
};

// A crawl driven without the controller, for what a project cannot set: host
// names that libcurl resolves to 127.0.0.1 from its resolve list, and ticks given
// by hand. It fills an empty database of its own, as the controller's would be.
class DirectCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every DirectCrawl test starts on a new, empty database; the first one is IndexData1.db,
        // which a test below opens by that name.
        freshDatabase();
    }

    void freshDatabase()
    {
        // Closing first releases the previous file before the connection is pointed at a new one.
        db.CloseIndexDatabase();
        // The counter gives each call its own file, IndexData1.db, IndexData2.db and so on, so
        // loop cases never see each other's pages.
        const QString path = dir.file(QStringLiteral("IndexData%1.db").arg(++databases));
        QString error;
        ASSERT_TRUE(CreateTemplateDatabase(path,
            readFile(QStringLiteral(VEXORA_TEST_SOURCE_DIR "/resources/Script/IndexData.sql")),
            &error))
            << error.toStdString();
        ASSERT_TRUE(db.OpenIndexDatabase(path, &error)) << error.toStdString();
    }

    // The address of path on host, which the resolve list sends to the server.
    QByteArray at(const QByteArray &host, const QByteArray &path) const
    {
        // Unlike server.url this carries a host name, which only reaches the server when settings
        // listed that host in the resolve list.
        return "http://" + host + ':' + QByteArray::number(server.port()) + path;
    }

    WebsiteCrawlSettings settings(const QByteArrayList &hosts) const
    {
        WebsiteCrawlSettings s;
        // The names the crawl may treat as a folder's default page.
        s.rules.DefaultWebpages
            = { "index.htm", "index.html", "index.php", "index.asp", "Default.htm", "Default.asp" };
        // Rules, spider and page text all use the test's temporary folder, which is removed with
        // the fixture.
        s.rules.TempDir = dir.path() + u'/';
        s.spider.TempDir = dir.path() + u'/';
        s.pageText.TempDir = dir.path() + u'/';
        s.spider.UseProxyType = 1; // whatever the environment says
        for (const QByteArray &host : hosts)
            s.spider.resolve.append(host + ':' + QByteArray::number(server.port()) + ":127.0.0.1");
        return s;
    }

    void makeCrawl(WebsiteCrawlSettings s, DocumentConverter *converter = nullptr)
    {
        // Replaces any earlier crawl. The crawl works on the fixture's database and translator, so
        // both must outlive it, which the order of the members ensures.
        crawl = std::make_unique<CWebsiteCrawl>(std::move(s), db, translator, converter);
        QObject::connect(
            crawl.get(), &CWebsiteCrawl::ErrorText, [this](const QString &e) { errors << e; });
    }

    // Runs the crawl on its own timer up to its end; the pages indexed.
    int run(WebsiteCrawlSettings s, DocumentConverter *converter = nullptr)
    {
        makeCrawl(std::move(s), converter);
        // Set up before start so that an early end is not missed; the value returned is the first
        // argument of the first emission, or -1.
        QSignalSpy finished(crawl.get(), &CWebsiteCrawl::IndexingFinished);
        crawl->start();
        EXPECT_TRUE(finished.wait(60000));
        EXPECT_FALSE(crawl->running());
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }

    std::map<QByteArray, QByteArray> pages()
    {
        QString error;
        std::map<QByteArray, QByteArray> out;
        // Reads through the fixture's own open connection, unlike WebsiteProject, which opens a
        // new one.
        EXPECT_TRUE(db.readPages(
            [&](const StoredPage &p) {
                out[p.fileName] = p.title;
                return true;
            },
            &error))
            << error.toStdString();
        return out;
    }

    // The URLs the crawl finished, with their state and link kind.
    std::map<QByteArray, std::pair<int, int>> processed() const
    {
        std::map<QByteArray, std::pair<int, int>> out;
        // Keyed by URL, so a URL finished twice keeps the state and kind of its last node.
        for (const URLNODE &node : crawl->processedUrls())
            out[node.url] = { node.state, node.linkKind };
        return out;
    }

    HttpTestServer server;
    TempDir dir;
    IndexDatabase db;
    int databases = 0;
    Translator translator;
    QStringList errors;
    // Declared last so it is destroyed first, while the database, folder and translator it uses
    // still exist.
    std::unique_ptr<CWebsiteCrawl> crawl;
};

} // namespace

TEST_F(WebsiteProject, CrawlsTheSiteByItsLinksAndRules)
{
    // The start page offers each kind of link: relative, rooted in the site, one outside the
    // folder, one with a fragment, another host, mailto, a login page, one shut out by robots.txt,
    // one inside nofollow, one that fails with 404, and a second link to a.html.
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
    // The start page is a file, so the crawled folder is /site/.
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n");

    // Four: index.html, a.html, b.html and sub/c.html. The 404 page, the robots page, the nofollow
    // page, the login page and everything outside the folder are not stored.
    EXPECT_EQ(run(), 4);
    const std::map<QByteArray, QByteArray> stored = pages();
    // Names are relative to the folder of the start page; the fragment of sub/c.html#top is gone,
    // and "./sub/c.html" from a.html and "../a.html" from sub/c.html name pages already known.
    const std::map<QByteArray, QByteArray> expected = {
            {"index.html", "Home"}, {"a.html", "Page A"}, {"b.html", "Page B"}, {"sub/c.html", "Page C"}};
    EXPECT_EQ(stored, expected);
    // The missing page was asked for and failed; the rest was never requested.
    const QByteArrayList asked = server.requestedTargets();
    EXPECT_TRUE(asked.contains("/site/missing.html"));
    for (const char *never : {"/outside.html", "/site/login.html", "/site/private/secret.html",
                              "/site/hidden.html"})
        EXPECT_FALSE(asked.contains(never)) << never;
    // a.html is linked twice from the start page and again from sub/c.html, yet it is requested
    // once.
    EXPECT_EQ(asked.count("/site/a.html"), 1);
    const QString log = f.app->log().text();
    EXPECT_TRUE(log.contains("Get page \"" + site("/site/missing.html") + "\" failure! HTTP Status Code: 404"))
            << log.toStdString();
    // The two spaces after the dash are part of the log message as it is written.
    EXPECT_TRUE(log.contains("Indexing finished -  4 file(s) have been indexed"));
    // The results link to the folder of the start page.
    EXPECT_EQ(f.app->options().ReplaceURL, site("/site/"));
}

// A new project's field for the base of result links holds an example
// address: a crawl puts the site's own address in its place.
TEST_F(WebsiteProject, TheExampleAddressOfResultLinksGivesWayToTheCrawledSite)
{
    page("/site/index.html", "<title>Home</title>");
    // The first value contains example.com and must be replaced; the second is a real choice of
    // the user and must stay.
    for (const QByteArray &replace : {QByteArray("http://www.example.com/"), QByteArray("https://www.shop.test/")}) {
        // open builds a new controller each time round, so the second run starts from a freshly
        // opened project.
        open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nReplaceURL=" + replace + "\n");
        EXPECT_EQ(run(), 1);
        const QByteArray expected = replace.contains("example.com") ? site("/site/") : replace;
        EXPECT_EQ(f.app->options().ReplaceURL, expected);
        // The log line appears only when the address was replaced: the example case has expected
        // differing from replace, the shop case does not.
        EXPECT_EQ(f.app->log().text().contains("Result links start with " + expected), expected != replace);
    }
}

// Sitemaps name pages that no link reaches; their addresses pass the same
// rules as links.
TEST_F(WebsiteProject, CrawlsThePagesOfTheSitemapsThatRobotsTxtNames)
{
    // Builds a sitemap urlset holding one loc element for each path, each as a full address on the
    // server.
    const auto urlset = [this](const QByteArrayList &paths) {
        QByteArray xml = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
        for (const QByteArray &path : paths)
            xml += "<url><loc>" + site(path) + "</loc></url>";
        return xml + "</urlset>";
    };
    // The key is written in capitals, so it must be matched without regard to case; the sitemap
    // index it names is the only way the crawl finds these maps.
    page("/robots.txt", "User-agent: *\nDisallow: /site/private/\n\nSITEMAP: " + site("/maps/Index.xml") + "\n",
         "text/plain");
    // An index of three sitemaps: one gzip-compressed, one plain, and one the server has no answer
    // for.
    page("/maps/Index.xml",
         "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><sitemap><loc>" + site("/maps/pages.xml.gz")
             + "</loc></sitemap><sitemap><loc>" + site("/maps/more.xml") + "</loc></sitemap><sitemap><loc>"
             + site("/maps/missing.xml") + "</loc></sitemap></sitemapindex>",
         "application/xml");
    server.setResponse("/maps/pages.xml.gz", 200,
                       gzip(urlset({"/site/lonely.html", "/site/private/x.html", "/elsewhere/y.html", "/site/index.html"})),
                       {{"Content-Type", "application/gzip"}});
    // The plain map adds a page in a folder no link reaches and repeats lonely.html.
    page("/maps/more.xml", urlset({"/site/deep/far.html", "/site/lonely.html"}), "application/xml");
    page("/site/index.html", "<title>Home</title><a href='a.html'>a</a>");
    page("/site/a.html", "<title>Page A</title>");
    page("/site/lonely.html", "<title>Lonely</title><a href='linked.html'>next</a>");
    page("/site/linked.html", "<title>Linked</title>");
    page("/site/deep/far.html", "<title>Far</title>");
    page("/site/private/x.html", "<title>Private</title>");
    page("/elsewhere/y.html", "<title>Elsewhere</title>");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n");

    // Five: the two linked pages, lonely.html, linked.html, which only lonely.html links, and
    // deep/far.html.
    EXPECT_EQ(run(), 5);
    const std::map<QByteArray, QByteArray> expected = {{"index.html", "Home"}, {"a.html", "Page A"},
        {"lonely.html", "Lonely"}, {"linked.html", "Linked"}, {"deep/far.html", "Far"}};
    EXPECT_EQ(pages(), expected);
    const QByteArrayList asked = server.requestedTargets();
    EXPECT_FALSE(asked.contains("/site/private/x.html"));
    EXPECT_FALSE(asked.contains("/elsewhere/y.html"));
    EXPECT_FALSE(asked.contains("/sitemap.xml")) << "robots.txt named the sitemaps";
    const QString log = f.app->log().text();
    // The six loc entries hold five distinct addresses, since lonely.html appears twice. Only
    // lonely.html and deep/far.html are crawled as new: index.html is known and the other two fail
    // the rules.
    EXPECT_TRUE(log.contains("5 address(es) read from the sitemaps, 2 new")) << log.toStdString();
    EXPECT_TRUE(log.contains("The sitemap " + site("/maps/missing.xml") + " cannot be read"));
    // A sitemap that cannot be read is a log line, not an error.
    EXPECT_FALSE(log.contains("Error")) << log.toStdString();
}

TEST_F(WebsiteProject, ReadsSitemapXmlWhenRobotsTxtNamesNoneAndTheOptionTurnsItOff)
{
    // The default robots.txt of the fixture names no sitemap, so /sitemap.xml is the only way to
    // lonely.html.
    page("/sitemap.xml", "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><url><loc>"
                             + site("/site/lonely.html") + "</loc></url></urlset>", "text/xml");
    page("/site/index.html", "<title>Home</title>");
    page("/site/lonely.html", "<title>Lonely</title>");
    // ReadSitemaps=0 lands in [Index Advanced] through open.
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n", "ReadSitemaps=0\n");
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(server.requestedTargets().contains("/sitemap.xml"));

    // Changed on the live options and run again on the same controller, without reopening the
    // project.
    f.app->options().ReadSitemaps = 1;
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(pages().count("lonely.html"), 1u);
    // Counted over both runs, so this also shows the first run asked nothing of /sitemap.xml.
    EXPECT_EQ(server.requestedTargets().count("/sitemap.xml"), 1);
}

TEST_F(WebsiteProject, ACrawlAgainAsksOnlyForChangedPagesAndDropsThoseNoLongerReached)
{
    // Sent as Last-Modified by b.html; the second crawl must send the same text back as
    // If-Modified-Since.
    const QByteArray time = "Tue, 01 Dec 2026 10:00:00 GMT";
    const auto tagged = [&](const QByteArray &target, const QByteArray &body, const QByteArray &etag) {
        server.setResponse(target, 200, body, {{"Content-Type", kHtml}, {"ETag", etag}});
    };
    // The start page links four pages; a.html is the first to link shared.html
    // and the only one to link only-a.html; b.html (dated, no ETag) links
    // shared.html too, and d.html, which nothing else reaches; c.html has no
    // validators at all.
    tagged("/site/index.html",
           "<title>Home</title><a href='a.html'>a</a><a href='b.html'>b</a><a href='c.html'>c</a>"
           "<a href='gone.html'>gone</a>",
           "\"home\"");
    tagged("/site/a.html", "<title>A</title>apricot <a href='shared.html'>s</a><a href='only-a.html'>o</a>", "\"a1\"");
    server.setResponse("/site/b.html", 200, "<title>B</title>banana <a href='shared.html'>s</a><a href='d.html'>d</a>",
                       {{"Content-Type", kHtml}, {"Last-Modified", time}});
    page("/site/c.html", "<title>C</title>cherry");
    tagged("/site/d.html", "<title>D</title>date", "\"d\"");
    tagged("/site/shared.html", "<title>Shared</title>", "\"s\"");
    tagged("/site/only-a.html", "<title>Only A</title>", "\"o\"");
    tagged("/site/gone.html", "<title>Gone</title>", "\"g\"");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n", "ReadSitemaps=0\n");
    // Eight: the start page, a, b, c, d, shared, only-a and gone.
    EXPECT_EQ(run(), 8);
    const std::vector<HttpTestServer::Request> first = server.requests();
    for (const HttpTestServer::Request &request : first) {
        // Every request of the first crawl is checked: with no earlier copy there are no
        // validators to send.
        EXPECT_TRUE(request.header("If-None-Match").isEmpty() && request.header("If-Modified-Since").isEmpty())
            << request.target.constData() << ": the first crawl has nothing to ask with";
    }

    // Meanwhile a.html changes and no longer links shared.html or only-a.html,
    // but links new.html; gone.html disappears.
    tagged("/site/a.html", "<title>A again</title>avocado <a href='new.html'>n</a>", "\"a2\"");
    tagged("/site/new.html", "<title>New</title>nectarine", "\"n\"");
    server.setResponse("/site/gone.html", 404, "not found");
    // Seven: only-a.html is no longer reached and gone.html now answers 404. shared.html and
    // d.html stay because b.html still links them.
    EXPECT_EQ(run(), 7) << f.app->log().text().toStdString();

    std::map<QByteArray, int> answers;
    std::map<QByteArray, QByteArray> asked;
    const std::vector<HttpTestServer::Request> all = server.requests();
    // Only the requests of the second crawl; the maps keep the last request of each target.
    for (size_t i = first.size(); i < all.size(); ++i) {
        answers[all[i].target] = all[i].status;
        // A page sends one kind of validator at most, so joining both headers gives whichever one
        // was sent.
        asked[all[i].target] = all[i].header("If-None-Match") + all[i].header("If-Modified-Since");
    }
    // The unchanged pages with validators get 304; a.html gets 200 because its ETag moved from
    // "a1" to "a2", and c.html because it had nothing to ask with. only-a.html is not in the map:
    // the second crawl never asked for it.
    const std::map<QByteArray, int> expected = {
        {"/robots.txt", 200},      {"/site/index.html", 304}, {"/site/a.html", 200},
        {"/site/b.html", 304},     {"/site/c.html", 200},     {"/site/d.html", 304},
        {"/site/shared.html", 304}, {"/site/new.html", 200},  {"/site/gone.html", 404},
    };
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(asked["/site/a.html"], "\"a1\"");
    EXPECT_EQ(asked["/site/b.html"], time);
    EXPECT_EQ(asked["/site/c.html"], "") << "c.html sent no validators";

    const std::map<QByteArray, QByteArray> stored = pages();
    const std::map<QByteArray, QByteArray> titles = {
        {"index.html", "Home"}, {"a.html", "A again"}, {"b.html", "B"}, {"c.html", "C"},
        {"d.html", "D"},        {"shared.html", "Shared"}, {"new.html", "New"},
    };
    EXPECT_EQ(stored, titles);
    const std::set<QByteArray> kept = words();
    for (const char *word : {"avocado", "banana", "cherry", "date", "nectarine"})
        EXPECT_TRUE(kept.count(word)) << word;
    // a.html was fetched again, so the words of its old text are removed with its old copy.
    EXPECT_FALSE(kept.count("apricot")) << "a changed page's old words go";
    const QString log = f.app->log().text();
    // The four 304 answers: index.html, b.html, d.html and shared.html.
    EXPECT_TRUE(log.contains("4 page(s) had not changed since the last crawl and were kept")) << log.toStdString();

    // The third crawl, told to download every page again, asks nothing.
    const size_t before = server.requests().size();
    // With this option no validators are sent, so the server can only answer in full; the page set
    // is the same as in the second crawl.
    f.app->options().DownloadAllPages = 1;
    EXPECT_EQ(run(), 7);
    const std::vector<HttpTestServer::Request> again = server.requests();
    for (size_t i = before; i < again.size(); ++i) {
        EXPECT_TRUE(again[i].header("If-None-Match").isEmpty() && again[i].header("If-Modified-Since").isEmpty());
        EXPECT_NE(again[i].status, 304) << again[i].target.constData();
    }
    EXPECT_EQ(pages(), titles);
}

TEST_F(WebsiteProject, ACrawlAgainKeepsWhatAFlakyServerFailsToSend)
{
    const auto tagged = [&](const QByteArray &target, const QByteArray &body, const QByteArray &etag) {
        server.setResponse(target, 200, body, {{"Content-Type", kHtml}, {"ETag", etag}});
    };
    tagged("/site/index.html",
           "<title>Home</title><a href='a.html'>a</a><a href='b.html'>b</a><a href='c.html'>c</a>"
           "<a href='d.html'>d</a><a href='e.html'>e</a>",
           "\"home\"");
    tagged("/site/a.html", "<title>A</title>apricot <a href='only-a.html'>o</a>", "\"a1\"");
    tagged("/site/only-a.html", "<title>Only A</title>", "\"o\"");
    for (const char *name : {"b", "c", "d", "e"})
        tagged(QByteArray("/site/") + name + ".html", QByteArray("<title>") + name + "</title>", "\"1\"");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n", "ReadSitemaps=0\n");
    // Seven: the start page, a, only-a, b, c, d and e.
    EXPECT_EQ(run(), 7);

    // The server now fails in every way that passes: a.html with 500 every
    // time, b.html with 503 twice before it answers, d.html by resetting the
    // connection, e.html with 429 and a Retry-After of one second once; c.html
    // is gone.
    std::map<QByteArray, std::atomic<int>> asked;
    for (const char *name : {"/site/a.html", "/site/b.html", "/site/d.html", "/site/e.html"})
        asked[name] = 0;
    server.setGenerator([&asked](const QByteArray &target) -> std::optional<HttpTestServer::Response> {
        const auto it = asked.find(target);
        if (it == asked.end())
            return std::nullopt;
        // The number of requests for this target so far, starting at 1.
        const int n = ++it->second;
        HttpTestServer::Response r;
        r.headers = {{"Content-Type", kHtml}};
        if (target == "/site/a.html") {
            r.status = 500;
        } else if (target == "/site/b.html") {
            // The first two requests fail with 503 and the third succeeds with a new title.
            r.status = n <= 2 ? 503 : 200;
            r.body = "<title>B again</title>";
        } else if (target == "/site/d.html") {
            r.delivery = HttpTestServer::Delivery::Reset;
        } else {
            // The first request is refused with 429 and a one-second Retry-After; the second gets
            // the new title.
            r.status = n == 1 ? 429 : 200;
            r.headers.push_back({"Retry-After", "1"});
            r.body = "<title>E again</title>";
        }
        return r;
    });
    // The fixed answers of the first crawl would stand before the generator.
    server.removeResponses({"/site/a.html", "/site/b.html", "/site/d.html", "/site/e.html"});
    server.setResponse("/site/c.html", 404, "not found");
    // Six: c.html answers 404 and is dropped. a.html and d.html never answer and keep their old
    // copies, and only-a.html stays although only the kept copy of a.html links it.
    EXPECT_EQ(run(), 6) << f.app->log().text().toStdString();

    const std::map<QByteArray, QByteArray> titles = {
        {"index.html", "Home"}, {"a.html", "A"}, {"only-a.html", "Only A"},
        {"b.html", "B again"},  {"d.html", "d"}, {"e.html", "E again"},
    };
    EXPECT_EQ(pages(), titles);
    EXPECT_TRUE(words().count("apricot")) << "a kept page keeps its words";
    // A page that fails every time is tried the crawl's full number of attempts, whether it fails
    // by status or by a reset connection.
    EXPECT_EQ(asked["/site/a.html"].load(), kMostAttempts);
    // Three requests: two 503 answers and the success after them; e.html likewise needs one retry
    // after its 429.
    EXPECT_EQ(asked["/site/b.html"].load(), 3);
    EXPECT_EQ(asked["/site/d.html"].load(), kMostAttempts);
    EXPECT_EQ(asked["/site/e.html"].load(), 2);
    const QString log = f.app->log().text();
    // The two are a.html and d.html, the pages that never answered.
    EXPECT_TRUE(log.contains("2 page(s) could not be fetched again and keep the copy of the last crawl"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("HTTP Status Code: 500")) << log.toStdString();
    EXPECT_TRUE(log.contains("HTTP Status Code: 404")) << log.toStdString();
}

TEST_F(WebsiteProject, ACrawlWithOtherOptionsDownloadsEveryPageAgain)
{
    // Both pages carry ETags, so an unchanged second crawl could answer everything with 304.
    server.setResponse("/site/index.html", 200, "<title>Home</title>kiwi world <a href='p.html'>p</a>",
                       {{"Content-Type", kHtml}, {"ETag", "\"h\""}});
    server.setResponse("/site/p.html", 200, "<title>P</title>kiwi there", {{"Content-Type", kHtml}, {"ETag", "\"p\""}});
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\nCheckReplacePath=0\n", "ReadSitemaps=0\n");
    EXPECT_EQ(run(), 2);
    EXPECT_TRUE(words().count("kiwi"));

    // Words excluded now would stay in pages kept as they were.
    f.app->options().ExcludedSearchWords = "kiwi";
    const size_t before = server.requests().size();
    // Every request of this run must be a full 200 answer; a 304 would keep the page's old words,
    // kiwi among them.
    EXPECT_EQ(run(), 2);
    const std::vector<HttpTestServer::Request> all = server.requests();
    for (size_t i = before; i < all.size(); ++i)
        EXPECT_EQ(all[i].status, 200) << all[i].target.constData();
    EXPECT_FALSE(words().count("kiwi"));
    EXPECT_TRUE(f.app->log().text().contains("every page is downloaded again")) << f.app->log().text().toStdString();

    // The same options once more: nothing is sent again.
    const size_t third = server.requests().size();
    // Nothing changed since the run before, so every page is validated with a 304; robots.txt is
    // left out because it carries no ETag.
    EXPECT_EQ(run(), 2);
    const std::vector<HttpTestServer::Request> last = server.requests();
    for (size_t i = third; i < last.size(); ++i) {
        if (last[i].target != "/robots.txt") {
            EXPECT_EQ(last[i].status, 304) << last[i].target.constData();
        }
    }
    // The excluded word stays absent when pages are kept unchanged.
    EXPECT_FALSE(words().count("kiwi"));
}

TEST_F(WebsiteProject, StoppingEndsASitemapThatWaitsOnAServer)
{
    page("/site/index.html", "<title>Home</title>");
    HttpTestServer::Response stalled;
    stalled.delivery = HttpTestServer::Delivery::Stall;
    stalled.body = "<urlset>"; // announced, never sent
    stalled.headers = {{"Content-Type", "application/xml"}};
    server.setResponse("/sitemap.xml", stalled);
    // The connection time-out would end the download only after the test's own.
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n", "TimeOut=900\n");
    // Created before StartIndexing, as in run, so the end of the run cannot be missed.
    QSignalSpy finished(controller.get(), &IndexingController::indexingFinished);
    ASSERT_TRUE(controller->StartIndexing(false));
    // The start page is fetched and the crawl waits for the sitemap. (The
    // index is not opened meanwhile: the crawl is writing it.)
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArrayList asked = server.requestedTargets();
            return asked.contains("/sitemap.xml") && asked.contains("/site/index.html");
        },
        10000));
    // A short pause after the sitemap request shows the crawl is really held there and has not
    // finished by itself.
    QTest::qWait(200);
    EXPECT_TRUE(finished.isEmpty());
    controller->StopIndexing();
    ASSERT_TRUE(finished.wait(30000));
    // The start page was indexed before the stop, so the stopped run reports one page.
    EXPECT_EQ(finished.first().first().toInt(), 1);
    EXPECT_EQ(pages().size(), 1u);
    // The controller is destroyed here, while the server and app are still alive.
    controller.reset();
}

TEST_F(WebsiteProject, StopsAtThePerSiteLimitAndCrawlsEverySiteOfTheList)
{
    // The list holds site addresses, which the options keep with a final "/".
    page("/one/", "<title>One</title><a href='p1.html'>1</a><a href='p2.html'>2</a><a href='p3.html'>3</a>");
    for (const char *p : {"/one/p1.html", "/one/p2.html"})
        page(p, "<title>page</title>");
    // Still arriving when the first site reaches its limit and the crawl goes
    // on to the second: it must not count as one of the second site's pages.
    HttpTestServer::Response slow{200, {{"Content-Type", kHtml}}, "<title>slow</title>" + QByteArray(100, ' '),
                                  HttpTestServer::Delivery::Drip};
    slow.dripBytes = 8;
    slow.dripMs = 100;
    server.setResponse("/one/p3.html", slow);
    page("/two/", "<title>Two</title><a href='q.html'>q</a>");
    // Slower still, so that p3 comes in while the second site has one page.
    HttpTestServer::Response q = slow;
    // 216 bytes, about twenty-seven pieces at the same pace, so q.html arrives after p3.html.
    q.body = "<title>Q</title>" + QByteArray(200, ' ');
    server.setResponse("/two/q.html", q);
    // Two listed sites, each limited to two pages by the advanced lines.
    open("[Files]\nIndexSiteNumMode=1\nMultipleSitesMode=0\nIndexWebsitesNodeNum=2\nIndexWebsitesURL1="
                 + site("/one/") + "\nIndexWebsitesURL2=" + site("/two/"),
         "RestrictNumOfIndexFiles=1\nNumOfRestrictIndexFiles=2\n");
    // Two pages from each site; p3.html, however late it arrives, is not counted toward the second
    // site.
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
    // Only the start page arrived before the stop.
    EXPECT_EQ(finished.first().first().toInt(), 1);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_TRUE(f.app->log().text().contains("Indexing stopped -  1 file(s) have been indexed"))
        << f.app->log().text().toStdString();
}

TEST_F(WebsiteProject, ACrawlWhoseStartPageFailsIsAFailedRun)
{
    // The server answers 404 for the start page: nothing of the site is reached.
    open("[Files]\nOneFolderUrl=" + site("/site/gone.html") + "\n");
    // Zero pages and a failed run rather than a finished one.
    EXPECT_EQ(run(), 0);
    const QString log = f.app->log().text();
    EXPECT_TRUE(log.contains("Indexing failed -  0 file(s) have been indexed")) << log.toStdString();
    EXPECT_FALSE(log.contains("Indexing finished")) << log.toStdString();

    page("/site/index.html", "<title>Home</title>home");
    // A new controller on the same project, now with a start page that exists.
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n");
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(f.app->log().text().contains("Indexing finished -  1 file(s)"));
}

TEST_F(WebsiteProject, RedirectsOutOfTheFolderAndRedirectLoops)
{
    page("/site/index.html", "<title>Home</title><a href='moved.html'>moved</a> <a href='loop.html'>loop</a>");
    // A permanent redirect to a page outside /site/, whose links lead further outside.
    server.setRedirect("/site/moved.html", 301, "/elsewhere/page.html");
    page("/elsewhere/page.html", "<title>Elsewhere</title><a href='more.html'>more</a>");
    page("/elsewhere/more.html", "<title>More</title>");
    // Two temporary redirects that point at each other, so following them never ends.
    server.setRedirect("/site/loop.html", 302, "/site/loop2.html");
    server.setRedirect("/site/loop2.html", 302, "/site/loop.html");
    const QByteArray files = "[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n";

    // By default a page that left its folder is indexed under its own address,
    // but its links are not followed; the loop gives up with an error line.
    open(files);
    // Two: the start page and the moved page; the loop yields nothing.
    EXPECT_EQ(run(), 2);
    std::map<QByteArray, QByteArray> stored = pages();
    // The moved page is stored under the name of the link that led to it, with the title of the
    // page it reached.
    EXPECT_EQ(stored["moved.html"], "Elsewhere");
    EXPECT_EQ(stored.size(), 2u);
    // The page outside the folder was indexed but its link was not followed.
    EXPECT_FALSE(server.requestedTargets().contains("/elsewhere/more.html"));
    EXPECT_TRUE(f.app->log().text().contains("Error: ")) << f.app->log().text().toStdString();

    // With the three redirect options off it is dropped.
    controller.reset();
    open(files, "IndexRedirectPage=0\n");
    // Now only the start page remains.
    EXPECT_EQ(run(), 1);
    stored = pages();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.count("index.html"));
}

TEST_F(WebsiteProject, CrawlsThePagesOfAFrameset)
{
    // One frame source is quoted in lower case, the other unquoted in upper case; both must be
    // read. The iframe source sits outside the frameset.
    page("/site/index.html",
        "<html><head><title>Frames</title></head><frameset rows='20%,*'>"
        "<frame src='top.html' name='top'><FRAME SRC=main.html NAME=main></frameset>"
        "<iframe src='inline.html'></iframe></html>");
    page("/site/top.html", "<title>Top</title><a href='nav.html' target='main'>nav</a>");
    page("/site/main.html", "<title>Main</title>");
    page("/site/nav.html", "<title>Nav</title>");
    page("/site/inline.html", "<title>Inline</title>");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n");

    // Four: the frameset page, both frames, and nav.html, which a link in the top frame reaches.
    EXPECT_EQ(run(), 4) << f.app->log().text().toStdString();
    const std::map<QByteArray, QByteArray> expected = { { "index.html", "Frames" },
        { "top.html", "Top" }, { "main.html", "Main" }, { "nav.html", "Nav" } };
    EXPECT_EQ(pages(), expected);
    // Frame sources are links; an inline frame's source is not.
    EXPECT_FALSE(server.requestedTargets().contains("/site/inline.html"));
}

TEST_F(WebsiteProject, AnEndlessLinkFarmEndsByStopAndByThePageLimit)
{
    constexpr int kThreads = 3; // UseThreadNum's default
    linkFarm();
    const QByteArray files = "[Files]\nOneFolderUrl=" + site("/farm/1.html") + "\n";

    // Stopped once 20 rows are shown, as a click between two events would.
    constexpr int kStopAt = 20;
    open(files);
    bool stopQueued = false;
    // The lambda runs for every row change; the controller is the context object, so the
    // connection goes away with the controller.
    QObject::connect(
        &controller->indexFiles(), &IndexFilesModel::rowChanged, controller.get(), [&] {
            // Fires once, the first time the table holds at least kStopAt rows.
            if (stopQueued || controller->indexFiles().rows().size() < size_t(kStopAt))
                return;
            stopQueued = true;
            // Queued, so StopIndexing runs after the current signal has returned, from the event
            // loop.
            QMetaObject::invokeMethod(
                controller.get(), [&] { controller->StopIndexing(); }, Qt::QueuedConnection);
        });
    const int stopped = run();
    EXPECT_TRUE(stopQueued);
    // Only pages whose crawler was under way when the stop came may follow.
    EXPECT_GE(stopped, kStopAt);
    // Each of the three crawlers may finish one more page after the stop.
    EXPECT_LE(stopped, kStopAt + kThreads);
    std::map<QByteArray, QByteArray> stored = pages();
    EXPECT_EQ(int(stored.size()), stopped);
    for (const auto &[name, title] : stored)
        EXPECT_EQ(title, "Farm " + name.chopped(5)) << name.constData();
    const size_t askedAtEnd = server.requests().size();
    // robots.txt, the pages taken, and at most one aborted request per thread;
    // nothing more is asked for once the run has ended.
    EXPECT_LE(askedAtEnd, size_t(stopped + kThreads + 1));
    // Waits for 300 ms to show that no crawler goes on asking after the end of the run.
    QTest::qWait(300);
    EXPECT_EQ(server.requests().size(), askedAtEnd);

    // The page limit ends it too: the pages still in flight are dropped.
    controller.reset();
    // The same farm, now limited to ten pages instead of being stopped.
    open(files, "RestrictNumOfIndexFiles=1\nNumOfRestrictIndexFiles=10\n");
    EXPECT_EQ(run(), 10);
    stored = pages();
    EXPECT_EQ(stored.size(), 10u);
    // The start page is always among the ten.
    EXPECT_TRUE(stored.count("1.html"));
    // Counted from the end of the first run, so this also covers the second run's robots.txt.
    EXPECT_LE(server.requests().size() - askedAtEnd, size_t(10 + kThreads + 1));
}

TEST_F(WebsiteProject, KeepsPagesInTheProjectsCharacterSet)
{
    struct Case
    {
        const char *name;
        int SelCodePage; // a row of the character set table
        QByteArray type;
        QByteArray title;
        QByteArray body;
        QByteArray word; // a word of the body, lower-cased in that set
    };
    const Case cases[] = {
        // "Café Ñandú" and "ÉTÉ à Paris" in code page 1252.
        { "western", 16, "text/html; charset=windows-1252",
            "Caf\xC9 \xD1"
            "and\xFA",
            "\xC9T\xC9 \xE0 Paris", "\xE9t\xE9" },
        // "中文标题 (2)" and "中文标题" in GB2312: words are pairs of characters.
        { "gb2312", 8, "text/html; charset=gb2312", "\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2 (2)",
            "\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2", "\xCE\xC4\xB1\xEA" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Served with the character set the case names, so the page arrives in that set.
        page("/site/index.html", "<title>" + c.title + "</title><p>" + c.body + "</p>", c.type);
        // The old controller is destroyed first; open then builds a new one for the project with
        // the new set.
        controller.reset();
        // SelCodePage sits in the [Script] section, before [Files].
        open("[Script]\nSelCodePage=" + QByteArray::number(c.SelCodePage)
            + "\n[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n");
        EXPECT_EQ(run(), 1);
        const std::map<QByteArray, QByteArray> expected = { { "index.html", c.title } };
        EXPECT_EQ(pages(), expected);
        const std::set<QByteArray> found = words();
        // On failure, prints every word found in hex, so the bytes can be compared with the
        // expected word.
        EXPECT_TRUE(found.count(c.word))
            << QByteArrayList(found.begin(), found.end()).join(' ').toHex(' ').constData();
    }
}

TEST_F(DirectCrawl, SubdomainsAndOtherSitesByHostName)
{
    // The start page links two pages by host name: one on a host under the same parent domain and
    // one on an unrelated host.
    server.setResponse("/index.html", 200,
        "<title>Home</title><a href='" + at("shop.site.test", "/shop/a.html")
            + "'>shop</a> <a href='" + at("other.test", "/other/x.html") + "'>other</a>",
        { { "Content-Type", kHtml } });
    server.setResponse("/shop/a.html", 200, "<title>Shop</title><a href='b.html'>b</a>",
        { { "Content-Type", kHtml } });
    server.setResponse("/shop/b.html", 200, "<title>Shop B</title>", { { "Content-Type", kHtml } });
    server.setResponse("/other/x.html", 200, "<title>Other</title>", { { "Content-Type", kHtml } });

    struct Visit
    {
        QByteArray host;
        QByteArray path;
        int linkKind;
        QByteArray title;
    };
    struct Case
    {
        const char *name;
        QByteArray siteHost;
        int FollowLinksofSubDomainPage;
        int FollowLinksofAllSites;
        std::vector<Visit> visits; // after the start page
    };
    // The state and link kind values the crawl must record for the shop page in every case.
    const Visit shop { "shop.site.test", "/shop/a.html", 2, "Shop" };
    // Each case sets the start host and the two follow options, then lists the pages expected
    // after the start page, with their link kinds.
    const Case cases[] = {
        // A subdomain page is indexed, but its links are not followed; another
        // site is left alone.
        { "defaults", "www.site.test", 0, 0, { shop } },
        // A host of two labels is the parent domain itself.
        { "two labels", "site.test", 0, 0, { shop } },
        { "subdomain links", "www.site.test", 1, 0,
            { shop, { "shop.site.test", "/shop/b.html", 3, "Shop B" } } },
        { "all sites", "www.site.test", 0, 1,
            { shop, { "shop.site.test", "/shop/b.html", 3, "Shop B" },
                { "other.test", "/other/x.html", 6, "Other" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own new database file, so pages from the case before do not count.
        freshDatabase();
        const size_t askedBefore = server.requests().size();
        // All three host names resolve to the server, which never distinguishes them: only the
        // Host header tells the requests apart.
        WebsiteCrawlSettings s = settings({ c.siteHost, "shop.site.test", "other.test" });
        s.siteUrl = at(c.siteHost, "/index.html");
        s.rules.FollowLinksofSubDomainPage = c.FollowLinksofSubDomainPage;
        s.rules.FollowLinksofAllSites = c.FollowLinksofAllSites;
        // The start page plus each listed visit.
        EXPECT_EQ(run(s), int(c.visits.size()) + 1) << errors.join('\n').toStdString();

        std::map<QByteArray, std::pair<int, int>> expectedUrls = { { s.siteUrl, { 2, 0 } } };
        // Pages of the site are named from its folder, unless every site is followed.
        std::map<QByteArray, QByteArray> expectedPages
            = { { c.FollowLinksofAllSites ? s.siteUrl : QByteArray("index.html"), "Home" } };
        for (const Visit &v : c.visits) {
            // Every visit is expected both as a processed URL and as a stored page under its full
            // address.
            expectedUrls[at(v.host, v.path)] = { 2, v.linkKind };
            expectedPages[at(v.host, v.path)] = v.title;
        }
        EXPECT_EQ(processed(), expectedUrls);
        EXPECT_EQ(pages(), expectedPages);

        // Every request went to the host named in its address, and nothing else was asked for.
        std::map<QByteArray, QByteArray> hostOf;
        const std::vector<HttpTestServer::Request> requests = server.requests();
        for (size_t i = askedBefore; i < requests.size(); ++i)
            hostOf[requests[i].target] = requests[i].header("Host");
        // Hosts carry the port, as the Host header does for a port that is not the scheme's
        // default.
        const QByteArray siteHost = c.siteHost + ':' + QByteArray::number(server.port());
        std::map<QByteArray, QByteArray> expectedHosts
            = { { "/robots.txt", siteHost }, { "/sitemap.xml", siteHost }, { "/index.html", siteHost } };
        for (const Visit &v : c.visits)
            expectedHosts[v.path] = v.host + ':' + QByteArray::number(server.port());
        EXPECT_EQ(hostOf, expectedHosts);
    }
}

TEST_F(DirectCrawl, TheWatchdogAbortsARequestAfterThirtyTicks)
{
    server.setResponse("/site/index.html", 200, "<title>Home</title><a href='slow.html'>slow</a>",
        { { "Content-Type", kHtml } });
    HttpTestServer::Response silent;
    silent.delivery = HttpTestServer::Delivery::Hang; // takes the request, never answers
    server.setResponse("/site/slow.html", silent);
    // Plain server.url addresses; this test needs no resolve list.
    const QByteArray start = server.url(QStringLiteral("/site/index.html")).toUtf8();
    const QByteArray slow = server.url(QStringLiteral("/site/slow.html")).toUtf8();

    // A site of the list is seeded by the first tick without start(), so the
    // crawl's own timer never runs: every tick is one given here.
    WebsiteCrawlSettings s = settings({});
    // List mode with one site, which is seeded by a tick rather than by start().
    s.IndexSiteNumMode = 1;
    s.websites = { start };
    makeCrawl(std::move(s));
    QSignalSpy finished(crawl.get(), &CWebsiteCrawl::IndexingFinished);
    // The first tick fetches the start page, whose link leaves slow.html waiting.
    crawl->IndexingTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crawl->running(); }, 10000));
    ASSERT_EQ(crawl->pendingUrls().size(), 1u);
    EXPECT_EQ(crawl->pendingUrls().front().url, slow);

    // Started here rather than by a tick, so that no tick counts before the
    // request is on its way.
    ASSERT_TRUE(crawl->DispatchUrls());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestedTargets().contains("/site/slow.html"); }, 10000));
    // Ticks 1 to 29: the request stays pending in state 1 and no error is reported.
    for (int tick = 1; tick < 30; ++tick) {
        crawl->IndexingTick();
        ASSERT_EQ(crawl->pendingUrls().size(), 1u) << "tick " << tick;
        ASSERT_EQ(crawl->pendingUrls().front().state, 1) << "tick " << tick;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The thirtieth tick aborts the request and reports one error.
    crawl->IndexingTick();
    EXPECT_TRUE(crawl->pendingUrls().empty());
    // The page that never came is named in the log, not dropped in silence.
    EXPECT_EQ(errors, QStringList { QStringLiteral("Get page \"%1\" failure! The server did not answer within 30 "
                                                   "seconds.").arg(QString::fromUtf8(slow)) });
    // The start page and the aborted page end with different state and link kind values, both
    // checked here.
    const std::map<QByteArray, std::pair<int, int>> expected
        = { { start, { 2, 0 } }, { slow, { 3, 1 } } };
    EXPECT_EQ(processed(), expected);

    // The aborted crawler ends by itself; the next tick finds nothing left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crawl->running(); }, 10000));
    // Finishing needs one more tick even after the crawler has ended.
    EXPECT_TRUE(finished.isEmpty());
    crawl->IndexingTick();
    // The run ends when the writer has stored its pages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
    // A short wait after the first emission, so a second one would be caught.
    QTest::qWait(50);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
    const std::map<QByteArray, QByteArray> stored = { { start, "Home" } };
    EXPECT_EQ(pages(), stored);
    EXPECT_EQ(processed(), expected);
    // Still only the one error from the aborted request.
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
}

TEST_F(WebsiteProject, MalformedAnswersAndAddressesDoNotStopTheCrawl)
{
    const auto raw = [&](const QByteArray &target, const QByteArray &bytes) {
        HttpTestServer::Response response;
        response.delivery = HttpTestServer::Delivery::Raw;
        response.body = bytes;
        server.setResponse(target, response);
    };
    // A reply with no status line at all.
    raw("/site/garbage.html", "this is not HTTP at all\r\n\r\n<title>Garbage</title>");
    // A status line whose code is not a number.
    raw("/site/badstatus.html", "HTTP/1.1 abc Strange\r\nContent-Type: text/html\r\n\r\n<title>Bad status</title>");
    // A Content-Length that is not a number and a header line with no colon.
    raw("/site/badheader.html",
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: nonsense\r\nBroken header line\r\n"
        "\r\n<title>Bad header</title>");
    // A link of 100,000 characters, one to an unclosed IPv6 address, one with no host, and one
    // with invalid percent escapes, ahead of a good page.
    const QByteArray huge(100000, 'x');
    page("/site/index.html",
         "<title>Home</title><a href='garbage.html'>1</a><a href='badstatus.html'>2</a>"
         "<a href='badheader.html'>3</a><a href='" + huge + ".html'>huge</a>"
         "<a href='http://[::1'>broken</a><a href='http://'>empty host</a><a href='%zz%.html'>escapes</a>"
         "<a href='fine.html'>fine</a>");
    page("/site/fine.html", "<title>Fine</title>");
    open("[Files]\nOneFolderUrl=" + site("/site/index.html") + "\n");
    // The count is not checked, since what the bad pages yield may vary; run still expects the end
    // within 60 seconds.
    run();
    const std::map<QByteArray, QByteArray> stored = pages();
    // The good pages are there whatever became of the bad ones.
    EXPECT_EQ(stored.at("index.html"), "Home");
    EXPECT_EQ(stored.at("fine.html"), "Fine");
    EXPECT_FALSE(stored.count("garbage.html"));
    EXPECT_TRUE(f.app->log().text().contains("Indexing finished"));
}

TEST_F(WebsiteProject, DocumentsOfASiteAreIndexedWithTheirProperties)
{
    // A document whose title is empty is expected to be left out of the index, with its word.
    const struct
    {
        const char *file;
        QByteArray type;
        QByteArray title;
        const char *word;
    } documents[] = {
        { "sample.pdf", "application/pdf", "Baker's Guide to Sourdough", "quillberry" },
        { "sample.doc", "application/msword", "sample", "marzipanic" },
        { "sample.rtf", "application/rtf", "sample", "zephyrine" },
        { "sample.xls", "application/vnd.ms-excel", "sample", "plumquartz" },
        { "sample.ppt", "application/vnd.ms-powerpoint", "sample", "glassowl" },
        { "sample.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
            "Candle Workshop Handbook", "glimmerwick" },
        { "sample.ods", "application/vnd.oasis.opendocument.spreadsheet", "Pebble Collection",
            "pebblevine" },
        { "sample.epub", "application/epub+zip", "The Brambleloft Chronicles", "brambleloft" },
        { "locked.pdf", "application/pdf", {}, "lockwhistle" },
    };
    QByteArray links = "<title>Library</title>";
    for (const auto &d : documents) {
        // The fixture documents are read from the source tree and served with their own content
        // types.
        page("/site/docs/" + QByteArray(d.file),
            readFile(QStringLiteral(VEXORA_TEST_SOURCE_DIR "/tests/fixtures/documents/") + d.file), d.type);
        // Links are relative, so every document is stored under docs/ in the site folder.
        links += "<a href='docs/" + QByteArray(d.file) + "'>" + d.file + "</a> ";
    }
    page("/site/index.html", links);
    // GetDocProperty=1 in [Index] asks for document properties, so the title can come from inside
    // the file.
    open("[Files]\nOneFolderUrl=" + site("/site/index.html")
        + "\nCheckReplacePath=0\n[Index]\nGetDocProperty=1\n");

    run();
    const std::map<QByteArray, QByteArray> stored = pages();
    const std::set<QByteArray> found = words();
    for (const auto &d : documents) {
        SCOPED_TRACE(d.file);
        const QByteArray name = "docs/" + QByteArray(d.file);
        // locked.pdf has no title in the table: neither it nor its word may be stored.
        if (d.title.isEmpty()) {
            EXPECT_FALSE(stored.count(name));
            EXPECT_FALSE(found.count(d.word));
            continue;
        }
        ASSERT_TRUE(stored.count(name));
        EXPECT_EQ(stored.at(name), d.title);
        EXPECT_TRUE(found.count(d.word));
    }
    // The locked PDF leaves this message in the log.
    EXPECT_TRUE(f.app->log().text().contains("You have no permission to read text from the PDF file"));
    // The downloads were only needed while they were read.
    const QDir temp(f.app->settings().TempDir);
    EXPECT_TRUE(temp.entryList({ "*.pdf", "*.doc*", "*.rtf", "*.xls", "*.ppt", "*.ods", "*.epub" }, QDir::Files)
                    .isEmpty())
        << temp.entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(DirectCrawl, ASlowConversionDoesNotHoldTheWindow)
{
    // A converter that takes two seconds for each PDF.
    TempDir tools;
    // pdfinfo succeeds at once; pdftotext sleeps two seconds and then writes one word to the file
    // named by its fourth argument.
    for (const auto &[name, script] : { std::pair { "pdf/pdfinfo", QByteArray("exit 0\n") },
             std::pair { "pdf/pdftotext", QByteArray("sleep 2; echo slowword > \"$4\"\n") } }) {
        const QString path = tools.write(QString::fromLatin1(name), "#!/bin/sh\n" + script);
        // The scripts must be executable to be run as tools.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    ConverterSettings converterSettings;
    converterSettings.toolsFolder = tools.path();
    ProgramConverters converter(converterSettings, translator);

    // The start page, the PDF and twenty pages: twenty-two in all.
    QByteArray links = "<title>Home</title><a href='slow.pdf'>pdf</a>";
    for (int i = 0; i < 20; ++i)
        links += " <a href='p" + QByteArray::number(i) + ".html'>p</a>";
    server.setResponse("/site/index.html", 200, links, { { "Content-Type", kHtml } });
    server.setResponse("/site/slow.pdf", 200, "%PDF-1.4 bytes", { { "Content-Type", "application/pdf" } });
    for (int i = 0; i < 20; ++i)
        server.setResponse("/site/p" + QByteArray::number(i) + ".html", 200,
            "<title>P" + QByteArray::number(i) + "</title>", { { "Content-Type", kHtml } });
    WebsiteCrawlSettings s = settings({});
    s.siteUrl = server.url(QStringLiteral("/site/index.html")).toUtf8();

    // The main thread keeps running its events while the PDF converts.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestWait = 0;
    QTimer beat;
    // Records the largest gap between firings; if the main thread were held by the two-second
    // conversion, a gap of about 2000 ms would show.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    beat.start(20);
    EXPECT_EQ(run(std::move(s), &converter), 22);
    beat.stop();
    // At least two seconds in all proves the conversion ran during the crawl.
    EXPECT_GE(clock.elapsed(), 2000);
    // No gap of a second or more, so events kept flowing while the PDF converted.
    EXPECT_LT(longestWait, 1000);
    const std::map<QByteArray, QByteArray> stored = pages();
    EXPECT_EQ(stored.size(), 22u);
    ASSERT_EQ(stored.count("slow.pdf"), 1u);
    EXPECT_EQ(stored.at("slow.pdf"), "slow");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DirectCrawl, PagesTheIndexRefusesAreNamedAndTheCrawlStillEnds)
{
    server.setResponse("/site/index.html", 200, "<title>Home</title><a href='a.html'>a</a> <a href='b.html'>b</a>",
        { { "Content-Type", kHtml } });
    for (const char *name : { "/site/a.html", "/site/b.html" })
        server.setResponse(name, 200, "<title>Leaf</title>", { { "Content-Type", kHtml } });
    WebsiteCrawlSettings s = settings({});
    s.siteUrl = server.url(QStringLiteral("/site/index.html")).toUtf8();

    // Another program holds the index's write lock through the whole crawl.
    sqlite3 *other = nullptr;
    // The first database of the fixture, created in SetUp, is the file the crawl writes.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.file(QStringLiteral("IndexData1.db"))).constData(), &other),
        SQLITE_OK);
    // An immediate transaction takes the write lock and holds it until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    makeCrawl(std::move(s));
    QSignalSpy finished(crawl.get(), &CWebsiteCrawl::IndexingFinished);
    std::map<int, int> lastAction;
    QObject::connect(crawl.get(), &CWebsiteCrawl::IndexRowUpdate,
        [&](const QString &, int row, int action) { lastAction[row] = action; });
    crawl->start();
    // The result is kept so that the lock is released before the ASSERT, which would otherwise
    // leave the test with the lock still held.
    const bool ended = finished.wait(30000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(ended);

    // The links of a page are followed before it is stored, so all three are
    // fetched; each one's row ends failed and its error is in the log.
    EXPECT_EQ(finished.first().first().toInt(), 3);
    // Only the last action of each row is kept, and all three rows end with the same one.
    EXPECT_EQ(lastAction, (std::map<int, int> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    ASSERT_EQ(errors.size(), 3) << errors.join(u'\n').toStdString();
    for (const QString &error : errors)
        EXPECT_TRUE(error.startsWith(QStringLiteral("Update record in database failure!"))) << error.toStdString();
    // The start page is not in the index, so the run counts as failed.
    EXPECT_TRUE(crawl->startPageMissed());
    EXPECT_TRUE(pages().empty());
}
