#include "indexing/Words.h"

#include <algorithm>
#include <array>
#include <string_view>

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

} // namespace

WordCounter::WordCounter(const WordSettings &settings)
    : m_settings(settings)
    , m_codePage(settings.SelCodePage)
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
    countText(m_codePage.toLower(page.text), kBodyWordWeight);
    QByteArray titleText = PageNameWord(page.url) + "  " + page.title;
    if (m_settings.IndexStrategy != 2)
        titleText += "  " + page.keywords + "  " + page.description;
    countText(m_codePage.toLower(titleText), kTitleWordWeight);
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
