/*
 * Maps a charset row to a code page, then to an iconv name, a Kind and a lead-byte rule. For each
 * row it builds a byte lower-casing table and a lead-byte table, which are cached for the
 * program's life behind a mutex. CodePage methods read these tables to measure, cut and lower-case
 * byte text without converting it, and UTF-8 sequences are checked by hand. Conversions to and
 * from the set go through convert over iconv. convert turns each input unit it cannot convert into
 * one "?" and takes a per-source unit-length function to know how far to skip.
 */
#include "platform/CodePage.h"

#include "platform/CharsetTable.h"

#include <QChar>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string_view>

namespace vexora {

namespace {

// Kind picks the path that charLength, toLower and wholeCharPrefix take: SingleByte never looks
// past one byte, DoubleByte uses the lead table, and Utf8 checks sequences by hand.
enum class Kind { SingleByte, DoubleByte, Utf8 };

// How multi-byte characters start in a double-byte set.
enum class LeadRule { None, ShiftJis, Gbk, EucJp, EucKr };

// The iconv name both drives conversion and, through its "ISO-2022" prefix, is what isStateful
// tests.
struct RowInfo
{
    const char *iconvName;
    Kind kind;
    LeadRule lead;
};

// Any code page not listed falls to single-byte CP1252, so an unknown value still gives a working
// set instead of an error.
RowInfo rowInfo(int codePage)
{
    switch (codePage) {
    case 20106:
        return { "DIN_66003", Kind::SingleByte, LeadRule::None };
    case 20108:
        return { "NS_4551-1", Kind::SingleByte, LeadRule::None };
    case 20107:
        return { "SEN_850200_B", Kind::SingleByte, LeadRule::None };
    case 20105:
        return { "ISO_646.IRV:1991", Kind::SingleByte, LeadRule::None };
    // The 7-bit Japanese and Korean sets and auto-detection are read as the
    // language's usual double-byte set, as a machine of that language does.
    case 50932:
    case 932:
        return { "CP932", Kind::DoubleByte, LeadRule::ShiftJis };
    case 50220:
    case 50221:
    case 50222:
        return { "ISO-2022-JP", Kind::DoubleByte, LeadRule::ShiftJis };
    case 50949:
    case 949:
        return { "CP949", Kind::DoubleByte, LeadRule::Gbk };
    case 50225:
        return { "ISO-2022-KR", Kind::DoubleByte, LeadRule::Gbk };
    case 51949:
        return { "EUC-KR", Kind::DoubleByte, LeadRule::EucKr };
    case 950:
        return { "CP950", Kind::DoubleByte, LeadRule::Gbk };
    case 936:
        return { "CP936", Kind::DoubleByte, LeadRule::Gbk };
    // glibc has no HZ; its characters are GB2312 ones.
    case 52936:
        return { "CP936", Kind::DoubleByte, LeadRule::Gbk };
    case 51932:
        return { "EUC-JP", Kind::DoubleByte, LeadRule::EucJp };
    case 852:
        return { "CP852", Kind::SingleByte, LeadRule::None };
    case 866:
        return { "CP866", Kind::SingleByte, LeadRule::None };
    case 874:
        return { "CP874", Kind::SingleByte, LeadRule::None };
    case 20866:
        return { "KOI8-R", Kind::SingleByte, LeadRule::None };
    case 28591:
        return { "ISO-8859-1", Kind::SingleByte, LeadRule::None };
    case 28592:
        return { "ISO-8859-2", Kind::SingleByte, LeadRule::None };
    case 28593:
        return { "ISO-8859-3", Kind::SingleByte, LeadRule::None };
    case 28594:
        return { "ISO-8859-4", Kind::SingleByte, LeadRule::None };
    case 28595:
        return { "ISO-8859-5", Kind::SingleByte, LeadRule::None };
    case 28596:
        return { "ISO-8859-6", Kind::SingleByte, LeadRule::None };
    case 28597:
        return { "ISO-8859-7", Kind::SingleByte, LeadRule::None };
    case 28598:
        return { "ISO-8859-8", Kind::SingleByte, LeadRule::None };
    case 1250:
        return { "CP1250", Kind::SingleByte, LeadRule::None };
    case 1251:
        return { "CP1251", Kind::SingleByte, LeadRule::None };
    case 1253:
        return { "CP1253", Kind::SingleByte, LeadRule::None };
    case 1254:
        return { "CP1254", Kind::SingleByte, LeadRule::None };
    case 1255:
        return { "CP1255", Kind::SingleByte, LeadRule::None };
    case 1256:
        return { "CP1256", Kind::SingleByte, LeadRule::None };
    case 1257:
        return { "CP1257", Kind::SingleByte, LeadRule::None };
    case 1258:
        return { "CP1258", Kind::SingleByte, LeadRule::None };
    case 65001:
        return { "UTF-8", Kind::Utf8, LeadRule::None };
    // Text in the UTF-16 and UTF-7 rows is handled byte by byte, ASCII case only.
    case 1200:
        return { "UTF-16LE", Kind::SingleByte, LeadRule::None };
    case 1201:
        return { "UTF-16BE", Kind::SingleByte, LeadRule::None };
    case 65000:
        return { "UTF-7", Kind::SingleByte, LeadRule::None };
    default:
        return { "CP1252", Kind::SingleByte, LeadRule::None };
    }
}

// Lead-byte ranges per rule; buildTables copies them into a 256-entry table once, so later tests
// are a lookup. Example: 0xA0 is a lead under Gbk but not under ShiftJis, EucJp or EucKr.
bool isLeadFor(LeadRule rule, unsigned char b)
{
    switch (rule) {
    case LeadRule::ShiftJis:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case LeadRule::Gbk:
        return b >= 0x81 && b <= 0xFE;
    case LeadRule::EucJp:
        return b == 0x8E || b == 0x8F || (b >= 0xA1 && b <= 0xFE);
    case LeadRule::EucKr:
        return b >= 0xA1 && b <= 0xFE;
    case LeadRule::None:
        return false;
    }
    return false;
}

// Owns one iconv descriptor. iconv_open reports failure as (iconv_t)-1, so the destructor closes
// only an open descriptor, and copying is deleted so no descriptor is closed twice.
class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    { }
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts with iconv; every input unit that the target cannot hold (or that is
// broken) becomes one "?". unitLength gives the length of the input unit at a
// position, for skipping it.
template <typename UnitLength>
QByteArray convert(const char *to, const char *from, QByteArrayView input, UnitLength unitLength)
{
    Iconv cd(to, from);
    // When the pair cannot be opened, the conversion is retried once with ASCII as target; the
    // name check stops a second retry, and a source that iconv does not know gives an empty
    // result.
    if (!cd.ok()) {
        // A set this system cannot convert to keeps ASCII only.
        Iconv ascii("ASCII", from);
        return ascii.ok() && std::string_view(to) != "ASCII"
            ? convert("ASCII", from, input, unitLength)
            : QByteArray();
    }
    QByteArray out;
    out.reserve(input.size() + 16);
    // Output is made in 4096-byte slices that are appended after every call, so input of any
    // length needs no large temporary.
    char buffer[4096];
    const char *in = input.data();
    size_t inLeft = size_t(input.size());
    const auto flush = [&](char *end) { out.append(buffer, end - buffer); };
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd.handle(), const_cast<char **>(&in), &inLeft, &outPtr, &outLeft);
        flush(outPtr);
        // iconv returns something other than -1 only once it has consumed all the input, so that
        // ends the loop.
        if (rc != size_t(-1))
            break;
        // E2BIG means the buffer filled; in and inLeft already point past what was converted, so
        // the next pass goes on with an empty buffer.
        if (errno == E2BIG)
            continue;
        // EILSEQ (unmappable or broken) or EINVAL (cut off at the end).
        size_t skip = size_t(unitLength(reinterpret_cast<const unsigned char *>(in), inLeft));
        // A zero or too-long unit drops the rest of the input, so the loop always advances.
        // Example: "a", 0xFF, "b" from UTF-8 to CP1252: utf8SequenceLength gives 1 for 0xFF, one
        // byte is skipped and the result is "a?b".
        if (skip == 0 || skip > inLeft)
            skip = inLeft;
        in += skip;
        inLeft -= skip;
        // Let a stateful target return to its initial state before the plain "?".
        char *resetPtr = buffer;
        size_t resetLeft = sizeof(buffer);
        iconv(cd.handle(), nullptr, nullptr, &resetPtr, &resetLeft);
        flush(resetPtr);
        out.append('?');
    }
    // With all input done, a call with null input lets a stateful target write its sequence back
    // to the initial state.
    char *outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd.handle(), nullptr, nullptr, &outPtr, &outLeft);
    flush(outPtr);
    return out;
}

