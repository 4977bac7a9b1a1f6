#include "support/QtPrinters.h"
#include "util/Wildcard.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vexora;

namespace {

struct MatchCase
{
    const char *text;
    const char *pattern;
    bool expected;
};

// Each case is checked through every entry point, so the pattern compiled once
// for a list must behave exactly like the single match.
const MatchCase kMatchCases[] = {
    // Equal bytes, empty sides.
    { "a.htm", "a.htm", true },
    { "", "", true },
    { "", "*", false },
    { "abc", "", false },
    { "a(*", "a(*", true }, // equal even though it is no valid expression
    // Without wildcards: prefix, letter case ignored, regex characters literal.
    { "Page.HTM", "page.htm", true },
    { "/private/a.html", "/private", true },
    { "/privateer", "/private", true },
    { "/pub/private", "/private", false },
    { "pag", "page", false },
    { "a(b)/x", "a(b)", true },
    { "c:\\site\\tmp\\a.htm", "C:\\site\\tmp", true },
    // "/" and "\" are one separator.
    { "/site/tmp/a.htm", "\\site\\tmp\\", true },
    { "/site/tmp/a.htm", "*\\tmp\\*", true },
    { "c:\\site\\tmp\\a.htm", "c:/site/t?p/", true },
    { "/site/tmpx", "*\\tmp\\*", false },
    // Wildcards: a prefix match, letter case ignored, "." literal.
    { "doc.PDF", "*.pdf", true },
    { "doc.pdf.bak", "*.pdf", true },
    { "docxpdf", "*.pdf", false },
    { "DOC.pdf", "doc*", true },
    { "a.htm", "?.htm", true },
    { ".htm", "?.htm", false },
    { "ab.htm", "?.htm", false },
    { "a\nb.htm", "*.htm", true }, // "*" is any run of bytes
    // Other regular-expression characters keep their meaning.
    { "abc.htm", "(a|x)*", true },
    { "xbc.htm", "(a|x)*", true },
    { "ybc.htm", "(a|x)*", false },
    { "page1.htm", "page[0-9]*", true },
    { "pagex.htm", "page[0-9]*", false },
    { "aaab", "a+b*", true },
    { "a.htm", "*.htm$", true },
    { "a.html", "*.htm$", false },
    // Every alternative must match at the start, not only the first one.
    { "bz", "a*|b", true },
    { "zzb", "a*|b", false },
    // Not valid expressions: no match, no crash.
    { "a(bc", "a(*", false },
    { "x[y", "*[", false },
    { "ab", "*)", false },
    // Bytes: "?" is one byte, and only ASCII letters fold, so one byte of a
    // multi-byte character never stands for another.
    { "\xC3\xA9t\xC3\xA9.htm", "?t*", false },
    { "\xC3\xA9t\xC3\xA9.htm", "??t*", true },
    { "\xE3\x81\x82.htm", "\xC3*", false },
    { "\xC3\xA9.htm", "\xC3\x89*", false },
    { "\xC3\xA9.htm", "\xC3\xA9*", true },
};

} // namespace

TEST(WildcardMatch, FollowsTheMatchingRules)
{
    for (const MatchCase &c : kMatchCases) {
        SCOPED_TRACE(testing::Message() << "text «" << c.text << "» pattern «" << c.pattern << "»");
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.expected);
        EXPECT_EQ(WildcardPattern(c.pattern).matches(c.text), c.expected);
        EXPECT_EQ(IsOnNoIndexList(c.text, QList<QByteArray> { c.pattern }), c.expected);
        EXPECT_EQ(IsOnNoIndexList(c.text, CompileWildcards({ c.pattern })), c.expected);
    }
}

TEST(WildcardMatch, ReportsPatternsThatDoNotCompile)
{
    EXPECT_FALSE(WildcardPattern("a(*").isValid());
    EXPECT_FALSE(WildcardPattern("*[").isValid());
    EXPECT_TRUE(WildcardPattern("a(b").isValid()); // no wildcard: compared as bytes
    EXPECT_TRUE(WildcardPattern("(a|x)*").isValid());
}

TEST(WildcardMatch, PlainPatternsGiveExpressionCharactersNoMeaning)
{
    const struct
    {
        const char *text, *pattern;
        bool expression, plain;
    } cases[] = {
        { "/a+b/x.html", "/a+b*", false, true },
        { "/aab/x.html", "/a+b*", true, false },
        { "/x(1)/y", "/x(1)*", false, true },
        { "/one|two", "/one|*", true, true },
        { "/two", "/one|*", true, false },
        // A last "$" ends the address, as in robots.txt.
        { "/docs/a.pdf", "/*.pdf$", true, true },
        { "/docs/a.pdf?x=1", "/*.pdf$", false, false },
        { "/a$b/c", "/a$b*", false, true },
        // Letter case, separators and "?" as in the user's patterns.
        { "/Docs\\A.PDF", "/docs/*.pdf$", true, true },
        { "/docs/ab.html", "/docs/a?.h*", true, true },
        { "/docs/a.html", "/docs/a?.h*", false, false },
        { "/x/y/z", "*/y/*$", true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "text «" << c.text << "» pattern «" << c.pattern << "»");
        EXPECT_EQ(WildcardPattern(c.pattern).matches(c.text), c.expression);
        EXPECT_EQ(WildcardPattern(c.pattern, WildcardSyntax::Plain).matches(c.text), c.plain);
    }
}

