#include "indexing/Words.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace vexora {

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet byteSet(std::string_view members)
{
    ByteSet set {};
    for (char c : members)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr char kWhitespaceChars[] = " \t\n\v\f\r";
constexpr ByteSet kWhitespace = byteSet(kWhitespaceChars);
constexpr ByteSet kSeparators = byteSet(" \t\n\v\f\r!()+={}[]|:;\"'<,>?/");
constexpr ByteSet kLeadingStrip = byteSet("~`@^* -_\\.");
constexpr ByteSet kTrailingStrip = byteSet("~`@#$%^&* -_\\.");

bool in(const ByteSet &set, char c)
{
    return set[static_cast<unsigned char>(c)];
}

QByteArray rawKey(QByteArrayView word)
{
    return QByteArray::fromRawData(word.data(), word.size());
}

// The character a reference at text[pos] ("&amp;", "&#62;", "&#x3E;")
// stands for, when it is one the search engines read the same way: the
// markup characters, ASCII characters by number, and as a space the no-break
// space and the named dashes, quotation marks and signs that stand between
// words; 0 otherwise. length receives the reference's length.
char referencedChar(QByteArrayView text, qsizetype pos, qsizetype &length)
{
    const qsizetype semicolon = text.indexOf(';', pos + 1);
    if (semicolon < 0 || semicolon - pos > 9)
        return 0;
    const QByteArrayView name = text.sliced(pos + 1, semicolon - pos - 1);
    length = semicolon - pos + 1;
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
        {"ndash", ' '}, {"mdash", ' '}, {"hellip", ' '}, {"laquo", ' '}, {"raquo", ' '},
        {"lsaquo", ' '}, {"rsaquo", ' '}, {"lsquo", ' '}, {"rsquo", ' '}, {"sbquo", ' '},
        {"ldquo", ' '}, {"rdquo", ' '}, {"bdquo", ' '}, {"middot", ' '}, {"bull", ' '},
        {"copy", ' '}, {"reg", ' '}, {"trade", ' '}};
    if (!name.startsWith('#')) {
        for (const auto &[entity, c] : kNamed) {
            const QByteArrayView known(entity.data(), qsizetype(entity.size()));
            if (name.compare(known, Qt::CaseInsensitive) == 0)
                return c;
        }
        return 0;
    }
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > (hex ? 6 : 7))
        return 0;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || digits.front() == '+' || digits.front() == '-')
        return 0;
    // The code points of the named references read as a space.
    static constexpr uint kSpaces[] = { 160, 169, 171, 174, 183, 187, 8211, 8212, 8216, 8217, 8218,
        8220, 8221, 8222, 8226, 8230, 8249, 8250, 8482 };
    if (std::find(std::begin(kSpaces), std::end(kSpaces), code) != std::end(kSpaces))
        return ' ';
    return code >= 32 && code < 127 ? char(code) : 0;
}

// A copy of the text with the references referencedChar knows replaced by
// their characters, so that "R&amp;D" gives the word "r&d" and "a&gt;b" the
// words "a" and "b", as the visitor reads them.
QByteArray decodeReferences(const QByteArray &text)
{
    QByteArray out;
    qsizetype done = 0;
    for (qsizetype pos = text.indexOf('&'); pos >= 0; pos = text.indexOf('&', pos + 1)) {
        qsizetype length = 0;
        const char c = referencedChar(text, pos, length);
        if (c == 0)
            continue;
        if (out.isNull())
            out.reserve(text.size());
        out.append(QByteArrayView(text).sliced(done, pos - done));
        out.append(c);
        done = pos + length;
        pos = done - 1;
    }
    // Most texts hold none: they are shared, not copied.
    if (out.isNull())
        return text;
    out.append(QByteArrayView(text).sliced(done));
    return out;
}

} // namespace

WordCounter::WordCounter(const WordSettings &settings)
    : m_settings(settings)
    , m_codePage(settings.SelCodePage)
    , m_utf8(m_codePage.isUtf8())
{
    for (const QByteArray &entry : m_settings.ExcludedSearchWords.split(','))
        m_excluded.insert(entry);
}

QByteArrayView WordCounter::trimmed(QByteArrayView word) const
{
    while (!word.isEmpty() && in(kWhitespace, word.front()))
        word = word.sliced(1);
    while (!word.isEmpty() && in(kWhitespace, word.back()))
        word.chop(1);
    while (!word.isEmpty() && in(kLeadingStrip, word.front()))
        word = word.sliced(1);
    while (!word.isEmpty() && in(kTrailingStrip, word.back())) {
        // A double-byte character may end in "\\", "@", "^", "_", "`" or "~":
        // its second byte is not punctuation and stays.
        if (m_codePage.isEastAsian()) {
            qsizetype last = 0;
            for (qsizetype pos = 0; pos < word.size(); pos += m_codePage.charLength(word, pos))
                last = pos;
            if (last != word.size() - 1)
                break;
        }
        word.chop(1);
    }
    return word;
}

