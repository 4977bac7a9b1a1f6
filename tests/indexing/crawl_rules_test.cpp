/*
 * Tests the crawler's link and robots rules. GetAttributeValue and ParseLinks pull attribute
 * values out of tag text. ExtractPageLinks resolves a page's links against the page or its
 * redirect target, keeps those inside the site base or allowed by the subdomain and other-site
 * options, and gives each one a kind derived from the page's kind. IsUrlListed and UrlListIndex
 * decide whether an address is already listed under a normalised form, and ReadRobotsTxt,
 * ParseRobotsTxt and RobotsRules turn a site's robots.txt into disallow rules matched against
 * normalised addresses.
 */
#include "indexing/CrawlRules.h"
#include "indexing/PageText.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace vexora;

namespace {

std::string show(const QByteArray &bytes)
{
    return bytes.toStdString();
}

std::string show(const QByteArrayList &list)
{
    return list.join(" | ").toStdString();
}

// Prints each link as its url followed by its kind in parentheses, the form several tests compare
// against literal text.
std::string show(const std::vector<URLNODE> &links)
{
    std::string out;
    for (const URLNODE &n : links)
        out += n.url.toStdString() + " (" + std::to_string(n.linkKind) + ") ";
    return out;
}

// The same defaults the controller fills in when the project lists no default pages.
CrawlRuleSettings defaultSettings()
{
    CrawlRuleSettings s;
    s.DefaultWebpages
        = { "index.htm", "index.html", "index.php", "index.asp", "Default.htm", "Default.asp" };
    return s;
}

// One PageText with default settings, built on first use and shared by every extract() call; a
// function-local static is initialised only once.
const PageText &classifier()
{
    static const PageText pt { PageTextSettings {} };
    return pt;
}

// The cases show the value rules. Leading spaces go but trailing ones stay; a quoted value runs to
// the same quote, so the other kind of quote is kept inside; an unterminated quote runs to the
// end; an unquoted value stops at whitespace or ">". A lone "/", an empty value, a missing value
// and an empty name give no result. With IgnoreLinksParameters the value is cut at "?", which can
// leave nothing.
TEST(CrawlRulesAttribute, QuotedUnquotedAndEmptyValues)
{
    struct Case
    {
        const char *tag;
        const char *name;
        int ignoreParameters;
        bool found;
        const char *value;
    };
    const std::vector<Case> cases = {
        { "a href='page.html'", "href", 0, true, "page.html" },
        { "a href=page.html", "href", 0, true, "page.html" },
        { "A HREF = \"  spaced.html \"", "href", 0, true, "spaced.html " },
        { "a href=\"it's.html\" title=x", "href", 0, true, "it's.html" },
        { "a href='say \"hi\".html'", "href", 0, true, "say \"hi\".html" },
        { "a href=\"unterminated.html", "href", 0, true, "unterminated.html" },
        { "a href=x.html\ttitle=y", "href", 0, true, "x.html" },
        { "a href=x.html>rest", "href", 0, true, "x.html" },
        { "a href='/'", "href", 0, false, "" },
        { "a href=/", "href", 0, false, "" },
        { "a href=''", "href", 0, false, "" },
        { "a href", "href", 0, false, "" },
        { "img src=pic.gif", "href", 0, false, "" },
        { "a href='page.html'", "", 0, false, "" },
        { "a href='list.php?id=3'", "href", 0, true, "list.php?id=3" },
        { "a href='list.php?id=3'", "href", 1, true, "list.php" },
        { "a href=list.php?id=3", "href", 1, true, "list.php" },
        { "a href='/?id=3'", "href", 1, false, "" },
        { "a href='?id=3'", "href", 1, false, "" },
        // The name is found anywhere, also inside another attribute.
        { "a class=hrefx href=y.html", "href", 0, true, "x" },
    };
    for (const Case &c : cases) {
        CrawlRuleSettings s;
        s.IgnoreLinksParameters = c.ignoreParameters;
        // Starts stale, so the expected empty values show that a miss clears the output.
        QByteArray value = "stale";
        EXPECT_EQ(GetAttributeValue(c.tag, c.name, s, &value), c.found) << c.tag;
        EXPECT_EQ(show(value), c.value) << c.tag;
    }
}

// Links come only from text inside "<...>" or "(...)" groups. With the name href, frame src is
// read too, but iframe src is not; an option value is read only when it is an absolute http
// address; mailto links are dropped.
TEST(CrawlRulesParse, TagTextsFromAngleBracketsAndParentheses)
{
    struct Case
    {
        const char *text;
        QByteArrayList links;
    };
    const std::vector<Case> cases = {
        { "<a href='a.html'>x</a> <A HREF=b.html>", { "a.html", "b.html" } },
        { "<a href='/'> <a href=''>", {} },
        { "<A HREF='Mailto:x@site.test'> <a href='c.html'>", { "c.html" } },
        { "<frame src='top.html'><FRAME SRC=left.html>", { "top.html", "left.html" } },
        { "<iframe src='x.html'>", {} },
        { "<option value=\"http://other.test/a.html\"><option value='page.html'>",
            { "http://other.test/a.html" } },
        // Text outside both kinds of group is never read.
        { "href=out.html <b> href=out2.html", {} },
        // A script call: the parentheses form a tag text of their own.
        { "window.open( href='pop.html' )", { "pop.html" } },
        // Inside angle brackets "(" and ")" are ordinary bytes.
        { "<a onclick=f(1) href=c.html>", { "c.html" } },
        { "<a onclick=f(1 href=a.html> outside href=b.html <i>", { "a.html" } },
        // A ">" outside angle brackets does not end a parenthesis group.
        { "(note> href=p.html)", { "p.html" } },
        { "(x> frame src=f.html)", {} },
        // An angle group inside a parenthesis group ends at ">"; ")" then ends an empty piece.
        { "f(<a href=x.html>) <a href=y.html>", { "x.html", "y.html" } },
        // A second "<" is not collected.
        { "<a <href=q.html>", { "q.html" } },
        { "<a href=open.html", {} },
        // Robots meta without nofollow or none leaves the links alone.
        { "<a href=a.html><meta name=robots content=noindex><a href=b.html>",
            { "a.html", "b.html" } },
    };
    const CrawlRuleSettings s;
    for (const Case &c : cases) {
        QByteArrayList out;
        // The result says whether any link was added.
        EXPECT_EQ(ParseLinks(c.text, "href", s, &out), !c.links.isEmpty()) << c.text;
        EXPECT_EQ(show(out), show(c.links)) << c.text;
    }
}

// A robots meta tag with nofollow or none makes ParseLinks return false and leave out as it was,
// dropping the links that appear before the tag too; RespectRobotsMeta 0 turns this off.
TEST(CrawlRulesParse, RobotsMetaStopsAllLinksOfThePage)
{
    const std::vector<QByteArray> forbidding = {
        "<meta name='robots' content='nofollow'>",
        "<META NAME=\"ROBOTS\" CONTENT=\"NoIndex, NoFollow\">",
        "<meta name=robots content=none>",
    };
    for (const QByteArray &meta : forbidding) {
        const QByteArray page = "<a href=before.html>" + meta + "<a href=after.html>";
        CrawlRuleSettings s;
        QByteArrayList out { "kept-from-earlier" };
        EXPECT_FALSE(ParseLinks(page, "href", s, &out)) << show(meta);
        EXPECT_EQ(show(out), "kept-from-earlier") << show(meta);

        s.RespectRobotsMeta = 0;
        out.clear();
        EXPECT_TRUE(ParseLinks(page, "href", s, &out)) << show(meta);
        EXPECT_EQ(show(out), "before.html | after.html") << show(meta);
    }
}

// The return value counts only this call's additions; entries already in out neither make it true
// nor are removed.
TEST(CrawlRulesParse, ReportsOnlyLinksItAdded)
{
    QByteArrayList out { "earlier" };
    EXPECT_FALSE(ParseLinks("<b>no links</b>", "href", CrawlRuleSettings {}, &out));
    EXPECT_TRUE(ParseLinks("<a href=n.html>", "href", CrawlRuleSettings {}, &out));
    EXPECT_EQ(show(out), "earlier | n.html");
}

// The defaults put the page in /docs/sub/ of a site whose base is /docs/, so links that leave
// /docs/ are dropped; kind 1 is an ordinary page of the site.
std::vector<URLNODE> extract(const QByteArray &content, int kind = 1,
    const CrawlRuleSettings &s = defaultSettings(),
    const QByteArray &siteUrl = "http://www.site.test/docs/index.html",
    const QByteArray &pageUrl = "http://www.site.test/docs/sub/page.html",
    const QByteArray &redirect = {})
{
    return ExtractPageLinks(content, pageUrl, redirect, kind, siteUrl, s, classifier());
}

// Backslashes count as slashes, and dot segments are resolved, with a result above /docs/ dropped.
// A query-only link takes the page's path, a fragment is cut and a fragment-only link is dropped.
// The extension, compared without regard to case, decides whether a link is kept.
TEST(CrawlRulesExtract, ResolvesRelativeLinksInsideTheSiteBase)
{
    struct Case
    {
        const char *href;
        const char *url; // empty: dropped
    };
    const std::vector<Case> cases = {
        { "a.html", "http://www.site.test/docs/sub/a.html" },
        { "./././b.html", "http://www.site.test/docs/sub/b.html" },
        { "sub2/c.html", "http://www.site.test/docs/sub/sub2/c.html" },
        { "\\\\w.html", "http://www.site.test/docs/sub/w.html" },
        { "../d.html", "http://www.site.test/docs/d.html" },
        { "..\\f.html", "http://www.site.test/docs/f.html" },
        { "../../e.html", "" }, // climbs above the site base
        { "/docs/g.html", "http://www.site.test/docs/g.html" },
        { "/other/h.html", "" }, // root link outside the site base
        { "//www.site.test/docs/i.html", "http://www.site.test/docs/i.html" },
        { "?page=2", "http://www.site.test/docs/sub/page.html?page=2" },
        { "j.html#top", "http://www.site.test/docs/sub/j.html" },
        { "#top", "" },
        { "archive.zip", "" }, // not an indexed type
        { "photo.JPG", "http://www.site.test/docs/sub/photo.JPG" },
        { "http://www.site.test/docs/k.html", "http://www.site.test/docs/k.html" },
        // Same host outside the site's folder counts as another site.
        { "http://www.site.test/blog/x.html", "" },
    };
    for (const Case &c : cases) {
        const QByteArray page = QByteArray("<a href='") + c.href + "'>";
        const std::vector<URLNODE> links = extract(page);
        // An empty expected URL means the link must be dropped.
        if (*c.url == 0) {
            EXPECT_TRUE(links.empty()) << c.href << " gave " << show(links);
            continue;
        }
        ASSERT_EQ(links.size(), 1u) << c.href;
        EXPECT_EQ(show(links[0].url), c.url) << c.href;
        EXPECT_EQ(links[0].linkKind, 1) << c.href;
        // A new link starts with state 0.
        EXPECT_EQ(links[0].state, 0) << c.href;
    }
}

// Links between "<nofollow>" and "</nofollow>", in either case, are dropped; an opening marker
// without a closing one has no effect; the kept links stay in page order. Cutting the inner block
// joins "<nofo" and "llow>" into a new opening marker that reaches the later closing tag, so
// in.html goes and out.html stays.
TEST(CrawlRulesExtract, KeepsPageOrderAndHonoursNofollowBlocks)
{
    const QByteArray page = "<a href=one.html>"
                            "<nofollow><a href=hidden.html><a href=hidden2.html></nofollow>"
                            "<NOFOLLOW><a href=shown.html></NOFOLLOW>"
                            "<a href=two.html>"
                            "<nofollow><a href=unclosed.html>";
    EXPECT_EQ(show(extract(page)),
        show(std::vector<URLNODE> { { "http://www.site.test/docs/sub/one.html", 0, 1 },
            { "http://www.site.test/docs/sub/shown.html", 0, 1 },
            { "http://www.site.test/docs/sub/two.html", 0, 1 },
            { "http://www.site.test/docs/sub/unclosed.html", 0, 1 } }));

    // A deletion that joins the halves of a marker removes the outer block too.
    EXPECT_EQ(show(extract(
                  "<nofo<nofollow>x</nofollow>llow><a href=in.html></nofollow><a href=out.html>")),
        "http://www.site.test/docs/sub/out.html (1) ");
}

// Kind 4 pages give links only with FollowLinksofRedirectPage. Their links resolve against the
// redirect target's folder /docs/new/, a query-only link replaces the target's query, and every
// link gets kind 5.
TEST(CrawlRulesExtract, PageBaseFollowsTheRedirectTarget)
{
    const std::vector<URLNODE> links = extract("<a href=a.html><a href=../up.html>", 4,
        defaultSettings(), "http://www.site.test/docs/", "http://www.site.test/docs/old/x.html",
        "http://www.site.test/docs/new/?from=old");
    // Kind 4 gives no links unless redirect pages are followed.
    EXPECT_TRUE(links.empty());

    CrawlRuleSettings s = defaultSettings();
    s.FollowLinksofRedirectPage = 1;
    EXPECT_EQ(show(extract("<a href=a.html><a href=../up.html><a href=?p=2>", 4, s,
                  "http://www.site.test/docs/", "http://www.site.test/docs/old/x.html",
                  "http://www.site.test/docs/new/?from=old")),
        "http://www.site.test/docs/new/a.html (5) http://www.site.test/docs/up.html (5) "
        "http://www.site.test/docs/new/?p=2 (5) ");
}

TEST(CrawlRulesExtract, RobotsMetaYieldsNoLinks)
{
    EXPECT_TRUE(extract("<a href=a.html><meta name='ROBOTS' content='NOFOLLOW'>").empty());
}

// Options that decide about subdomain and other-site links.
struct Options
{
    // By default only subdomain pages are indexed; every follow option and other-site indexing are
    // off.
    int indexSub = 1, followSub = 0, indexOther = 0, followOther = 0, allSites = 0;

