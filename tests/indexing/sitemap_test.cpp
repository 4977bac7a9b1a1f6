/*
 * Tests the sitemap reader at four levels. ParseSitemap is checked on whole buffers: plain, gzip,
 * index, damaged and cut short. Limits bound what a hostile file costs: the Gunzip output cap, the
 * entry count and the address length. SitemapParser is fed a byte at a time, with a sink that can
 * stop it. ReadSitemaps follows index files through a download callback served from an in-memory
 * table. The helpers urlset and sitemapIndex build every document fed in, so each expectation is
 * written as the addresses passed to them.
 */
#include "indexing/Sitemap.h"
#include "support/Gzip.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace vexora;
using vexora::test::gzip;

namespace {

// Puts each address in as given, so callers can add entities or blanks to test how a loc is read.
// Each url also carries a lastmod, which must not be taken for an address.
QByteArray urlset(const QByteArrayList &locs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const QByteArray &loc : locs)
        xml += "  <url><loc>" + loc + "</loc><lastmod>2026-01-01</lastmod></url>\n";
    return xml + "</urlset>\n";
}

// Has no XML declaration, unlike urlset. Its addresses are expected in sitemaps and never in
// pages.
QByteArray sitemapIndex(const QByteArrayList &locs)
{
    QByteArray xml = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    for (const QByteArray &loc : locs)
        xml += "<sitemap><loc>" + loc + "</loc></sitemap>";
    return xml + "</sitemapindex>";
}

TEST(Sitemap, ReadsPagesAndIndexesInTheirForms)
{
    // One table row. valid is what ParseSitemap reports; pages and sitemaps are the addresses
    // expected, in order.
    struct Case
    {
        const char *name;
        QByteArray data;
        bool valid;
        QByteArrayList pages;
        QByteArrayList sitemaps;
    };
    // Adds a second namespace whose image:loc sits inside a url. Only the url's own loc may count
    // as a page.
    const QByteArray images = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                              "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">"
                              "<url><loc>http://s.test/a.html</loc>"
                              "<image:image><image:loc>http://s.test/a.png</image:loc></image:image></url></urlset>";
    // The first row shows that blanks and a newline around an address are trimmed. In the last
    // row, 150 bytes end inside the first url's lastmod. The declaration and urlset lines take 100
    // bytes and the first loc closes at byte 138, so that page survives the cut.
    const Case cases[] = {
        { "urlset", urlset({ "http://s.test/a.html", " https://s.test/b.html\n" }), true,
          { "http://s.test/a.html", "https://s.test/b.html" }, {} },
        { "gzip", gzip(urlset({ "http://s.test/z.html" })), true, { "http://s.test/z.html" }, {} },
        { "index", sitemapIndex({ "http://s.test/one.xml", "http://s.test/two.xml.gz" }), true, {},
          { "http://s.test/one.xml", "http://s.test/two.xml.gz" } },
        // Entities are addresses' own characters; other schemes are not pages.
        { "entities and schemes",
          urlset({ "http://s.test/p?a=1&amp;b=2", "file:///etc/passwd", "javascript:alert(1)", "ftp://s.test/f" }),
          true, { "http://s.test/p?a=1&b=2" }, {} },
        { "image extension", images, true, { "http://s.test/a.html" }, {} },
        { "html page", "<html><body><a href='http://s.test/'>x</a></body></html>", false, {}, {} },
        { "empty", "", false, {}, {} },
        { "damaged gzip", gzip(urlset({ "http://s.test/z.html" })).first(30), false, {}, {} },
        // A broken file keeps what came before the fault.
        { "cut short", urlset({ "http://s.test/a.html", "http://s.test/b.html" }).first(150), true,
          { "http://s.test/a.html" }, {} },
    };
    // The row name is streamed into each failure, so a failing row can be told apart.
    for (const Case &c : cases) {
        const SitemapContent content = ParseSitemap(c.data);
        EXPECT_EQ(content.valid, c.valid) << c.name;
        EXPECT_EQ(content.pages, c.pages) << c.name;
        EXPECT_EQ(content.sitemaps, c.sitemaps) << c.name;
    }
}

TEST(Sitemap, LimitsWhatAHostileFileCanCost)
{
    // A gzip bomb: 60 MB of blanks in front of its last page. Inflating it
    // whole is refused; read a piece at a time, it ends at the limit.
    QByteArray big = urlset({ "http://s.test/early.html" });
    // Blanks compress so well that 60 MiB of them plus a late page gzip to under 200 KiB, as the
    // next check confirms.
    big.insert(big.indexOf("</urlset>"), QByteArray(60 * 1024 * 1024, ' ') + "<url><loc>http://s.test/late.html</loc></url>");
    const QByteArray bomb = gzip(big);
    // Frees the 60 MiB plain copy; only the compressed bomb is needed from here.
    big.clear();
    EXPECT_LT(bomb.size(), 200 * 1024);
    // Inflating in one go with the cap yields no value at all. ParseSitemap streams instead, so it
    // keeps the early page and stops before the late one.
    EXPECT_FALSE(Gunzip(bomb, kMaxSitemapBytes).has_value());
    EXPECT_EQ(ParseSitemap(bomb).pages, QByteArrayList { "http://s.test/early.html" });
    // The cap is inclusive: three bytes fit a cap of 3, and four make Gunzip return nothing.
    EXPECT_EQ(Gunzip(gzip("abc"), 3), QByteArray("abc"));
    EXPECT_FALSE(Gunzip(gzip("abcd"), 3).has_value());

    QByteArrayList many;
    // Ten entries past the limit. Only kMaxSitemapEntries come back, so the excess is dropped
    // while the file itself is still read.
    for (int i = 0; i < kMaxSitemapEntries + 10; ++i)
        many.append("http://s.test/" + QByteArray::number(i));
    EXPECT_EQ(ParseSitemap(urlset(many)).pages.size(), kMaxSitemapEntries);

    // An address longer than any a browser takes is left out, and the next is read.
    const QByteArray tooLong = "http://s.test/" + QByteArray(kMaxSitemapAddressBytes, 'x');
    // The first address is 14 bytes longer than kMaxSitemapAddressBytes. It is skipped, and the
    // parse goes on to the next url.
    EXPECT_EQ(ParseSitemap(urlset({ tooLong, "http://s.test/next.html" })).pages,
              QByteArrayList { "http://s.test/next.html" });
}

