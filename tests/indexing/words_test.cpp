/*
 * Tests for WordCounter, which splits page text into words according to the project's character
 * set, filters them by length and by an exclusion list, derives a word from the page URL, and
 * counts weighted words per page into a byte-sorted list. Each test builds its settings with
 * settings(), builds a counter from them, and compares what it returns with the expected words.
 * Split results are compared as hex strings, so a failure shows the exact bytes, their order and
 * their count.
 */
#include "indexing/Words.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vexora;

namespace {

// Rows passed as WordSettings::SelCodePage; the same row values appear in the CodePage tests.
constexpr int kWestern = 16;
constexpr int kGb2312 = 8;
constexpr int kShiftJis = 27;
constexpr int kUtf8 = 31;

// Four Shift-JIS kanji, and katakana whose second bytes are "A" and "\\".
const QByteArray kA = "\x88\x9F", kB = "\x88\xA0", kC = "\x88\xA1", kD = "\x88\xA2";
const QByteArray kKataA = "\x83\x41", kKataSo = "\x83\x5C";
// 日, 本, 語 in UTF-8.
const QByteArray kNichi = "\xE6\x97\xA5", kHon = "\xE6\x9C\xAC", kGo = "\xE8\xAA\x9E";

// Defaults to the exclusion list "the,and" and strategy 0. The DefaultWebpages list is what
// PageNameWord steps over: "index.html" and "Default.htm" are skipped, but "INDEX.HTML" is not.
WordSettings settings(int row, QByteArray excluded = "the,and", int strategy = 0)
{
    WordSettings s;
    s.SelCodePage = row;
    s.ExcludedSearchWords = excluded;
    s.IndexStrategy = strategy;
    s.DefaultWebpages
        = { "index.htm", "index.html", "index.php", "index.asp", "Default.htm", "Default.asp" };
    return s;
}

// Prints each word as space-separated hex bytes and joins the words with " | ". Two lists then
// compare equal only when they hold the same words in the same order.
QString show(const QByteArrayList &words)
{
    QStringList shown;
    for (const QByteArray &w : words)
        shown << QString::fromLatin1(w.toHex(' '));
    return shown.join(" | ");
}

// page.words is seeded with a "stale" entry that no expectation contains, so every test that uses
// this helper also checks that CountPageWords replaces the list rather than appending to it.
std::vector<IndexedWord> countWords(WordCounter &counter, QByteArray url, QByteArray title,
    QByteArray text, QByteArray keywords = {}, QByteArray description = {})
{
    CIndexedPageData page;
    page.url = url;
    page.title = title;
    page.text = text;
    page.keywords = keywords;
    page.description = description;
    page.words = { { "stale", 99 } };
    counter.CountPageWords(page);
    return page.words;
}

} // namespace

// Leading "#" and "$" survive while trailing strip characters go, so "#bar#" gives "#bar" and
// "$x$" gives "$x". Runs of paired characters give overlapping pairs plus the last character: ABCD
// gives AB, BC, CD and D. In a western project the same bytes stay inside one word.
TEST(SplitWords, SeparatorsStripSetsAndExclusion)
{
    const struct
    {
        const char *name;
        int row;
        QByteArray text;
        QByteArrayList words;
    } cases[] = {
        { "punctuation", kWestern, "Hello, World! Hello", { "Hello", "World", "Hello" } },
        { "inner strip characters", kWestern, "e-mail 1.2.3 --foo-- X# #1 a&b",
            { "e-mail", "1.2.3", "foo", "#1", "a&b" } },
        { "escaped apostrophe", kWestern, "don \\'t", { "don" } },
        { "full stop at the end", kWestern, "the site.", { "site" } },
        { "every strip character", kWestern, "~`@^*_\\.foo.\\_*^@`~#$%& #bar# $x$",
            { "foo", "#bar", "$x" } },
        { "exclusion ignores case", kWestern, "The and Theme AND", { "Theme" } },
        { "whitespace", kWestern, "aa\tbb\ncc\vdd\fee\rff",
            { "aa", "bb", "cc", "dd", "ee", "ff" } },
        { "high bytes in a western word", kWestern, "\xC4pfel", { "\xC4pfel" } },
        { "empty", kWestern, "", {} },
        // Shift-JIS: a run ABCD gives its pairs and its last character.
        { "shift-jis pairs", kShiftJis, "ab" + kA + kB + kC + kD + "cd",
            { "ab", kA + kB, kB + kC, kC + kD, kD, "cd" } },
        { "shift-jis bytes in a western project", kWestern, "ab" + kA + kB + kC + kD + "cd",
            { "ab" + kA + kB + kC + kD + "cd" } },
        // The second byte "\\" of a katakana is no backslash to strip.
        { "shift-jis trail byte backslash", kShiftJis, kKataA + kKataSo,
            { kKataA + kKataSo, kKataSo } },
        { "shift-jis lead byte at the end", kShiftJis, "ab\x88", { "ab\x88" } },
        { "shift-jis half-width kana", kShiftJis, "\xB1\xB2 x", { "\xB1\xB2" } },
        { "gbk pairs", kGb2312, "\xD6\xD0\xCE\xC4", { "\xD6\xD0\xCE\xC4", "\xCE\xC4" } },
        { "utf-8 ideographs", kUtf8, "abc" + kNichi + kHon + kGo + " \xD0\x9F\xD1\x80\xD0\xB8",
            { "abc", kNichi + kHon, kHon + kGo, kGo, "\xD0\x9F\xD1\x80\xD0\xB8" } },
        { "utf-8 ideographs in a western project", kWestern, "ab" + kNichi + kHon,
            { "ab" + kNichi + kHon } },
        { "utf-8 no-break space", kUtf8, "Chapter\xC2\xA0" "39.\xC2\xA0Triggers",
            { "Chapter", "39", "Triggers" } },
    };
    // Each case builds its own counter, because the character set comes from the settings handed
    // to the constructor.
    for (const auto &c : cases) {
        const WordCounter counter(settings(c.row));
        EXPECT_EQ(show(counter.SplitWords(c.text)), show(c.words)) << c.name;
    }
}