    CrawlRuleSettings settings() const
    {
        CrawlRuleSettings s = defaultSettings();
        s.IndexSubDomainPage = indexSub;
        s.FollowLinksofSubDomainPage = followSub;
        s.IndexAffiliateLinkPage = indexOther;
        s.FollowLinksofAffiliateLinkPage = followOther;
        s.FollowLinksofAllSites = allSites;
        return s;
    }
};

// On a page of kind 0 or 1, a link to the same site gets 1, to a subdomain 2 and to another site
// 6. Subdomain links are kept when any of IndexSubDomainPage, FollowLinksofSubDomainPage or
// FollowLinksofAllSites is set, and other-site links when any of the three other-site options is.
// On kinds 2, 3, 6 and 7, site and subdomain links take the odd kind 3 or 7, and other-site links
// appear, as 9, only with FollowLinksofAllSites; on kind 9 every link is 9.
TEST(CrawlRulesExtract, SubdomainAndOtherSiteLinksByOption)
{
    struct Case
    {
        const char *name;
        Options options;
        int pageKind;
        int sameKind, subKind, otherKind; // -1: skipped
    };
    const std::vector<Case> cases = {
        { "defaults", {}, 1, 1, 2, -1 },
        { "defaults, start page", {}, 0, 1, 2, -1 },
        { "no subdomain pages", { 0, 0, 0, 0, 0 }, 1, 1, -1, -1 },
        { "follow subdomains only", { 0, 1, 0, 0, 0 }, 1, 1, 2, -1 },
        { "all sites only", { 0, 0, 0, 0, 1 }, 1, 1, 2, 6 },
        { "index other sites", { 1, 0, 1, 0, 0 }, 1, 1, 2, 6 },
        { "follow other sites", { 1, 0, 0, 1, 0 }, 0, 1, 2, 6 },
        { "subdomain page", { 1, 1, 1, 0, 0 }, 2, 3, 3, -1 },
        { "subdomain page, all sites", { 1, 1, 1, 0, 1 }, 2, 3, 3, 9 },
        { "subdomain page, nothing for subdomains", { 0, 0, 0, 0, 1 }, 3, 3, 3, 9 },
        { "other-site page", { 1, 0, 1, 1, 0 }, 6, 7, 7, -1 },
        { "other-site page, all sites", { 1, 0, 1, 1, 1 }, 7, 7, 7, 9 },
        { "far page", { 1, 0, 0, 0, 1 }, 9, 9, 9, 9 },
    };
    const QByteArray page = "<a href='http://one.site.test/a.html'>"
                            "<a href='http://shop.site.test/a.html'>"
                            "<a href='http://other.test/'>";
    for (const Case &c : cases) {
        const std::vector<URLNODE> links = extract(page, c.pageKind, c.options.settings(),
            "http://one.site.test/", "http://one.site.test/page.html");
        std::vector<URLNODE> expected;
        const char *urls[] = { "http://one.site.test/a.html", "http://shop.site.test/a.html",
            "http://other.test/" };
        const int kinds[] = { c.sameKind, c.subKind, c.otherKind };
        for (int i = 0; i < 3; ++i) {
            if (kinds[i] >= 0)
                expected.push_back({ urls[i], 0, kinds[i] });
        }
        EXPECT_EQ(show(links), show(expected)) << c.name;
    }
}

TEST(CrawlRulesExtract, SubdomainTestBySiteHost)
{
    struct Case
    {
        const char *site;
        const char *link;
        int kind; // -1: skipped as another site's link with the defaults
    };
    const std::vector<Case> cases = {
        { "http://www.site.test/", "https://shop.site.test/a.html", 2 },
        { "http://www.site.test/", "http://www.site.test.evil.test/", -1 },
        { "http://www.site.test/", "http://a.b.site.test/", -1 }, // one level only
        // A site of two labels is its own parent domain.
        { "http://example.com/", "http://shop.example.com/a.html", 2 },
        { "http://example.com/", "http://other.com/a.html", -1 },
        // Neither a name without a dot nor an IP address has subdomains.
        { "http://localhost:8080/", "http://x.localhost:8080/", -1 },
        { "http://127.0.0.1:8080/", "http://10.0.0.1:8080/a.html", -1 },
        // A folder site: subdomain pages must lie in the same folder.
        { "http://www.site.test/docs/", "http://shop.site.test/docs/a.html", 2 },
        { "http://www.site.test/docs/", "http://shop.site.test/blog/a.html", -1 },
    };
    for (const Case &c : cases) {
        const QByteArray page = QByteArray("<a href='") + c.link + "'>";
        const std::vector<URLNODE> links
            = extract(page, 1, defaultSettings(), c.site, QByteArray(c.site) + "p.html");
        if (c.kind < 0) {
            EXPECT_TRUE(links.empty()) << c.site << " " << c.link << " gave " << show(links);
            continue;
        }
        ASSERT_EQ(links.size(), 1u) << c.site << " " << c.link;
        EXPECT_EQ(links[0].linkKind, c.kind) << c.site << " " << c.link;
    }
}

TEST(CrawlRulesExtract, HostileAddressesAreJudgedByTheirParsedForm)
{
    struct Case
    {
        const char *href;
        const char *url; // empty: dropped
        int kind = 1;
    };
    // The site's tail in a query, other notations of loopback, dot segments
    // that climb out of the folder, and spellings of the site's own pages.
    const Case cases[] = {
        { "http://localhost:9997/admin/?.site.example:8211/docs/", "" },
        { "http://evil.test/x?site.example:8211/docs/", "" },
        { "http://site.example.evil.test:8211/docs/", "" },
        { "http://2130706433:8211/docs/", "" },
        { "http://[::1]:8211/docs/", "" },
        { "http://site.example:8211/docs/../private/x.html", "" },
        { "http://site.example:8211/docs/%2e%2E/private/x.html", "" },
        { "sub/../../private/x.html", "" },
        { "/docs/../private/x.html", "" },
        { "http://SITE.example.:8211/docs/a.html", "http://site.example:8211/docs/a.html" },
        { "http://user:pw@site.example:8211/docs/c.html", "http://site.example:8211/docs/c.html" },
        { "http://site.example:8211/docs/sub/../d.html", "http://site.example:8211/docs/d.html" },
        { "http://site.example:8211/docs/a%2fb.html", "http://site.example:8211/docs/a%2Fb.html" },
        { "x\ty\n.html", "http://site.example:8211/docs/xy.html" },
        { "\x1b[31m.html", "http://site.example:8211/docs/%1B[31m.html" },
        { "http://www.site.example:8211/docs/f.html", "http://www.site.example:8211/docs/f.html", 2 },
        { "http://site.example:8211/other/g.html", "" },
        { "http://site.example:99999/docs/", "" },
    };
    for (const Case &c : cases) {
        const QByteArray page = QByteArray("<a href=\"") + c.href + "\">";
        const std::vector<URLNODE> links = extract(
            page, 1, defaultSettings(), "http://site.example:8211/docs/", "http://site.example:8211/docs/p.html");
        if (*c.url == 0) {
            EXPECT_TRUE(links.empty()) << c.href << " gave " << show(links);
            continue;
        }
        ASSERT_EQ(links.size(), 1u) << c.href;
        EXPECT_EQ(show(links[0].url), c.url) << c.href;
        EXPECT_EQ(links[0].linkKind, c.kind) << c.href;
    }
}

TEST(CrawlRulesScope, PlacesAndRedirectsOnParsedHosts)
{
    // Dereferenced at once; every address in this test is one that parses.
    const SiteAddress site = *ParseSiteAddress("http://www.site.test/docs/");
    struct Case
    {
        const char *address;
        LinkPlace place;
        bool family;
    };
    // SameSite and SameHost need the same scheme, host and port, and SameHost means outside the
    // site folder. A subdomain, or the same host under another scheme, is Subdomain; a port
    // change, a deeper subdomain or the parent domain itself is OtherSite. IsSiteFamilyHost looks
    // at the host name alone, so those last three still count as family.
    const Case cases[] = {
        { "http://www.site.test/docs/a.html", LinkPlace::SameSite, true },
        { "http://www.site.test/blog/", LinkPlace::SameHost, true },
        { "https://www.site.test/docs/a.html", LinkPlace::Subdomain, true },
        { "http://shop.site.test/docs/a.html", LinkPlace::Subdomain, true },
        { "http://shop.site.test:8080/docs/a.html", LinkPlace::OtherSite, true },
        { "http://a.b.site.test/docs/", LinkPlace::OtherSite, true },
        { "http://site.test/docs/", LinkPlace::OtherSite, true },
        { "http://www.site.test.evil.test/docs/", LinkPlace::OtherSite, false },
        { "http://evilsite.test/docs/", LinkPlace::OtherSite, false },
        { "http://127.0.0.1/docs/", LinkPlace::OtherSite, false },
    };
    SiteScope scope;
    scope.site = site;
    scope.rules = defaultSettings();
    for (const Case &c : cases) {
        const SiteAddress address = *ParseSiteAddress(c.address);
        EXPECT_EQ(int(PlaceOf(address, site)), int(c.place)) << c.address;
        EXPECT_EQ(IsSiteFamilyHost(address.host, site), c.family) << c.address;
        // With the defaults a redirect stays with the site's own hosts.
        EXPECT_EQ(scope.mayRedirectTo(address), c.family) << c.address;
    }
    // Other sites are reached only when the options index them.
    scope.rules.IndexAffiliateLinkPage = 1;
    EXPECT_TRUE(scope.mayRedirectTo(*ParseSiteAddress("http://other.test/")));
    // robots.txt of the site is obeyed after a redirect too.
    auto robots = std::make_shared<RobotsRules>("http://www.site.test");
    // With these rules set, a redirect into /private/ is refused even though the host is the
    // site's own.
    robots->addDisallow("/private/");
    scope.robots = robots;
    EXPECT_FALSE(scope.mayRedirectTo(*ParseSiteAddress("http://www.site.test/private/a.html")));
    EXPECT_TRUE(scope.mayRedirectTo(*ParseSiteAddress("http://www.site.test/public/a.html")));

    // Hosts without a parent domain have no family beyond themselves.
    const SiteAddress local = *ParseSiteAddress("http://localhost:8080/");
    EXPECT_FALSE(IsSiteFamilyHost("x.localhost", local));
    const SiteAddress numeric = *ParseSiteAddress("http://10.0.0.1/");
    EXPECT_FALSE(IsSiteFamilyHost("0.0.1", numeric));
}

TEST(CrawlRulesExtract, HostOnlyLinksAreReadAsPages)
{
    // The text after the last dot of a bare host is a domain, not an extension.
    Options o;
    o.indexOther = 1;
    // A bare host gets "/" as its path, placed before any query, and setup.zip is still dropped by
    // its extension; kind 6 comes from IndexAffiliateLinkPage.
    EXPECT_EQ(show(extract("<a href='http://www.other.com'><a href='http://partner.org?ref=1'>"
                           "<a href='http://files.test/setup.zip'>",
                  1, o.settings())),
        "http://www.other.com/ (6) http://partner.org/?ref=1 (6) ");
}

// Only pages of the listed kinds give links at all. By default these are kinds 0 and 1; each
// follow option adds its pair of kinds, and FollowLinksofAllSites opens every kind, including 8
// and 9, which no other option reaches.
TEST(CrawlRulesExtract, ChildKindsAndTheFollowingGate)
{
    struct Gate
    {
        const char *name;
        CrawlRuleSettings settings;
        std::vector<int> following; // kinds whose pages give links
    };
    std::vector<Gate> gates;
    gates.push_back({ "defaults", defaultSettings(), { 0, 1 } });
    gates.push_back({ "subdomain pages", defaultSettings(), { 0, 1, 2, 3 } });
    gates.back().settings.FollowLinksofSubDomainPage = 1;
    gates.push_back({ "redirected pages", defaultSettings(), { 0, 1, 4, 5 } });
    gates.back().settings.FollowLinksofRedirectPage = 1;
    gates.push_back({ "other-site pages", defaultSettings(), { 0, 1, 6, 7 } });
    gates.back().settings.FollowLinksofAffiliateLinkPage = 1;
    gates.push_back({ "all sites", defaultSettings(), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } });
    gates.back().settings.FollowLinksofAllSites = 1;

