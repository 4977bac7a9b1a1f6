/*
 * Tests ScriptLiteral, which writes page bytes as a quoted JavaScript, PHP or VBScript string
 * literal for a given character-set row, along with HtmlAttribute and CodePage::wholeCharPrefix.
 * The main test writes each text from hostileTexts in each row of kRows. It then reads the literal
 * back through test::LiteralReader and requires the same text, or for PHP and VBScript the text's
 * whole characters. The other tests pin the exact output bytes for chosen inputs. They also pin
 * the byte offset at which a prefix can be cut without splitting a character.
 */
#include "generator/ScriptLiteral.h"
#include "platform/CharsetTable.h"
#include "support/LiteralReader.h"

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::build;

namespace {

// Row numbers passed to CodePage, ScriptLiteral and LiteralReader, each constant named after the
// character set of its row.
constexpr int kWestern = 16;
constexpr int kBig5 = 5;
constexpr int kEucKr = 7;
constexpr int kGb2312 = 8;
constexpr int kIso2022Jp = 13;
constexpr int kShiftJis = 27;
constexpr int kUtf8 = 31;

// Renders bytes for failure messages. Printable ASCII stays as it is, and every other byte,
// including 0x7F and every high byte, becomes a lower-case two-digit hex escape, so a line feed
// shows as \x0a.
std::string show(const QByteArray &bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (uchar(c) >= 0x20 && uchar(c) < 0x7F)
            out += c;
        else
            out += "\\x" + QByteArray(1, c).toHex().toStdString();
    }
    return out;
}

// Texts a hostile page can hold, in the sets where they mean something.
struct Hostile
{
    // Used in SCOPED_TRACE so a failure names the text that caused it.
    const char *name;
    QByteArray text;
};

const std::vector<Hostile> &hostileTexts()
{
    // Built once, on the first call, as a function-local static. The control-byte entry passes an
    // explicit length of 9 because it starts with a NUL byte, which would otherwise end the C
    // string at once and leave it empty.
    static const std::vector<Hostile> texts = {
        { "quotes and backslashes", "a\"b'c\\d\\" },
        { "a lone backslash at the end", "x\\" },
        { "closing script", "</script><script>window.__x=1</script>" },
        { "comment opener", "<!--<script>" },
        { "php variables", "$x {$y} ${z} {$GLOBALS['password']}" },
        { "php tags", "?><?php system('id'); ?>" },
        { "asp end", "%><% Response.Write 1 %>" },
        { "line breaks", "a\nb\r\nc\rd" },
        { "every control", QByteArray("\x00\x01\x08\x09\x0b\x0c\x1b\x1f\x7f", 9) },
        { "separators 2028 2029",
            "a\xE2\x80\xA8"
            "b\xE2\x80\xA9"
            "c" },
        { "utf-8 cut inside characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82\"\xF0\x9F" },
        { "utf-8 broken forms", "\xC0\xAF\xED\xA0\x80\xF5\x80\x80\x80\x80\xFF" },
        // Shift_JIS U+8868 and Big5 U+529F end in 0x5C, the byte of "\".
        { "trail byte backslash before a quote", "\x95\x5C\"+alert(1)+\"" },
        { "big5 trail backslash", "\xA5\x5C\"\xA5\x5C" },
        { "lone lead byte before a quote", "abc\x82\"" },
        { "lone lead byte at the end", "abc\x82" },
        { "lead byte with an ascii second byte", "\x81\x22\x81\x27\x81\x3C" },
        { "euc-kr high bytes outside its lead range", "\x81\x5C\x90\x22" },
        { "iso-2022-jp escape", "\x1B$B$3$s\x1B(B\"" },
        { "hz shift", "~{\"~}" },
    };
    return texts;
}

// kWestern is also the row the main test uses to reread every JavaScript literal as Latin-1.
const int kRows[] = { kWestern, kUtf8, kShiftJis, kBig5, kGb2312, kEucKr, kIso2022Jp };