// A high surrogate followed by a low one is skipped as 4 bytes, any other unit (a lone surrogate
// too) as 2, and an odd last byte as 1. Example: 3D D8 00 DE reads 0xD83D then 0xDE00, a high then
// a low surrogate, so 4.
size_t utf16LeUnit(const unsigned char *p, size_t left)
{
    if (left < 2)
        return left;
    const unsigned unit = p[0] | (unsigned(p[1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
        const unsigned low = p[2] | (unsigned(p[3]) << 8);
        if (low >= 0xDC00 && low <= 0xDFFF)
            return 4;
    }
    return 2;
}

// Gives 1 for ASCII, a continuation or invalid lead byte (0x80–0xC1, 0xF5 and up), a sequence cut
// by the end, or a bad continuation byte. Surrogates pass here; wholeCharLength rejects them.
// Example: E0 80 80 has the right shape but p[1] is below 0xA0, so 1.
int utf8SequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    int length = 1;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4;
    if (length > left)
        return 1;
    for (int i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    // Overlong three- and four-byte forms and values past U+10FFFF are not characters.
    if (length == 3 && b == 0xE0 && p[1] < 0xA0)
        return 1;
    if (length == 4 && ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)))
        return 1;
    return length;
}

// Expects a length already checked by utf8SequenceLength; any other length returns the first byte
// unchanged.
char32_t utf8Decode(const unsigned char *p, int length)
{
    switch (length) {
    case 2:
        return char32_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
    case 3:
        return char32_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
    case 4:
        return char32_t(
            ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
    default:
        return p[0];
    }
}

// Writes 1 to 4 bytes, so out needs room for 4; the caller passes a code point from utf8Decode or
// QChar::toLower.
int utf8Encode(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Every range starts at or above U+1100, so each such character takes at least three UTF-8 bytes,
// which isPairedChar relies on.
bool isPairedCodePoint(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) // Hangul Jamo
        || (c >= 0x2E80 && c <= 0x2FDF) // CJK and Kangxi radicals
        || (c >= 0x3040 && c <= 0x30FF) // Hiragana, Katakana
        || (c >= 0x3130 && c <= 0x318F) // Hangul compatibility Jamo
        || (c >= 0x31C0 && c <= 0x31FF) // CJK strokes, Katakana extension
        || (c >= 0x3400 && c <= 0x4DBF) // CJK extension A
        || (c >= 0x4E00 && c <= 0x9FFF) // CJK unified ideographs
        || (c >= 0xA960 && c <= 0xA97F) // Hangul Jamo extension A
        || (c >= 0xAC00 && c <= 0xD7FF) // Hangul syllables, Jamo extension B
        || (c >= 0xF900 && c <= 0xFAFF) // CJK compatibility ideographs
        || (c >= 0xFF66 && c <= 0xFF9F) // half-width Katakana
        || (c >= 0xFFA0 && c <= 0xFFDC) // half-width Hangul
        || (c >= 0x1B000 && c <= 0x1B16F) // Kana supplement and extensions
        || (c >= 0x20000 && c <= 0x3134F); // CJK extensions B and later
}

} // namespace