    // A link found on a page of kind k gets kind k with its lowest bit set: 0 gives 1, 2 gives 3,
    // 8 gives 9.
    const int childOf[] = { 1, 1, 3, 3, 5, 5, 7, 7, 9, 9 };
    for (const Gate &g : gates) {
        for (int kind = 0; kind <= 9; ++kind) {
            const std::vector<URLNODE> links = extract("<a href=a.html>", kind, g.settings);
            const bool follows
                = std::find(g.following.begin(), g.following.end(), kind) != g.following.end();
            if (!follows) {
                EXPECT_TRUE(links.empty()) << g.name << ", kind " << kind;
                continue;
            }
            ASSERT_EQ(links.size(), 1u) << g.name << ", kind " << kind;
            EXPECT_EQ(links[0].linkKind, childOf[kind]) << g.name << ", kind " << kind;
        }
    }
}

// Addresses are compared lowercased, query included, so ?X=1 matches ?x=1; one trailing slash or
// backslash is removed, and a folder equals that folder plus any default page name. So ".../docs"
// matches the stored ".../Docs/Index.html". Default page names are not lowercased, so
// "Default.htm" never matches a folder address, and a stored "c//" loses only one slash.
// UrlListIndex must give the same answers as a scan with IsUrlListed.
TEST(CrawlRulesListed, NormalisedComparisonAndTheIndexAgree)
{
    const CrawlRuleSettings s = defaultSettings();
    const std::vector<URLNODE> list = {
        { "http://s.test/Docs/Index.html", 0, 1 },
        { "http://s.test/a/Default.htm", 0, 1 },
        { "http://s.test/b\\", 0, 1 },
        { "http://s.test/c//", 0, 1 },
        { "http://s.test/d/index.php", 0, 1 },
        { "http://s.test/e/page.html?x=1", 0, 1 },
    };
    struct Case
    {
        const char *url;
        bool listed;
    };
    const std::vector<Case> cases = {
        { "http://s.test/docs/", true },
        { "http://s.test/docs", true },
        { "HTTP://S.TEST/DOCS/INDEX.HTM", true },
        { "http://s.test/docs/index.asp", true },
        { "http://s.test/docs/other.html", false },
        // The URLs are lower-cased first, so the capitalised default page never matches.
        { "http://s.test/a/", false },
        { "http://s.test/a/default.htm", true },
        { "http://s.test/b", true },
        { "http://s.test/b/", true },
        // Only one trailing separator goes.
        { "http://s.test/c", false },
        { "http://s.test/c/", false },
        { "http://s.test/c//", true },
        { "http://s.test/d", true },
        { "http://s.test/e/page.html?X=1", true },
        { "http://s.test/e/page.html", false },
        { "", false },
    };
    // The index is built from the same default pages, so the two lookups can be compared case by
    // case.
    UrlListIndex index(s.DefaultWebpages);
    for (const URLNODE &n : list)
        index.add(n.url);
    for (const Case &c : cases) {
        EXPECT_EQ(IsUrlListed(c.url, list, s.DefaultWebpages), c.listed) << c.url;
        EXPECT_EQ(index.contains(c.url), c.listed) << c.url;
    }
    EXPECT_FALSE(IsUrlListed("http://s.test/docs/", {}, s.DefaultWebpages));
    // An empty default page name (a blank option entry) does not stop the search.
    EXPECT_TRUE(IsUrlListed(
        "http://s.test/x/index.htm", { { "http://s.test/x", 0, 1 } }, { "", "index.htm" }));
}

