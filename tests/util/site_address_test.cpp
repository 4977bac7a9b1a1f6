#include "util/DisplayText.h"
#include "util/SiteAddress.h"

#include <gtest/gtest.h>

using namespace vexora;

namespace {

TEST(SiteAddress, OneFormForEverySpellingOfAnAddress)
{
    struct Case
    {
        const char *input;
        const char *form; // empty: not an address the crawl asks for
    };
    const Case cases[] = {
        { "http://Example.COM/Docs/A.html", "http://example.com/Docs/A.html" },
        { "HTTPS://example.com:443/", "https://example.com/" },
        { "http://example.com:80/a", "http://example.com/a" },
        { "http://example.com:8080", "http://example.com:8080/" },
        { "http://example.com.:8080/x", "http://example.com:8080/x" },
        { "http://example.com/a/./b/../c/", "http://example.com/a/c/" },
        { "http://example.com/a/b/..", "http://example.com/a/" },
        { "http://example.com/../../x", "http://example.com/x" },
        { "http://example.com/%2e%2E/%2E/x", "http://example.com/x" },
        { "http://example.com/%7euser/%41%2f%zz", "http://example.com/~user/A%2F%25zz" },
        // A stray "%" cannot join a decoded digit into an escape on a second pass.
        { "http://example.com/a%%33b", "http://example.com/a%253b" },
        { "http://example.com/my page.html?q=a b# x", "http://example.com/my%20page.html?q=a%20b" },
        { "http://example.com\\a\\b.html", "http://example.com/a/b.html" },
        { "http:\\\\example.com/x", "http://example.com/x" },
        { "  http://exa\tmple.com/a\nb\r  ", "http://example.com/ab" },
        { "http://example.com/\x1b[2Jx\x7f", "http://example.com/%1B[2Jx%7F" },
        { "http://example.com/p?q=\x07&r=%41#frag", "http://example.com/p?q=%07&r=A" },
        { "http://user:secret@example.com/", "http://example.com/" },
        { "http://example.com@127.0.0.1/", "http://127.0.0.1/" },
        // Every notation of an IPv4 address the system's resolver accepts.
        { "http://2130706433/", "http://127.0.0.1/" },
        { "http://0x7f.1/", "http://127.0.0.1/" },
        { "http://0177.0.0.01/", "http://127.0.0.1/" },
        { "http://127.1/", "http://127.0.0.1/" },
        { "http://%31%32%37.0.0.1/", "http://127.0.0.1/" },
        { "http://[::1]:8080/", "http://[::1]:8080/" },
        { "http://[0:0:0:0:0:ffff:7f00:1]/", "http://[::ffff:127.0.0.1]/" },
        { "http://bücher.example/", "http://xn--bcher-kva.example/" },
        { "http://%6c%6fcalhost/", "http://localhost/" },
        // Not addresses to ask for.
        { "ftp://example.com/", "" },
        { "javascript:alert(1)", "" },
        { "http://", "" },
        { "http://:80/", "" },
        { "http://exa mple.com/", "" },
        { "http://example.com:0/", "" },
        { "http://example.com:65536/", "" },
        { "http://example.com:8o/", "" },
        { "http://256.0.0.1/", "" },
        { "http://1.2.3.4.5/", "" },
        { "http://example.123/", "" },
        { "http://[::1%25eth0]/", "" },
        { "http://[::1/", "" },
        { "http://a..b/", "" },
        { "http://%00evil/", "" },
        { "http://exa%2fmple.com/", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormaliseSiteAddress(c.input).toStdString(), std::string(c.form)) << c.input;
}

TEST(SiteAddress, PartsAndSubdomains)
{
    const SiteAddress a = *ParseSiteAddress("https://Docs.Site.test:8443/a/b/c.html?x=1#top");
    EXPECT_EQ(a.scheme, "https");
    EXPECT_EQ(a.host, "docs.site.test");
    EXPECT_EQ(a.port, 8443);
    EXPECT_EQ(a.path, "/a/b/c.html");
    EXPECT_EQ(a.query, "?x=1");
    EXPECT_EQ(a.origin(), "https://docs.site.test:8443");
    EXPECT_EQ(a.folder(), "/a/b/");
    EXPECT_FALSE(a.numericHost());
    EXPECT_TRUE(ParseSiteAddress("http://10.0.0.1/")->numericHost());
    EXPECT_TRUE(ParseSiteAddress("http://[fe80::1]/")->numericHost());
    EXPECT_TRUE(ParseSiteAddress("http://u@h.test/")->hadUserInfo);

    EXPECT_TRUE(IsSubdomainOf("shop.site.test", "site.test"));
    EXPECT_TRUE(IsSubdomainOf("a.b.site.test", "site.test"));
    EXPECT_FALSE(IsSubdomainOf("site.test", "site.test"));
    EXPECT_FALSE(IsSubdomainOf("evilsite.test", "site.test"));
    EXPECT_FALSE(IsSubdomainOf("site.test.evil", "site.test"));
    EXPECT_FALSE(IsSubdomainOf("x.test", ""));
}

TEST(DisplayText, ControlsAreShownNeverActedOn)
{
    struct Case
    {
        QString line;
        QString shown;
    };
    const Case cases[] = {
        { QStringLiteral("plain line, Grüße, 東京"), QStringLiteral("plain line, Grüße, 東京") },
        { QStringLiteral("a\tb"), QStringLiteral("a\tb") },
        { QStringLiteral("Get page \"http://x/\x1b]0;owned\x07\""),
            QStringLiteral("Get page \"http://x/\\x1B]0;owned\\x07\"") },
        { QStringLiteral("\r\nIndexing finished\r\n"),
            QStringLiteral("\r\nIndexing finished\r\n") },
        { QStringLiteral("failure! \nPermission denied"),
            QStringLiteral("failure! \nPermission denied") },
        { QStringLiteral("over\rwrite"), QStringLiteral("over\\x0Dwrite") },
        { QString::fromUtf16(u"x\u009b31m"), QStringLiteral("x\\x9B31m") },
        { QString::fromUtf16(u"file\u202Egnp.exe"), QStringLiteral("file\\u202Egnp.exe") },
        { QString::fromUtf16(u"a\u2028b"), QStringLiteral("a\\u2028b") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShowControls(c.line).toStdString(), c.shown.toStdString())
            << c.line.toStdString();
}

} // namespace