// Calls each(word) for every word of the text, trimmed but not yet accepted.
// Words are always runs of the text, so no bytes are copied here.
template <typename Each> void WordCounter::forEachWord(QByteArrayView text, Each &&each) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    const auto endWord = [&](qsizetype from, qsizetype to) {
        const QByteArrayView word = trimmed(text.sliced(from, to - from));
        if (!word.isEmpty())
            each(word);
    };
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < size) {
        const unsigned char byte = bytes[pos];
        if (byte >= 0x80 && m_codePage.isLeadByte(byte)) {
            const int length = m_codePage.charLength(text, pos);
            // The no-break space of UTF-8 parts words as a space does.
            if (m_utf8 && byte == 0xC2 && length == 2 && bytes[pos + 1] == 0xA0) {
                endWord(start, pos);
                start = pos + 2;
                pos += 2;
                continue;
            }
            if (length > 1) {
                if (m_codePage.isPairedChar(text, pos)) {
                    // Each character forms a word with the one after it.
                    endWord(start, pos);
                    const qsizetype next = pos + length;
                    qsizetype wordEnd = next;
                    if (next < size && m_codePage.isPairedChar(text, next))
                        wordEnd += m_codePage.charLength(text, next);
                    endWord(pos, wordEnd);
                    start = next;
                }
                pos += length;
                continue;
            }
        }
        if (kSeparators[byte]) {
            endWord(start, pos);
            start = pos + 1;
        }
        ++pos;
    }
    endWord(start, size);
}

QByteArrayList WordCounter::SplitWords(QByteArrayView text) const
{
    QByteArrayList words;
    forEachWord(text, [&](QByteArrayView word) {
        if (AcceptWord(word))
            words.append(word.toByteArray());
    });
    return words;
}

bool WordCounter::acceptLowerWord(QByteArrayView lowerWord) const
{
    if (lowerWord.size() < 2)
        return false;
    // A word without commas matches the list exactly when it is one of its entries.
    if (!lowerWord.contains(','))
        return !m_excluded.contains(rawKey(lowerWord));
    const QByteArray needle = ',' + lowerWord.toByteArray() + ',';
    const QByteArray list = ',' + m_settings.ExcludedSearchWords + ',';
    return !list.contains(needle);
}

bool WordCounter::AcceptWord(QByteArrayView word) const
{
    if (word.size() < 2)
        return false;
    return acceptLowerWord(m_codePage.toLower(word));
}

QByteArray WordCounter::PageNameWord(QByteArrayView url) const
{
    QByteArrayView name = url;
    for (const QByteArray &page : m_settings.DefaultWebpages) {
        if (!page.isEmpty() && name.endsWith(page)) {
            name.chop(page.size());
            break;
        }
    }
    if (name.isEmpty())
        return {};
    if (name.back() == '/' || name.back() == '\\')
        name.chop(1);
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    return name.sliced(cut + 1).toByteArray();
}

void WordCounter::countText(QByteArrayView lowerText, int weight)
{
    forEachWord(lowerText, [&](QByteArrayView word) {
        if (!acceptLowerWord(word))
            return;
        const auto found = m_counts.find(rawKey(word));
        if (found != m_counts.end())
            *found += weight;
        else
            m_counts.insert(word.toByteArray(), weight);
    });
}

void WordCounter::CountPageWords(CIndexedPageData &page)
{
    m_counts.clear();
    page.words.clear();
    // Lower-casing keeps every byte length and never makes or removes a
    // separator, so the whole text is lower-cased once instead of per word.
    countText(m_codePage.toLower(decodeReferences(page.text)), kBodyWordWeight);
    QByteArray titleText = PageNameWord(page.url) + "  " + page.title;
    if (m_settings.IndexStrategy != 2)
        titleText += "  " + page.keywords + "  " + page.description;
    countText(m_codePage.toLower(decodeReferences(titleText)), kTitleWordWeight);
    page.words = sortedCounts();
}

std::vector<IndexedWord> WordCounter::sortedCounts() const
{
    std::vector<IndexedWord> words;
    words.reserve(m_counts.size());
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        words.emplace_back(it.key(), it.value());
    // QByteArray compares its bytes as unsigned, a shorter prefix first.
    std::sort(words.begin(), words.end(),
        [](const IndexedWord &a, const IndexedWord &b) { return a.first < b.first; });
    return words;
}

std::vector<CIndexedKeywordsData> WordCounter::keywords() const
{
    std::vector<CIndexedKeywordsData> records;
    records.reserve(m_counts.size());
    for (const auto &[word, count] : sortedCounts())
        records.push_back({ word, { 0 }, { count } });
    return records;
}

} // namespace vexora