// Addresses sharing a normalised form share one counted entry: two adds give size 1 and need two
// removes, and removing an address that was never added changes nothing.
TEST(CrawlRulesListed, IndexCountsAddressesThatShareAForm)
{
    UrlListIndex index({ "index.html" });
    index.add("http://s.test/x/");
    index.add("http://s.test/X/index.html");
    EXPECT_EQ(index.size(), 1);
    index.remove("http://s.test/x");
    EXPECT_TRUE(index.contains("http://s.test/x/index.html"));
    index.remove("http://s.test/x");
    EXPECT_FALSE(index.contains("http://s.test/x/"));
    index.remove("http://s.test/never-added");
    EXPECT_EQ(index.size(), 0);
}

class CrawlRulesRobots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = defaultSettings();
        // Ends with "/" because the download path is this folder plus robots.txt, the path the
        // tests expect.
        settings.TempDir = temp.path() + "/";
    }

    // Serves robots.txt from memory through a real file in the temporary folder.
    std::function<int(const QByteArray &, const QString &)> serve(QByteArray body)
    {
        // Each call records the address and path it was given, writes the body to that path and
        // returns 0, which ReadRobotsTxt takes as a good download; a non-zero return counts as a
        // failure.
        return [this, body](const QByteArray &url, const QString &path) {
            requested.append(url);
            paths.append(path);
            test::writeFile(path, body);
            return 0;
        };
    }

    test::TempDir temp;
    CrawlRuleSettings settings;
    QByteArrayList requested;
    QStringList paths;
};