// Places separator i between "w{i}" and "w{i+1}", so the text begins "w0 w1\tw2\nw3". Every
// separator must end exactly one word and leave the words around it intact.
TEST(SplitWords, EverySeparatorEndsAWord)
{
    const QByteArray separators = " \t\n\v\f\r!()+={}[]|:;\"'<,>?/";
    QByteArray text = "w0";
    QByteArrayList expected = { "w0" };
    for (qsizetype i = 0; i < separators.size(); ++i) {
        const QByteArray word = "w" + QByteArray::number(i + 1);
        text += separators[i] + word;
        expected << word;
    }
    EXPECT_EQ(show(WordCounter(settings(kWestern)).SplitWords(text)), show(expected));
}

// Words shorter than two bytes are rejected. The UTF-8 "é" passes because it is two bytes long.
// The exclusion test ignores case, even for western high bytes: "\xC9T\xC9" is rejected by
// "\xE9t\xE9". It matches the word inside the raw list text, so "the,and" itself is rejected,
// while "a,the" is not.
TEST(AcceptWord, LengthAndExclusionList)
{
    const struct
    {
        QByteArray excluded;
        int row;
        QByteArray word;
        bool accepted;
    } cases[] = {
        { "the,and", kWestern, "", false },
        { "the,and", kWestern, "a", false },
        { "the,and", kWestern, "ab", true },
        { "the,and", kWestern, "The", false },
        { "the,and", kWestern, "AND", false },
        { "the,and", kWestern, "an", true },
        { "the,and", kWestern, "then", true },
        { "the,and", kWestern, "the,and", false }, // matches the list as a substring
        { "the,and", kWestern, "a,the", true },
        { "the, and", kWestern, "and", true }, // the list is taken literally
        { "the,and,\xE9t\xE9", kWestern, "\xC9T\xC9", false },
        { "the,and", kUtf8, "\xC3\xA9", true }, // one two-byte character
        { "the,and", kShiftJis, kA, true },
        { "", kWestern, "xy", true },
    };
    for (const auto &c : cases) {
        const WordCounter counter(settings(c.row, c.excluded));
        EXPECT_EQ(counter.AcceptWord(c.word), c.accepted)
            << c.word.constData() << " / " << c.excluded.constData();
    }
}

TEST(PageNameWord, LastPathPartWithoutTheDefaultPage)
{
    const struct
    {
        QByteArray url;
        QByteArray name;
    } cases[] = {
        { "http://www.example.com/products/index.html", "products" },
        { "http://www.example.com/products/index.htm", "products" },
        { "http://www.example.com/about.html", "about.html" },
        { "http://www.example.com/", "www.example.com" },
        { "http://www.example.com", "www.example.com" },
        { "http://www.example.com/docs/", "docs" },
        { "http://www.example.com/INDEX.HTML", "INDEX.HTML" },
        { "file:///C:\\site\\sub\\Default.htm", "sub" },
        { "C:\\site\\page.htm", "page.htm" },
        { "http://host/a/b\\c.htm", "c.htm" },
        { "http://host/a\\b/c.htm", "c.htm" },
        { "index.html", "" },
        { "/", "" },
        { "", "" },
    };
    const WordCounter counter(settings(kWestern));
    for (const auto &c : cases)
        EXPECT_EQ(counter.PageNameWord(c.url), c.name) << c.url.constData();
}

