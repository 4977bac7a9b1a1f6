/*
 * Tests CodePage, a character set chosen by table row. The tests cover the fallback to the Western
 * set for out-of-range rows, lower-casing that never changes the byte length, lead-byte and
 * character-length rules for multibyte sets, and conversion from UTF-16LE, from UTF-8 and to and
 * from QString. Byte results are compared as hex, so a failure shows every byte.
 */
#include "platform/CodePage.h"

#include "platform/CharsetTable.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QString>

using namespace vexora;

namespace {

constexpr int kWestern = 16;
constexpr int kGb2312 = 8;
constexpr int kIso2022Jp = 13;
constexpr int kKoi8r = 25;
constexpr int kShiftJis = 27;
constexpr int kUtf8 = 31;
constexpr int kCp1251 = 33;
constexpr int kCp1258 = 39;

// Copies the QString's UTF-16 code units as raw bytes. They come out in the host's byte order,
// which is little-endian only on little-endian hosts.
QByteArray utf16Le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

// Rows below zero, at kCharsetCount or beyond all fall back to kWesternCharsetRow, with code page
// 1252.
TEST(CodePage, RowsOutsideTheTableAreWestern)
{
    for (int row : { -1, kCharsetCount, 1000 }) {
        const CodePage page(row);
        EXPECT_EQ(page.row(), kWesternCharsetRow) << row;
        EXPECT_EQ(page.codePage(), 1252) << row;
    }
    EXPECT_TRUE(CodePage(kUtf8).isUtf8());
    EXPECT_FALSE(CodePage(kWestern).isUtf8());
    EXPECT_TRUE(CodePage(kShiftJis).isEastAsian());
    EXPECT_FALSE(CodePage(kUtf8).isEastAsian());
}

// A character whose lower case has a different byte length is left as it is, so İ, Ⱥ, the Kelvin
// and Ohm signs and capital sharp s are unchanged. Broken UTF-8 bytes pass through while the ASCII
// letters around them are still lowered.
TEST(CodePage, LowerCaseKeepsTheByteLength)
{
    const struct
    {
        const char *name;
        int row;
        QByteArray text;
        QByteArray lower;
    } cases[] = {
        { "ascii", kWestern, "Hello WORLD 42", "hello world 42" },
        // À É Ÿ Š become à é ÿ š; × ß and the unused 0x81 stay.
        { "cp1252", kWestern, "\xC0\xC9\x9F\x8A\xD7\xDF\x81", "\xE0\xE9\xFF\x9A\xD7\xDF\x81" },
        // П Р Ё Ѓ in Windows-1251.
        { "cp1251", kCp1251, "\xCF\xD0\xA8\x81Z", "\xEF\xF0\xB8\x83z" },
        // А Я in KOI8-R.
        { "koi8-r", kKoi8r, "\xE1\xF1", "\xC1\xD1" },
        // Â in Windows-1258, which iconv holds back until the next character.
        { "cp1258", kCp1258, "\xC2X", "\xE2x" },
        { "utf8 letters", kUtf8, "\xC3\x84\xC3\x96\xC3\x9C \xD0\x96 ABC",
            "\xC3\xA4\xC3\xB6\xC3\xBC \xD0\xB6 abc" },
        { "utf8 turkish I", kUtf8, "I", "i" },
        // İ lower-cases to the one-byte "i": left alone; ı is lower case already.
        { "utf8 dotted I", kUtf8, "\xC4\xB0x", "\xC4\xB0x" },
        { "utf8 dotless i", kUtf8, "\xC4\xB1", "\xC4\xB1" },
        // Ⱥ (2 bytes -> 3), Kelvin sign (3 -> 1), Ohm sign (3 -> 2), capital sharp s (3 -> 2).
        { "utf8 length changes", kUtf8, "\xC8\xBA\xE2\x84\xAA\xE2\x84\xA6\xE1\xBA\x9E",
            "\xC8\xBA\xE2\x84\xAA\xE2\x84\xA6\xE1\xBA\x9E" },
        { "utf8 broken bytes", kUtf8, "\xC3(A\xE2\x82", "\xC3(a\xE2\x82" },
        // Shift-JIS "ア" is 0x83 0x41: the trail byte is an "A" that must stay.
        { "shift-jis trail", kShiftJis,
            "\x83\x41"
            "BC",
            "\x83\x41"
            "bc" },
        // GBK 0x81 0x41 likewise; the final lone lead byte is kept.
        { "gbk trail", kGb2312, "\x81\x41Q\xC4", "\x81\x41q\xC4" },
        // High bytes of a double-byte set are never lower-cased as Latin letters.
        { "gbk high bytes", kGb2312, "\xC0\xC9", "\xC0\xC9" },
    };
    // Sizes are checked on their own as well, because the hex comparison alone would not name a
    // length change as the cause.
    for (const auto &c : cases) {
        const QByteArray lower = CodePage(c.row).toLower(c.text);
        EXPECT_EQ(lower.toHex(' '), c.lower.toHex(' ')) << c.name;
        EXPECT_EQ(lower.size(), c.text.size()) << c.name;
    }
}

// The cases bound the lead-byte ranges: Shift-JIS 0x81–0x9F and 0xE0–0xFC, GBK 0x81–0xFE and UTF-8
// 0xC2–0xF4. The Western set has none.
TEST(CodePage, LeadBytesFollowTheSet)
{
    const struct
    {
        int row;
        unsigned char byte;
        bool lead;
    } cases[] = {
        { kWestern, 0xC0, false },
        { kWestern, 0x81, false },
        { kShiftJis, 0x80, false },
        { kShiftJis, 0x81, true },
        { kShiftJis, 0x9F, true },
        { kShiftJis, 0xA0, false },
        { kShiftJis, 0xB1, false }, // half-width Katakana are single bytes
        { kShiftJis, 0xE0, true },
        { kShiftJis, 0xFC, true },
        { kShiftJis, 0xFD, false },
        { kGb2312, 0x80, false },
        { kGb2312, 0x81, true },
        { kGb2312, 0xFE, true },
        { kGb2312, 0xFF, false },
        { 41 /* EUC-JP */, 0x8E, true },
        { 41, 0xA0, false },
        { kUtf8, 0x7F, false },
        { kUtf8, 0x80, false },
        { kUtf8, 0xC0, false },
        { kUtf8, 0xC2, true },
        { kUtf8, 0xF4, true },
        { kUtf8, 0xF5, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodePage(c.row).isLeadByte(c.byte), c.lead) << c.row << " " << int(c.byte);
}

// charLength gives the byte length of the character at pos. It falls back to 1 for a cut-off,
// badly continued or overlong sequence, a lead byte at the end, or a position past the end.
// isPairedChar holds for han, kana and hangul, but not for the ideographic full stop, other
// scripts or any character in the Western set.
TEST(CodePage, CharacterLengthsAndPairedCharacters)
{
    const struct
    {
        const char *name;
        int row;
        QByteArray text;
        qsizetype pos;
        int length;
        bool paired;
    } cases[] = {
        { "ascii", kUtf8, "ab", 0, 1, false },
        { "e acute", kUtf8, "\xC3\xA9", 0, 2, false },
        { "euro", kUtf8, "\xE2\x82\xAC", 0, 3, false },
        { "emoji", kUtf8, "\xF0\x9F\x98\x80", 0, 4, false },
        { "han", kUtf8, "a\xE6\xBC\xA2", 1, 3, true },
        { "katakana", kUtf8, "\xE3\x82\xA2", 0, 3, true },
        { "hangul", kUtf8, "\xED\x95\x9C", 0, 3, true },
        { "ideographic full stop", kUtf8, "\xE3\x80\x82", 0, 3, false },
        { "han extension B", kUtf8, "\xF0\xA0\x80\x80", 0, 4, true },
        { "cut off", kUtf8, "\xE6\xBC", 0, 1, false },
        { "bad continuation", kUtf8, "\xE6(\xA2", 0, 1, false },
        { "overlong", kUtf8, "\xE0\x80\xAF", 0, 1, false },
        { "sjis kanji", kShiftJis, "\x8A\xBF", 0, 2, true },
        { "sjis half-width kana", kShiftJis, "\xB1", 0, 1, false },
        { "sjis lead at the end", kShiftJis, "a\x8A", 1, 1, false },
        { "gbk", kGb2312, "x\xBA\xBA", 1, 2, true },
        { "western", kWestern, "\xC3\xA9", 0, 1, false },
        { "utf8 han in a western project", kWestern, "\xE6\xBC\xA2", 0, 1, false },
        { "past the end", kUtf8, "a", 5, 1, false },
    };
    for (const auto &c : cases) {
        const CodePage page(c.row);
        EXPECT_EQ(page.charLength(c.text, c.pos), c.length) << c.name;
        EXPECT_EQ(page.isPairedChar(c.text, c.pos), c.paired) << c.name;
    }
}

TEST(CodePage, ConvertsUtf16LeAndMarksWhatTheSetCannotHold)
{
    const QString sample = QString::fromUtf8("A\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80z");
    const struct
    {
        const char *name;
        int row;
        QByteArray input;
        QByteArray expected;
    } cases[] = {
        // The emoji is one "?", not one per surrogate.
        { "western", kWestern, utf16Le(sample), "A\xE9\x80??z" },
        { "utf8", kUtf8, utf16Le(sample), sample.toUtf8() },
        { "cp1251", kCp1251, utf16Le(QString::fromUtf8("\xD0\x9F\xD1\x8F\xC3\xA9")), "\xCF\xFF?" },
        { "shift-jis", kShiftJis, utf16Le(QString::fromUtf8("\xE6\xBC\xA2\xC3\xA9")), "\x8A\xBF?" },
        // A stateful set returns to ASCII at the end.
        { "iso-2022-jp", kIso2022Jp, utf16Le(QString::fromUtf8("\xE6\xBC\xA2")), "\x1B$B4A\x1B(B" },
        { "lone surrogate", kWestern,
            QByteArray("a\0\x00\xD8"
                       "b\0",
                6),
            "a?b" },
        { "odd byte at the end", kWestern, QByteArray("a\0b", 3), "a?" },
        { "empty", kWestern, QByteArray(), QByteArray() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodePage(c.row).fromUtf16Le(c.input).toHex(' '), c.expected.toHex(' ')) << c.name;
}

// In the Western set, Ж and the invalid byte 0xFF each become "?". UTF-8 input comes back
// unchanged when the set is UTF-8.
TEST(CodePage, ConvertsUtf8Texts)
{
    EXPECT_EQ(
        CodePage(kCp1251).fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC"), "\xCF\xF0\xE8 \x88");
    EXPECT_EQ(CodePage(kWestern).fromUtf8("caf\xC3\xA9 \xD0\x96\xFF!"),
        "caf\xE9 ?"
        "?!");
    EXPECT_EQ(CodePage(kUtf8).fromUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
}

// Bytes shown with toUnicode come back unchanged through fromUnicode in each of the three sets.
TEST(CodePageText, ShowsAndTakesBackTheProjectsBytes)
{
    const struct
    {
        int row;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {kWestern, "caf\xe9", QString::fromUtf8("café")},
        {kShiftJis, "\x93\xfa\x96\x7b", QString::fromUtf8("日本")},
        {kUtf8, "caf\xc3\xa9", QString::fromUtf8("café")},
    };
    for (const auto &c : cases) {
        const CodePage set(c.row);
        EXPECT_EQ(set.toUnicode(c.bytes), c.text) << c.row;
        EXPECT_EQ(set.fromUnicode(c.text), c.bytes) << c.row;
    }
    // What the set cannot hold becomes "?" rather than being dropped.
    EXPECT_EQ(CodePage(kWestern).fromUnicode(QString::fromUtf8("a日b")), "a?b");
}