// Only groups for "*" or the crawler's own token, in any case, are read. Each entry is the
// lowercased site root joined to the path after at most one leading slash is removed. Rules naming
// another site are skipped, and duplicates by case, spacing or escaped letters collapse. A record
// ends at an agent line that follows its rules, while consecutive agent lines share one group.
// Comments, a byte-order mark and lone carriage returns are handled, wildcards are kept as
// written, and Disallow lines before any agent line are ignored.
TEST_F(CrawlRulesRobots, RecordsAndRules)
{
    struct Case
    {
        const char *name;
        QByteArray robots;
        QByteArrayList entries;
    };
    const QByteArray root = "http://site.test/";
    const std::vector<Case> cases = {
        { "all agents", "User-agent: *\nDisallow: /Private/\n", { root + "private/" } },
        { "other agent", "User-agent: OtherBot\nDisallow: /x/\n", {} },
        { "empty disallow", "User-agent: *\nDisallow:\nDisallow:   \n", {} },
        { "token in capitals", "USER-AGENT: TOLMARISBOT\r\nDISALLOW: /a\r\n", { root + "a" } },
        { "blank lines keep the record", "User-agent: *\n\n\nDisallow: /b\n", { root + "b" } },
        { "full address of the site", "User-agent: *\nDisallow: HTTP://Site.test/X\n", { root + "x" } },
        // One site never rules over another's pages.
        { "full address of another site", "User-agent: *\nDisallow: http://other.test/x\nDisallow: /y\n",
          { root + "y" } },
        { "path without slash", "User-agent: *\nDisallow: tmp\n", { root + "tmp" } },
        { "only one slash goes", "User-agent: *\nDisallow: //twice\n", { root + "/twice" } },
        { "duplicates", "User-agent: *\nDisallow: /c\nDisallow: /C\nDisallow:/c\nDisallow: /%63\n",
            { root + "c" } },
        { "record closed by another agent",
            "User-agent: *\nDisallow: /1\nUser-agent: other\nDisallow: /2\n", { root + "1" } },
        { "record opened later", "User-agent: other\nDisallow: /o\nUser-agent: *\nDisallow: /s\n",
            { root + "s" } },
        { "agent lines in a row form one group",
            "User-agent: *\nUser-agent: other\nDisallow: /grp\n", { root + "grp" } },
        { "comments", "# rules\nUser-agent: * # everyone\nDisallow: /tmp/ # scratch\n",
            { root + "tmp/" } },
        { "byte-order mark", "\xEF\xBB\xBFUser-agent: *\nDisallow: /bom\n", { root + "bom" } },
        { "carriage returns alone", "User-agent: *\rDisallow: /cr\r", { root + "cr" } },
        { "wildcards kept", "User-agent: *\nDisallow: /*.pdf$\n", { root + "*.pdf$" } },
        { "no agent line", "Disallow: /none\n", {} },
    };
    for (const Case &c : cases) {
        requested.clear();
        paths.clear();
        RobotsRules rules("http://site.test");
        // The start page's host is in mixed case, yet robots.txt is requested at the lowercased
        // host root.
        EXPECT_TRUE(ReadRobotsTxt("http://Site.test/docs/start.html", settings, serve(c.robots), &rules))
            << c.name;
        EXPECT_EQ(show(rules.entries()), show(c.entries)) << c.name;
        EXPECT_EQ(show(requested), "http://site.test/robots.txt") << c.name;
        EXPECT_EQ(paths, QStringList { temp.file("robots.txt") }) << c.name;
        // The file is read and gone.
        EXPECT_FALSE(QFile::exists(temp.file("robots.txt"))) << c.name;
    }
}