TEST(Sitemap, ReadsAPieceAtATime)
{
    // Fed a byte at a time, plain and gzip give the same as fed whole.
    const QByteArray plain = urlset({ "http://s.test/a.html", "http://s.test/b&amp;c.html" });
    // The same parser takes the gzip form with no flag saying which is which.
    for (const QByteArray &data : { plain, gzip(plain) }) {
        QByteArrayList pages;
        // For urlset entries the sink gets isSitemap false. Returning true asks the parser for
        // more.
        SitemapParser parser([&](const QByteArray &address, bool isSitemap) {
            EXPECT_FALSE(isSitemap);
            pages.append(address);
            return true;
        });
        // One-byte slices split every tag, the &amp; entity and the gzip stream at every possible
        // position.
        for (qsizetype i = 0; i < data.size(); ++i)
            parser.feed(data.sliced(i, 1));
        EXPECT_TRUE(parser.valid());
        EXPECT_EQ(pages, QByteArrayList({ "http://s.test/a.html", "http://s.test/b&c.html" }));
    }
    // The sink stops the reading.
    int taken = 0;
    // ++taken < 2 is false on the second call, so the third address is never handed over and feed
    // returns false.
    SitemapParser stopping([&](const QByteArray &, bool) { return ++taken < 2; });
    EXPECT_FALSE(stopping.feed(urlset({ "http://s.test/1", "http://s.test/2", "http://s.test/3" })));
    EXPECT_EQ(taken, 2);
}

// Sitemaps served from a table by a stand-in for the download.
class SitemapSite : public ::testing::Test
{
protected:
    // The callback records each url it is asked for. It returns 1 for a url not in files and 2
    // when the target path cannot be opened. Otherwise it writes the stored bytes and returns 0.
    // Downloads land under home, and failed collects the addresses that could not be read.
    QByteArrayList read(const QByteArrayList &start, bool guessed, QByteArrayList *failed = nullptr)
    {
        return ReadSitemaps(start, guessed,
            [this](const QByteArray &url, const QString &path) {
                asked.append(url);
                const auto it = files.find(url);
                if (it == files.end())
                    return 1;
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    return 2;
                file.write(it->second);
                return 0;
            },
            home.path() + '/', nullptr, failed);
    }

    // Folder where ReadSitemaps writes each download; the test checks it is empty afterwards.
    vexora::test::TempDir home;
    // Maps each address to the bytes the download callback serves for it.
    std::map<QByteArray, QByteArray> files;
    // Every url requested, in order and with repeats, so a test can count fetches of one address.
    QByteArrayList asked;
};

TEST_F(SitemapSite, FollowsIndexesOnceEachAndListsEveryPageOnce)
{
    // The index lists itself, a missing file and an HTML page. Page 2.html appears in both a and
    // b.
    files["http://s.test/index.xml"] = sitemapIndex({ "http://s.test/a.xml.gz", "http://s.test/b.xml",
        "http://s.test/index.xml", "http://s.test/gone.xml", "http://s.test/page.html" });
    files["http://s.test/a.xml.gz"] = gzip(urlset({ "http://s.test/1.html", "http://s.test/2.html" }));
    files["http://s.test/b.xml"] = urlset({ "http://s.test/2.html", "http://s.test/3.html" });
    files["http://s.test/page.html"] = "<html>not a sitemap</html>";
    QByteArrayList failed;
    // Each page comes once, in first-seen order. The self-listed index is fetched only once. The
    // missing file and the HTML page go to failed.
    EXPECT_EQ(read({ "http://s.test/index.xml" }, false, &failed),
        QByteArrayList({ "http://s.test/1.html", "http://s.test/2.html", "http://s.test/3.html" }));
    EXPECT_EQ(asked.count("http://s.test/index.xml"), 1);
    EXPECT_EQ(failed, QByteArrayList({ "http://s.test/gone.xml", "http://s.test/page.html" }));
    // Nothing is left in the folder.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SitemapSite, AGuessThatMissesIsNoFailureAndIndexChainsEnd)
{
    QByteArrayList failed;
    // With guessed true, a start address that is missing is not added to failed.
    EXPECT_TRUE(read({ "http://s.test/sitemap.xml" }, true, &failed).isEmpty());
    EXPECT_TRUE(failed.isEmpty());

    // Each index names the next: the reading stops at the file limit.
    for (int i = 0; i < 500; ++i)
        files["http://s.test/" + QByteArray::number(i) + ".xml"]
            = sitemapIndex({ "http://s.test/" + QByteArray::number(i + 1) + ".xml" });
    // Following a chain of 500 indexes, the reader asks for the start file and then
    // kMaxSitemapFiles more before it stops.
    read({ "http://s.test/0.xml" }, false);
    EXPECT_EQ(asked.size(), 1 + kMaxSitemapFiles);
}

} // namespace