// lower maps each byte to its lower-case byte and lead marks bytes that start a multi-byte
// character; both are indexed directly by the byte value.
struct CodePage::Tables
{
    RowInfo info;
    std::array<unsigned char, 256> lower {};
    std::array<bool, 256> lead {};
};

namespace {

// A–Z is lowered for every set, and UTF-8 marks 0xC2–0xF4 as leads. Double-byte, UTF-8, UTF-16 and
// UTF-7 rows return before the iconv pass, so their table never changes bytes of 0x80 and above.
std::unique_ptr<CodePage::Tables> buildTables(int codePage)
{
    auto tables = std::make_unique<CodePage::Tables>();
    tables->info = rowInfo(codePage);
    for (int b = 0; b < 256; ++b) {
        tables->lower[size_t(b)]
            = (b >= 'A' && b <= 'Z') ? (unsigned char)(b + 32) : (unsigned char)b;
        tables->lead[size_t(b)] = tables->info.kind == Kind::Utf8
            ? (b >= 0xC2 && b <= 0xF4)
            : isLeadFor(tables->info.lead, (unsigned char)b);
    }
    const bool sevenBitOnly = codePage == 1200 || codePage == 1201 || codePage == 65000;
    if (tables->info.kind != Kind::SingleByte || sevenBitOnly)
        return tables;
    // Each byte through the set's own characters: decode, lower-case, encode;
    // kept only where the lower case is again one byte of the set.
    Iconv decoder("UTF-32LE", tables->info.iconvName);
    Iconv encoder(tables->info.iconvName, "UTF-32LE");
    // A set that iconv cannot open keeps only the ASCII lowering.
    if (!decoder.ok() || !encoder.ok())
        return tables;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char *inPtr = &in;
        size_t inLeft = 1;
        char32_t decoded = 0;
        char *outPtr = reinterpret_cast<char *>(&decoded);
        size_t outLeft = sizeof(decoded);
        // Resetting before each byte keeps state from the previous byte from carrying over.
        iconv(decoder.handle(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder.handle(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            continue;
        // CP1258 holds a base letter back until it knows no accent follows.
        iconv(decoder.handle(), nullptr, nullptr, &outPtr, &outLeft);
        // outLeft not 0 means no whole code point came out, so the byte keeps its earlier mapping.
        if (outLeft != 0)
            continue;
        // QChar::toLower maps one code point to one, so only simple case mappings apply.
        char32_t lower = QChar::toLower(decoded);
        if (lower == decoded)
            continue;
        char encoded[8];
        char *lowerPtr = reinterpret_cast<char *>(&lower);
        size_t lowerLeft = sizeof(lower);
        char *encPtr = encoded;
        size_t encLeft = sizeof(encoded);
        iconv(encoder.handle(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(encoder.handle(), &lowerPtr, &lowerLeft, &encPtr, &encLeft) == size_t(-1))
            continue;
        // Only a one-byte result is stored; a lower case the set lacks fails to encode and the
        // byte maps to itself, keeping toLower's output the same length. Example: CP1252 0xC4
        // decodes to U+00C4, lowers to U+00E4 and encodes as 0xE4.
        if (encPtr - encoded == 1)
            tables->lower[size_t(b)] = (unsigned char)encoded[0];
    }
    return tables;
}

// One table per row, built on first use under the mutex and never replaced or freed, so the
// returned pointers stay valid and CodePage objects share them. The cache is keyed by row, and row
// must lie in 0..kCharsetCount-1, which the constructor ensures.
const CodePage::Tables *tablesFor(int row, int codePage)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<CodePage::Tables>, kCharsetCount> cache;
    std::lock_guard lock(mutex);
    auto &slot = cache[size_t(row)];
    if (!slot)
        slot = buildTables(codePage);
    return slot.get();
}

} // namespace

// m_codePage and m_tables are computed from m_row; this works because m_row is declared first and
// so is set first.
CodePage::CodePage(int selCodePageRow)
    : m_row(
        selCodePageRow >= 0 && selCodePageRow < kCharsetCount ? selCodePageRow : kWesternCharsetRow)
    , m_codePage(charsetRow(m_row).codePage)
    , m_tables(tablesFor(m_row, m_codePage))
{ }

bool CodePage::isUtf8() const
{
    return m_tables->info.kind == Kind::Utf8;
}

bool CodePage::isSingleByte() const
{
    return m_tables->info.kind == Kind::SingleByte;
}

bool CodePage::isEastAsian() const
{
    // Decided by row, not by the table's kind, so it does not depend on iconv.
    return isEastAsianRow(m_row);
}

const char *CodePage::iconvName() const
{
    return m_tables->info.iconvName;
}

// Outside single-byte sets the walk goes character by character, so trail bytes in the ASCII range
// are skipped with their lead. Example: UTF-8 "Ä" (C3 84) decodes to U+00C4, lowers to U+00E4 and
// re-encodes as C3 A4, the same length, so it is replaced; a lower case of another length is left
// unchanged.
QByteArray CodePage::toLower(QByteArrayView text) const
{
    QByteArray out(text.data(), text.size());
    char *data = out.data();
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    const Kind kind = m_tables->info.kind;
    if (kind == Kind::SingleByte) {
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char(m_tables->lower[bytes[i]]);
        return out;
    }
    for (qsizetype i = 0; i < size;) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            data[i] = char(m_tables->lower[b]);
            ++i;
            continue;
        }
        const int length = charLength(text, i);
        if (kind == Kind::Utf8 && length > 1) {
            const char32_t c = utf8Decode(bytes + i, length);
            const char32_t lower = QChar::toLower(c);
            char encoded[4];
            if (lower != c && utf8Encode(lower, encoded) == length)
                std::copy(encoded, encoded + length, data + i);
        }
        i += length;
    }
    return out;
}