// The body counts once, while the page name, title, keywords and description count four times
// each, all lower-cased. For "docs", the page name adds 4 and the title "Docs" adds 4, giving 8.
// For "guide", the body adds 2 and the title adds 4, giving 6. "the" is excluded.
TEST(CountPageWords, WeightsBodyOnceAndTitleFieldsFourTimes)
{
    WordCounter counter(settings(kWestern));
    const std::vector<IndexedWord> expected = { { "hello", 2 }, { "world", 1 } };
    EXPECT_EQ(countWords(counter, "http://h/index.html", "", "Hello, World! Hello"), expected);

    // The page name "docs" and the title "Docs"; "guide" twice in the body and once in the title.
    const std::vector<IndexedWord> docs = { { "docs", 8 }, { "guide", 6 }, { "read", 1 } };
    EXPECT_EQ(countWords(counter, "http://h/docs/", "Docs Guide", "read the guide, GUIDE"), docs);

    const std::vector<IndexedWord> withKeywords
        = { { "alpha", 4 }, { "beta", 4 }, { "body", 1 }, { "page", 4 } };
    EXPECT_EQ(countWords(counter, "http://h/page", "", "body", "Alpha", "beta"), withKeywords);
}

// With strategy 2, "Alpha" and "beta" are dropped, but the title still weighs 4. The page name
// "index.html" gives no word at all.
TEST(CountPageWords, StrategyTwoIgnoresKeywordsAndDescription)
{
    WordCounter counter(settings(kWestern, "the,and", 2));
    const std::vector<IndexedWord> expected = { { "body", 1 }, { "title", 4 } };
    EXPECT_EQ(
        countWords(counter, "http://h/index.html", "Title", "body", "Alpha", "beta"), expected);
}

// The Western set lower-cases Ä (0xC4) to 0xE4, and 0xE4 sorts after "z" because bytes compare
// unsigned. In UTF-8, "strasse" sorts before "stra\xC3\x9Fe" because 's' (0x73) is below 0xC3.
TEST(CountPageWords, SortsByUnsignedBytesAndLowerCasesPerCharacterSet)
{
    WordCounter western(settings(kWestern));
    const std::vector<IndexedWord> latin = { { "apple", 1 }, { "zebra", 1 }, { "\xE4pfel", 1 } };
    EXPECT_EQ(countWords(western, "", "", "zebra \xC4pfel Apple"), latin);

    // Dotted capital I lower-cases to one byte: it is kept; ß and ss stay apart.
    WordCounter utf8(settings(kUtf8));
    const std::vector<IndexedWord> unicode = { { "strasse", 1 },
        { "stra\xC3\x9F"
          "e",
            2 },
        { "\xC4\xB0stanbul", 1 } };
    EXPECT_EQ(countWords(utf8, "", "",
                  "Stra\xC3\x9F"
                  "e STRASSE STRA\xC3\x9F"
                  "E \xC4\xB0STANBUL"),
        unicode);

    // A Shift-JIS second byte "A" is not a letter to lower-case.
    WordCounter shiftJis(settings(kShiftJis));
    const std::vector<IndexedWord> japanese = { { "abc", 1 }, { kKataA, 1 } };
    EXPECT_EQ(countWords(shiftJis, "", "", kKataA + " ABC"), japanese);
}

// "Q&amp;A" in the title gives "q&a" with weight 4. "R&amp;D" and "R&#38;D" both give "r&d", so it
// is counted 2. "a&lt;b" splits into "a" and "b", and both are too short to keep.
TEST(CountPageWords, ReadsCharacterReferencesAsTheCharactersTheyStandFor)
{
    WordCounter counter(settings(kWestern));
    // "&lt;", "&gt;" and "&quot;" part words, "&amp;" stays in them; a reference the
    // search engines would not read the same way stays as it is.
    // A reference without its semicolon is no reference.
    const std::vector<IndexedWord> expected = { { "&amp", 1 }, { "1&2", 1 }, { "caf&eacute", 1 },
        { "q&a", 4 }, { "r&d", 2 }, { "select", 1 } };
    EXPECT_EQ(countWords(counter, "", "Q&amp;A",
                  "a&lt;b R&amp;D &quot;select&quot; R&#38;D 1&AMP;2 caf&eacute; &#x3c;&#60;&amp"
                  "&mdash;&#8212;&#x2014;"),
        expected);

    // The stored fields keep their references: only the words are read decoded.
    CIndexedPageData page;
    page.text = "a&gt;b";
    counter.CountPageWords(page);
    EXPECT_EQ(page.text, "a&gt;b");
}

// After the third page, keywords() holds just that page's two words, alpha and beta, in byte
// order. beta is counted 2 under file id 0.
TEST(CountPageWords, EachPageStartsAnEmptyTree)
{
    WordCounter counter(settings(kWestern));
    countWords(counter, "", "", "first words");
    const std::vector<IndexedWord> second = { { "words", 1 } };
    EXPECT_EQ(countWords(counter, "", "", "words"), second);
    EXPECT_TRUE(countWords(counter, "", "", "").empty());

    countWords(counter, "", "", "beta alpha beta");
    const std::vector<CIndexedKeywordsData> records = counter.keywords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].word, "alpha");
    EXPECT_EQ(records[1].word, "beta");
    EXPECT_EQ(records[1].fileIds, std::vector<qint32> { 0 });
    EXPECT_EQ(records[1].counts, std::vector<qint32> { 2 });
}