TEST(WildcardMatch, APatternThatWouldBacktrackForLongEndsAsNoMatch)
{
    // Many stars against a long address that fails at its end: each star multiplies
    // the ways to try, which once took most of a second per address.
    const QByteArray text = "/" + QByteArray(3000, 'a') + "!";
    for (const WildcardSyntax syntax : { WildcardSyntax::Expression, WildcardSyntax::Plain }) {
        EXPECT_FALSE(WildcardPattern("/*a*a*a*a*a*a*a*b", syntax).matches(text));
        EXPECT_FALSE(WildcardPattern("/******a?b", syntax).matches(text));
        EXPECT_TRUE(WildcardPattern("/******a*!", syntax).matches(text));
    }
}

TEST(WildcardLists, TryEveryPatternInTurn)
{
    const QList<QByteArray> list { "", "*(", "*.pdf", "/private" };
    const WildcardList compiled = CompileWildcards(list);
    struct Case
    {
        const char *text;
        bool expected;
    };
    const Case cases[] = {
        { "a.pdf", true }, // found after an empty and a broken pattern
        { "/private/x.htm", true },
        { "/public/x.htm", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsUrlOnList(c.text, list), c.expected);
        EXPECT_EQ(IsUrlOnList(c.text, compiled), c.expected);
        EXPECT_EQ(IsOnNoIndexList(c.text, list), c.expected);
        EXPECT_EQ(IsOnNoIndexList(c.text, compiled), c.expected);
    }
    EXPECT_FALSE(IsUrlOnList("a.pdf", QList<QByteArray> {}));
    EXPECT_FALSE(IsOnNoIndexList("a.pdf", WildcardList {}));
}

TEST(WildcardLists, UrlListSkipsEmptyPatterns)
{
    // An empty pattern equals an empty text; the URL list still never matches on it.
    const QList<QByteArray> list { "" };
    EXPECT_FALSE(IsUrlOnList("", list));
    EXPECT_FALSE(IsUrlOnList("", CompileWildcards(list)));
    EXPECT_TRUE(IsOnNoIndexList("", list));
}

TEST(ContainsListedWord, FindsTrimmedNonEmptyWords)
{
    struct Case
    {
        const char *text;
        const char *list;
        bool expected;
    };
    const Case cases[] = {
        { "scheme://host/cgi-bin/login?x", "cgi-bin, mailto:", true },
        { "mailto:someone", "cgi-bin, mailto:", true },
        { "scheme://host/a.htm", "cgi-bin, mailto:", false },
        { "scheme://host/login", "login,", true },
        { "scheme://host/a.htm", "login,", false },
        { "scheme://host/a.htm", "", false },
        { "scheme://host/a.htm", " , \t,", false },
        { "scheme://host/a b", "\ta b ", true },
        { "scheme://host/Login", "login", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "text «" << c.text << "» list «" << c.list << "»");
        EXPECT_EQ(ContainsListedWord(c.text, c.list), c.expected);
    }
}

TEST(ResolveDotSegments, StepsOutOfFolders)
{
    struct Case
    {
        const char *url;
        const char *expected;
    };
    const Case cases[] = {
        { "scheme://host/x/y/../z.htm", "scheme://host/x/z.htm" },
        { "scheme://host/../z.htm", "scheme://host/z.htm" },
        { "../a/b.htm", "a/b.htm" },
        { "../../a/b.htm", "a/b.htm" },
        { "scheme://host/x/y/..\\z.htm", "scheme://host/x/z.htm" },
        { "scheme://host/a/b/../../c.htm", "scheme://host/c.htm" },
        { "scheme://host/a/../../z.htm", "scheme://host/z.htm" },
        { "scheme://host/a/b/..//c.htm", "scheme://host/a/c.htm" },
        { "dir\\sub\\..\\f.htm", "dir\\f.htm" },
        { "../scheme://host/a/../b.htm", "scheme://host/b.htm" },
        { "scheme://host/a/./b.htm", "scheme://host/a/./b.htm" },
        { "scheme://host/a/b/..", "scheme://host/a/b/.." },
        { "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ResolveDotSegments(c.url), QByteArray(c.expected));
    }
}

namespace {

struct CutCase
{
    const char *url;
    std::optional<const char *> expected;
};

void expectCut(std::optional<QByteArray> actual, std::optional<const char *> expected)
{
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(*actual, QByteArray(*expected));
    }
}

} // namespace

TEST(UrlBaseFolder, KeepsTheFolderWithOneSlash)
{
    const CutCase cases[] = {
        { "scheme://host/d//?q=1", "scheme://host/d/" },
        { "scheme://host", "scheme://host/" },
        { "scheme://host/", "scheme://host/" },
        { "scheme://host/d/p.htm", "scheme://host/d/" },
        { "scheme://host/d/p.htm#top", "scheme://host/d/" },
        { "scheme://host/d/p.htm?u=/a/b", "scheme://host/d/" },
        { "scheme://host?x=/a", "scheme://host/" },
        { "scheme://host\\d\\p.htm", "scheme://host\\d\\" },
        { "scheme://host/d\\", "scheme://host/d/" },
        { "scheme://host/d/\\", "scheme://host/d/" },
        { "", std::nullopt },
        { "?q=1", std::nullopt },
        { "#top", std::nullopt },
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.url);
        expectCut(UrlBaseFolder(c.url), c.expected);
    }
}

TEST(UrlSiteRoot, KeepsSchemeAndHost)
{
    const CutCase cases[] = {
        { "scheme://host", "scheme://host/" },
        { "scheme://host/d/p.htm", "scheme://host/" },
        { "scheme://host:8080/d/p.htm", "scheme://host:8080/" },
        { "scheme://host\\d/p.htm", "scheme://host\\" },
        { "scheme://host?a=1/2", "scheme://host/" },
        { "scheme://host#a/b", "scheme://host/" },
        { "", std::nullopt },
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.url);
        expectCut(UrlSiteRoot(c.url), c.expected);
    }
}