bool CodePage::isLeadByte(unsigned char byte) const
{
    return m_tables->lead[byte];
}

// An out-of-range pos gives 1, so a caller stepping by this length always moves on. A double-byte
// lead counts as 2 without checking its trail byte, and a lead at the last byte counts as 1.
int CodePage::charLength(QByteArrayView text, qsizetype pos) const
{
    if (pos < 0 || pos >= text.size())
        return 1;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data()) + pos;
    const qsizetype left = text.size() - pos;
    switch (m_tables->info.kind) {
    case Kind::SingleByte:
        return 1;
    case Kind::Utf8:
        return utf8SequenceLength(p, left);
    case Kind::DoubleByte:
        if (!m_tables->lead[p[0]] || left < 2)
            return 1;
        // EUC-JP's JIS X 0212 characters take three bytes.
        if (m_tables->info.lead == LeadRule::EucJp && p[0] == 0x8F && left >= 3)
            return 3;
        return 2;
    }
    return 1;
}

// Unlike charLength, an out-of-range pos gives 0, and trail bytes are checked; in a double-byte
// set a byte that is not a lead is a whole one-byte character.
int CodePage::wholeCharLength(QByteArrayView text, qsizetype pos) const
{
    if (pos < 0 || pos >= text.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data()) + pos;
    const qsizetype left = text.size() - pos;
    const auto between = [](unsigned char b, int low, int high) { return b >= low && b <= high; };
    switch (m_tables->info.kind) {
    case Kind::SingleByte:
        return 1;
    case Kind::Utf8: {
        if (p[0] < 0x80)
            return 1;
        const int length = utf8SequenceLength(p, left);
        // Surrogates written as UTF-8 are no characters either.
        if (length == 1 || (length == 3 && p[0] == 0xED && p[1] >= 0xA0))
            return 0;
        return length;
    }
    case Kind::DoubleByte:
        break;
    }
    if (!m_tables->lead[p[0]])
        return 1;
    // A lead byte at the very end has no second byte, so it is no character.
    if (left < 2)
        return 0;
    const unsigned char trail = p[1];
    switch (m_tables->info.lead) {
    // Example: 81 7F has its trail byte between the two allowed ranges, so 0.
    case LeadRule::ShiftJis:
        return between(trail, 0x40, 0x7E) || between(trail, 0x80, 0xFC) ? 2 : 0;
    case LeadRule::Gbk:
        return between(trail, 0x40, 0x7E) || between(trail, 0x80, 0xFE) ? 2 : 0;
    case LeadRule::EucJp:
        if (p[0] == 0x8F)
            return left >= 3 && between(trail, 0xA1, 0xFE) && between(p[2], 0xA1, 0xFE) ? 3 : 0;
        return between(trail, 0xA1, 0xFE) ? 2 : 0;
    case LeadRule::EucKr:
        return between(trail, 0xA1, 0xFE) ? 2 : 0;
    case LeadRule::None:
        break;
    }
    return 1;
}

