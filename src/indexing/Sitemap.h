#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vexora {

// A site's own list of its pages (the sitemaps protocol): a urlset names
// pages, a sitemapindex names further sitemaps. Either may be gzip-compressed.
struct SitemapContent
{
    QByteArrayList pages;
    QByteArrayList sitemaps;
    bool valid = false; // a urlset or sitemapindex was read
};

// The limits a site's sitemaps are read within: what the protocol allows for
// one file and one address, and a bound on the files a site may send the
// crawl to.
inline constexpr qint64 kMaxSitemapBytes = 50 * 1024 * 1024; // uncompressed
inline constexpr int kMaxSitemapEntries = 50000; // addresses per file
inline constexpr int kMaxSitemapFiles = 100; // files per site, index files included
inline constexpr qsizetype kMaxSitemapAddressBytes = 2048; // longer ones are left out

// Inflates gzip data; nothing when it is not gzip, is damaged or inflates to
// more than limit bytes.
std::optional<QByteArray> Gunzip(const QByteArray &data, qint64 limit);

// Receives the <loc> addresses of a sitemap as they are read: those of a
// urlset (isSitemap false) or of a sitemapindex (true). False stops reading.
using SitemapSink = std::function<bool(const QByteArray &address, bool isSitemap)>;

// Reads a sitemap, plain or gzip, a piece at a time, so that what it holds at
// once is one piece and one address whatever the size of the file. Only the
// <loc> of the sitemap's own namespace counts, only http and https addresses
// of at most kMaxSitemapAddressBytes, at most kMaxSitemapEntries of them and
// kMaxSitemapBytes of uncompressed data.
class SitemapParser
{
public:
    explicit SitemapParser(SitemapSink sink);
    ~SitemapParser();
    SitemapParser(const SitemapParser &) = delete;
    SitemapParser &operator=(const SitemapParser &) = delete;

    // False once nothing more is read: the data is damaged or over the
    // limits, the sink said stop, or the document ended.
    bool feed(QByteArrayView piece);
    // A urlset or sitemapindex was found.
    bool valid() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One sitemap file in memory.
SitemapContent ParseSitemap(const QByteArray &data);

// One sitemap file on disk; false when it is no sitemap.
bool ReadSitemapFile(const QString &path, const SitemapSink &sink);

// Reads the sitemaps of a site, starting with the given addresses and going
// on to those that index files name, breadth first, each file once and at
// most kMaxSitemapFiles. guessed: the start addresses are where a sitemap
// usually is, not what the site named, so their failure is not one.
// download(url, path) stores a URL in a file and returns 0 on success;
// tempFolder holds the files while they are read. mayRead tells which
// addresses may be fetched as sitemaps (none: all); refused gets the others.
// Stops between files when stop turns true. failed gets each sitemap that
// could not be read. page receives each page address in the order the files
// list them; false stops the reading.
void ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed, const std::function<bool(const QByteArray &)> &mayRead,
    QByteArrayList *refused, const std::function<bool(const QByteArray &)> &page);

// The same, collecting the page addresses, each once.
QByteArrayList ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed);

} // namespace vexora
