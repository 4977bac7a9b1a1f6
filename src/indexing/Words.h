#pragma once

#include "platform/CharsetTable.h"
#include "platform/CodePage.h"
#include "store/IndexedPageData.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QSet>

#include <vector>

namespace vexora {

// The project options that decide which words a page is found by.
struct WordSettings
{
    QByteArray ExcludedSearchWords; // comma-separated, taken literally
    int SelCodePage = kWesternCharsetRow;
    int IndexStrategy = 0; // 2: keywords and description give no words
    QByteArrayList DefaultWebpages;
};

namespace data {

// One word of a page with its weighted count; while a page is counted the
// single file id is 0, the page itself.
struct CIndexedKeywordsData
{
    QByteArray word;
    std::vector<qint32> fileIds;
    std::vector<qint32> counts;
};

} // namespace data

using data::CIndexedKeywordsData;

// Body words count 1, words of the page name, title, keywords and description 4.
inline constexpr int kBodyWordWeight = 1;
inline constexpr int kTitleWordWeight = 4;

// Splits page texts into words and counts them per page. One instance serves a
// whole indexing run; it is used by one thread at a time.
class WordCounter
{
public:
    explicit WordCounter(const WordSettings &settings);

    // The accepted words of a text in their own letter case, duplicates included.
    QByteArrayList SplitWords(QByteArrayView text) const;
    // Whether a word is long enough and not on the exclusion list.
    bool AcceptWord(QByteArrayView word) const;
    // The part of a page's address that is indexed with its title.
    QByteArray PageNameWord(QByteArrayView url) const;
    // Fills page.words from its address, title, keywords, description and body
    // text: each word once, in ascending byte order, with its weighted count.
    void CountPageWords(CIndexedPageData &page);

    // The words of the page counted last, as records.
    std::vector<CIndexedKeywordsData> keywords() const;
    const CodePage &codePage() const { return m_codePage; }

private:
    template <typename Each> void forEachWord(QByteArrayView text, Each &&each) const;
    QByteArrayView trimmed(QByteArrayView word) const;
    bool acceptLowerWord(QByteArrayView lowerWord) const;
    void countText(QByteArrayView text, int weight);

    WordSettings m_settings;
    CodePage m_codePage;
    bool m_pairs; // double-byte or CJK characters form pairs
    bool m_utf8;
    QSet<QByteArray> m_excluded;
    // The per-page counts; the words come out in ascending byte order.
    QHash<QByteArray, int> m_counts;
    std::vector<IndexedWord> sortedCounts() const;
};

} // namespace vexora