// maxBytes of 0 or less gives 0, text that fits is kept whole, and a single-byte set cuts exactly
// at maxBytes.
qsizetype CodePage::wholeCharPrefix(QByteArrayView text, qsizetype maxBytes) const
{
    if (maxBytes <= 0)
        return 0;
    if (text.size() <= maxBytes)
        return text.size();
    const Kind kind = m_tables->info.kind;
    if (kind == Kind::SingleByte)
        return maxBytes;
    if (kind == Kind::Utf8) {
        // Back to the start of the character that the cut falls into.
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        // p[maxBytes] is the first byte left out; when it is a continuation byte, start steps back
        // at most three bytes to find its lead.
        qsizetype start = maxBytes;
        while (start > 0 && start > maxBytes - 4 && (p[start] & 0xC0) == 0x80)
            --start;
        // A sequence ending at or before maxBytes means a stray continuation, and the cut stays.
        // Example: "aé" = 61 C3 A9 with maxBytes 2: start goes to 1, the sequence there is 2 long,
        // 1+2 > 2, so 1.
        return start + charLength(text, start) <= maxBytes ? maxBytes : start;
    }
    // A double-byte set can only be read from the start.
    qsizetype pos = 0;
    // The loop ends because the text is longer than maxBytes and each step moves at least 1.
    // Example: Shift-JIS 41 82 A0 with maxBytes 2: 41 ends at 1, 82 A0 would end at 3, so 1.
    for (;;) {
        const qsizetype next = pos + charLength(text, pos);
        if (next > maxBytes)
            return pos;
        pos = next;
    }
}