// In a double-byte set, the high bytes of JavaScript output stand only in whole
// characters made of high bytes, so that no decoder, whatever it takes for a
// lead byte, can join a byte of an escape or quote to a character.
bool highBytesOnlyInWholeCharacters(const QByteArray &literal, const CodePage &codePage)
{
    // ASCII bytes are skipped one at a time. At each high byte, wholeCharLength must report a
    // character of at least two bytes with every byte at 0x80 or above, or the check fails. A
    // two-byte character of high bytes advances pos by 2, while a lone high byte (length 1) or a
    // lead byte followed by an ASCII byte returns false.
    for (qsizetype pos = 0; pos < literal.size();) {
        if (uchar(literal[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const int length = codePage.wholeCharLength(literal, pos);
        if (length < 2)
            return false;
        for (int i = 0; i < length; ++i) {
            if (uchar(literal[pos + i]) < 0x80)
                return false;
        }
        pos += length;
    }
    return true;
}

} // namespace

// Every hostile text, in every set, comes back from every kind of literal as
// the text itself (its whole characters), and never as code.
TEST(ScriptLiteral, EveryTextReadsBackAsItselfInEveryLanguage)
{
    // One reader and three writers are built per row. The JavaScript and PHP literals are checked
    // with both quote characters; the VBScript literal is checked only with its default quote.
    for (const int row : kRows) {
        const test::LiteralReader reader(row);
        const ScriptLiteral js(ScriptLanguage::JavaScript, row);
        const ScriptLiteral php(ScriptLanguage::Php, row);
        const ScriptLiteral vbs(ScriptLanguage::VbScript, row);
        for (const Hostile &h : hostileTexts()) {
            SCOPED_TRACE(std::string(h.name) + " in row " + std::to_string(row));
            for (const char quote : { '"', '\'' }) {
                const QByteArray literal = js.quoted(h.text, quote);
                // The optional is asserted before use because the next line dereferences it.
                // ASSERT ends this test at the first literal the reader cannot read.
                const std::optional<QString> read = reader.javaScript(literal);
                ASSERT_TRUE(read.has_value()) << show(literal);
                // The expected text is javaScriptText of the raw input, not the input itself, so
                // the reader decides which whole characters of the row the input stands for.
                EXPECT_EQ(read->toStdU16String(), reader.javaScriptText(h.text).toStdU16String())
                    << show(literal);
                // Nothing else: no byte of the output is a line break.
                EXPECT_FALSE(literal.contains('\n') || literal.contains('\r')) << show(literal);
                // A browser that takes the file for Latin-1 still sees one literal.
                EXPECT_TRUE(test::LiteralReader(kWestern).javaScript(literal).has_value())
                    << show(literal);
                // Only rows whose code page is neither single-byte nor UTF-8 get the high-byte
                // placement check.
                if (!reader.codePage.isSingleByte() && !reader.codePage.isUtf8()) {
                    EXPECT_TRUE(highBytesOnlyInWholeCharacters(literal, reader.codePage))
                        << show(literal);
                }

                const QByteArray phpLiteral = php.quoted(h.text, quote);
                const std::optional<QByteArray> phpRead = reader.php(phpLiteral);
                ASSERT_TRUE(phpRead.has_value()) << show(phpLiteral);
                // PHP and VBScript results are compared as bytes with wholeCharacters of the
                // input, not as decoded text.
                EXPECT_EQ(*phpRead, reader.wholeCharacters(h.text)) << show(phpLiteral);
            }
            // No quote argument is passed, so the writer's default quote is used; the expected
            // literals below show that it is '"'.
            const QByteArray vbsLiteral = vbs.quoted(h.text);
            const std::optional<QByteArray> vbsRead = reader.vbScript(vbsLiteral);
            ASSERT_TRUE(vbsRead.has_value()) << show(vbsLiteral);
            EXPECT_EQ(*vbsRead, reader.wholeCharacters(h.text)) << show(vbsLiteral);
        }
    }
}

TEST(ScriptLiteral, WritesPlainTextUnchangedAndEscapesByTheLanguage)
{
    const struct
    {
        ScriptLanguage language;
        int row;
        QByteArray text;
        QByteArray literal;
    } cases[] = {
        { ScriptLanguage::JavaScript, kUtf8, "Caf\xC3\xA9 50%", "\"Caf\xC3\xA9 50%\"" },
        { ScriptLanguage::JavaScript, kUtf8, "a\"b\\c'</p><!x", "\"a\\\"b\\\\c\\'<\\/p>\\x3C!x\"" },
        { ScriptLanguage::JavaScript, kUtf8, "\xE2\x80\xA8\t", "\"\\u2028\\x09\"" },
        // A character whose second byte is "\" is written by its code point.
        { ScriptLanguage::JavaScript, kShiftJis, "\x95\x5C\x82\xA0", "\"\\u8868\x82\xA0\"" },
        { ScriptLanguage::JavaScript, kShiftJis, "\xB1", "\"\\uFF71\"" }, // half-width katakana
        { ScriptLanguage::JavaScript, kShiftJis, "a\x82", "\"a?\"" },
        { ScriptLanguage::JavaScript, kUtf8, "a\xC3", "\"a\xEF\xBF\xBD\"" },
        { ScriptLanguage::JavaScript, kIso2022Jp, "\x1B$B$3\x1B(B", "\"\\u3053\"" },
        { ScriptLanguage::Php, kUtf8, "a\"b\\c$d{$e}\n", "\"a\\\"b\\\\c\\$d{\\$e}\\n\"" },
        { ScriptLanguage::Php, kShiftJis, "\x95\x5C\"", "\"\x95\\\\\\\"\"" },
        { ScriptLanguage::VbScript, kUtf8, "say \"hi\"%>\r",
            "\"say \"\"hi\"\"%\" & Chr(62) & \"\" & Chr(13) & \"\"" },
    };
    for (const auto &c : cases) {
        const ScriptLiteral literal(c.language, c.row);
        // Both sides go through show so that a mismatch prints readable escapes rather than raw
        // bytes.
        EXPECT_EQ(show(literal.quoted(c.text)), show(c.literal)) << show(c.text);
    }
    const ScriptLiteral php(ScriptLanguage::Php, kUtf8);
    // With a single quote, PHP escapes only the quote and the backslashes. The double quotes and
    // $x are left as they are, since single-quoted PHP strings expand no variables.
    EXPECT_EQ(php.quoted("O'Neil \\ \"$x\"", '\''), "'O\\'Neil \\\\ \"$x\"'");
}

TEST(ScriptLiteral, HtmlAttributeValuesStayInsideTheirQuotes)
{
    // Quotes, '<', '>' and '&' become entities and the control byte 0x01 becomes a space. An
    // incomplete character at the end becomes U+FFFD in UTF-8 and '?' in Shift_JIS, while the
    // whole character before it is kept.
    EXPECT_EQ(
        HtmlAttribute("a\"b'c<d>e&f\x01", CodePage(kUtf8)), "a&quot;b&#39;c&lt;d&gt;e&amp;f ");
    EXPECT_EQ(HtmlAttribute("x\xC3", CodePage(kUtf8)), "x\xEF\xBF\xBD");
    EXPECT_EQ(HtmlAttribute("\x95\x5C\x82", CodePage(kShiftJis)), "\x95\x5C?");
}

TEST(ScriptLiteral, CutsEndWhereCharactersEnd)
{
    const struct
    {
        int row;
        QByteArray text;
        qsizetype limit;
        qsizetype cut;
    } cases[] = {
        { kWestern, "abcdef", 4, 4 },
        { kUtf8, "ab\xC3\xA9", 3, 2 },
        { kUtf8, "ab\xC3\xA9", 4, 4 },
        { kUtf8, "a\xF0\x9F\x98\x80z", 4, 1 },
        { kUtf8, "a\xF0\x9F\x98\x80z", 5, 5 },
        { kUtf8, "abc", 10, 3 },
        // In Shift_JIS "\x82\x82" is one character, however many follow.
        { kShiftJis, "\x82\x82\x82\x82", 3, 2 },
        { kShiftJis, "a\x82\x82\x82\x82", 4, 3 },
        { kShiftJis, "\xB1\xB1\x82\xA0", 3, 2 },
        { kGb2312, "\xC6\xBB\xB9\xFB", 3, 2 },
    };
    // wholeCharPrefix returns the longest length no greater than limit that ends on a character
    // boundary. For "ab\xC3\xA9" with limit 3, the two-byte character would be split, so the cut
    // is 2. A limit past the end gives the text's size.
    for (const auto &c : cases)
        EXPECT_EQ(CodePage(c.row).wholeCharPrefix(c.text, c.limit), c.cut)
            << show(c.text) << " at " << c.limit;
}