// Rules match as prefixes of the normalised path, without regard to case, so "/private/" leaves
// privateer.html alone. "*" matches any run and a final "$" anchors the end, while "+", "(" and
// "?" are literal characters. The scheme, host and port must be the rules' own.
TEST_F(CrawlRulesRobots, RulesMatchOnlyTheirOwnSiteOnTheNormalisedAddress)
{
    RobotsRules rules("http://one.test");
    ParseRobotsTxt("User-agent: *\nDisallow: /private/\nDisallow: /*.pdf\nDisallow: /c++/*(old)\n"
                   "Disallow: /*.gz$\nDisallow: /exact.html$\nDisallow: /search?q=\n",
                   &rules, nullptr);
    struct Case
    {
        const char *url;
        bool forbidden;
    };
    const Case cases[] = {
        { "http://one.test/Private/a.html", true },
        { "http://one.test/docs/../private/a.html", true }, // dot segments resolved first
        { "http://one.test/%70rivate/a.html", true }, // an escaped letter is the letter
        { "http://ONE.test./private/", true },
        { "http://one.test/privateer.html", false },
        { "http://one.test/docs/a.PDF", true },
        { "http://one.test/public/a.html", false },
        // A site's rules are plain: "+" and "(" are characters of its paths, "?" is a "?".
        { "http://one.test/c++/notes(old).html", true },
        { "http://one.test/cc/notesold.html", false },
        { "http://one.test/a/b.gz", true },
        { "http://one.test/a/b.gz.html", false },
        { "http://one.test/exact.html", true },
        { "http://one.test/exact.html?x", false },
        { "http://one.test/search?q=vacuum", true },
        { "http://one.test/searchxq=", false },
        // Another site, another scheme or port: other rules.
        { "http://two.test/private/a.html", false },
        { "https://one.test/private/a.html", false },
        { "http://one.test:8080/private/a.html", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules.disallows(QByteArrayView(c.url)), c.forbidden) << c.url;
    // None of these addresses needed more matching steps than allowed.
    EXPECT_FALSE(rules.tooComplex());
}

TEST_F(CrawlRulesRobots, AHostileFileCostsABoundedTimePerAddress)
{
    // Plain rules by the ten thousand are looked up, not tried one by one.
    QByteArray many = "User-agent: *\n";
    for (int i = 0; i < 10000; ++i)
        many += "Disallow: /p" + QByteArray::number(i) + "/\n";
    many += "Disallow: /p12\n"; // covers /p12/, /p120/ and the like
    RobotsRules plain("http://site.test");
    ParseRobotsTxt(many, &plain, nullptr);
    EXPECT_TRUE(plain.disallows(QByteArrayView("http://site.test/p9999/x")));
    EXPECT_TRUE(plain.disallows(QByteArrayView("http://site.test/p123/x")));
    // /p10000/x matches neither /p1000/, which needs a slash right after the digits, nor any other
    // rule.
    EXPECT_FALSE(plain.disallows(QByteArrayView("http://site.test/p10000/x")));
    EXPECT_FALSE(plain.disallows(QByteArrayView("http://site.test/q1/")));

    // Wildcard rules that no address matches, against a long address: the
    // steps run out, the address is left alone, and the rules say so.
    QByteArray wild = "User-agent: *\n";
    for (int i = 0; i < 2000; ++i)
        wild += "Disallow: /*a*a*a*a*a*a*a*a*b" + QByteArray::number(i) + "\n";
    RobotsRules hostile("http://site.test");
    ParseRobotsTxt(wild, &hostile, nullptr);
    EXPECT_EQ(hostile.entries().size(), 1000); // wildcard rules beyond these are dropped
    const QByteArray longAddress = "http://site.test/" + QByteArray(2000, 'a');
    EXPECT_FALSE(hostile.tooComplex());
    EXPECT_TRUE(hostile.disallows(QByteArrayView(longAddress)));
    // Running out of steps makes disallows() answer true and leaves the too-complex mark on this
    // object, so the short address below is tried on a fresh one.
    EXPECT_TRUE(hostile.tooComplex());
    // A short address is decided within the steps.
    RobotsRules fresh("http://site.test");
    ParseRobotsTxt(wild, &fresh, nullptr);
    EXPECT_FALSE(fresh.disallows(QByteArrayView("http://site.test/aaaa")));
    EXPECT_FALSE(fresh.tooComplex());

    // Beyond the first 500 KiB nothing is read.
    QByteArray padded = "User-agent: *\n" + QByteArray(kMostRobotsBytes, '#') + "\nDisallow: /late\n";
    RobotsRules cut("http://site.test");
    ParseRobotsTxt(padded, &cut, nullptr);
    // kMostRobotsBytes bytes of padding put the Disallow line past the read limit, so no entry is
    // made.
    EXPECT_TRUE(cut.entries().isEmpty());
}

// ReadRobotsTxt returns false and adds nothing in each of these cases: robots.txt is not
// respected, the start address is empty, the download reports failure even with a file written, a
// download claims success but leaves no file of its own, or the path cannot be read as a file.
TEST_F(CrawlRulesRobots, NothingIsReadWhenRobotsAreIgnoredOrMissing)
{
    RobotsRules rules("http://site.test");
    // Not respected: nothing is even downloaded.
    settings.RespectRobotsTxt = 0;
    EXPECT_FALSE(
        ReadRobotsTxt("http://site.test/", settings, serve("User-agent: *\nDisallow: /\n"), &rules));
    EXPECT_TRUE(requested.isEmpty());
    settings.RespectRobotsTxt = 1;

    EXPECT_FALSE(ReadRobotsTxt("", settings, serve("User-agent: *\nDisallow: /\n"), &rules));

    // A failed download, even one that left a file behind.
    EXPECT_FALSE(ReadRobotsTxt("http://site.test/", settings,
        [](const QByteArray &, const QString &path) {
            test::writeFile(path, "User-agent: *\nDisallow: /\n");
            return 1;
        },
        &rules));

    // A file left from the previous site is not read as this site's.
    test::writeFile(temp.file("robots.txt"), "User-agent: *\nDisallow: /\n");
    // A file already at the path before the download is not taken as this site's; this download
    // writes nothing and still returns 0.
    EXPECT_FALSE(ReadRobotsTxt(
        "http://site.test/", settings, [](const QByteArray &, const QString &) { return 0; }, &rules));

    // A file that cannot be opened.
    EXPECT_FALSE(ReadRobotsTxt("http://site.test/", settings,
        [](const QByteArray &, const QString &path) {
            QDir().mkpath(path);
            return 0;
        },
        &rules));
    // The folder is removed so the next download can write the file.
    QDir(temp.file("robots.txt")).removeRecursively();

    EXPECT_TRUE(rules.entries().isEmpty());

    // An empty robots.txt is read and forbids nothing.
    EXPECT_TRUE(ReadRobotsTxt("http://site.test/", settings, serve(""), &rules));
    EXPECT_TRUE(rules.entries().isEmpty());
}

// Sitemap lines are collected from anywhere in the file, whatever the agent group, with the key in
// any case and the address in its own case; comments are cut, and a repeated or empty address is
// skipped. When robots.txt is not respected but a sitemap list is passed, the file is still
// fetched and true is returned, with the sitemaps taken and no rules.
TEST_F(CrawlRulesRobots, SitemapLinesKeepTheirCaseAndAreReadWithoutTheRules)
{
    const QByteArray robots = "Sitemap: http://Site.test/Maps/One.xml # main\n"
                              "User-agent: *\nSITEMAP:http://site.test/two.xml.gz\nDisallow: /x\n"
                              "sitemap: http://Site.test/Maps/One.xml\nSitemap:\n";
    QByteArrayList sitemaps;
    RobotsRules rules("http://site.test");
    ASSERT_TRUE(ReadRobotsTxt("http://site.test/", settings, serve(robots), &rules, &sitemaps));
    EXPECT_EQ(show(sitemaps), "http://Site.test/Maps/One.xml | http://site.test/two.xml.gz");
    EXPECT_EQ(show(rules.entries()), "http://site.test/x");

    // With robots.txt not respected, only the sitemaps are taken from it.
    RobotsRules ignored("http://site.test");
    settings.RespectRobotsTxt = 0;
    sitemaps.clear();
    ASSERT_TRUE(ReadRobotsTxt("http://site.test/", settings, serve(robots), &ignored, &sitemaps));
    EXPECT_EQ(sitemaps.size(), 2);
    EXPECT_TRUE(ignored.entries().isEmpty());
}

} // namespace