// Judged from the iconv name, so of the rows in rowInfo only the ISO-2022-JP and ISO-2022-KR ones
// are stateful.
bool CodePage::isStateful() const
{
    return std::string_view(iconvName()).starts_with("ISO-2022");
}

bool CodePage::isPairedChar(QByteArrayView text, qsizetype pos) const
{
    if (pos < 0 || pos >= text.size())
        return false;
    // East Asian rows count every multi-byte character, whatever its block; other non-UTF-8 sets
    // have none.
    if (isEastAsian())
        return charLength(text, pos) > 1;
    if (!isUtf8())
        return false;
    const int length = charLength(text, pos);
    // Every paired block needs three or more UTF-8 bytes, so shorter characters are skipped
    // without decoding.
    if (length < 3)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data()) + pos;
    return isPairedCodePoint(utf8Decode(p, length));
}

QByteArray CodePage::fromUtf16Le(QByteArrayView bytes) const
{
    return convert(iconvName(), "UTF-16LE", bytes, utf16LeUnit);
}

QByteArray CodePage::fromUtf8(QByteArrayView bytes) const
{
    // A UTF-8 project gets the bytes as they are, unchecked. Otherwise a character the set lacks
    // becomes one "?", while a broken sequence is skipped one byte at a time.
    if (isUtf8())
        return QByteArray(bytes.data(), bytes.size());
    return convert(iconvName(), "UTF-8", bytes, [](const unsigned char *p, size_t left) {
        return size_t(utf8SequenceLength(p, qsizetype(left)));
    });
}

QString CodePage::toUnicode(QByteArrayView bytes) const
{
    // Other sets go to UTF-8 first, skipping a bad unit by charLength measured on the remaining
    // bytes, and are then decoded.
    if (isUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromUtf8(convert("UTF-8", iconvName(), bytes, [this](const unsigned char *p, size_t left) {
        return size_t(charLength(QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(left)), 0));
    }));
}

QByteArray CodePage::fromUnicode(const QString &text) const
{
    // Goes through UTF-8, so a character the set lacks becomes "?" just as in fromUtf8.
    return fromUtf8(text.toUtf8());
}

} // namespace vexora
