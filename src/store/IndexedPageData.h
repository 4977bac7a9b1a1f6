#pragma once

#include <QByteArray>
#include <QList>

#include <utility>
#include <vector>

namespace vexora {

// One word of a page and its weighted count, as the word counting hands it on.
using IndexedWord = std::pair<QByteArray, int>;

namespace data {

// A page on its way from an indexer to the index database.
struct CIndexedPageData
{
    QByteArray url;
    qint64 lastModified = 0; // seconds since the epoch
    QByteArray title;
    QByteArray keywords;
    QByteArray description;
    QByteArray text;
    int size = 0; // kilobytes
    QList<QByteArray> links;
    std::vector<IndexedWord> words; // in the order they are stored
    int visited = 1;
    // A crawled page's validators as the server sent them, and the links
    // written in it (packed by the crawl); empty for other pages.
    QByteArray etag;
    QByteArray lastModifiedHeader;
    QByteArray foundLinks;
};

} // namespace data

using data::CIndexedPageData;

} // namespace vexora
