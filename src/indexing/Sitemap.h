#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <atomic>
#include <functional>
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
// one file, and a bound on the files a site may send the crawl to.
inline constexpr qint64 kMaxSitemapBytes = 50 * 1024 * 1024; // uncompressed
inline constexpr int kMaxSitemapEntries = 50000; // addresses per file
inline constexpr int kMaxSitemapFiles = 100; // files per site, index files included

// Inflates gzip data; nothing when it is not gzip, is damaged or inflates to
// more than limit bytes.
std::optional<QByteArray> Gunzip(const QByteArray &data, qint64 limit);

// Reads one sitemap file, plain or gzip. The <loc> addresses of a urlset go
// to pages and those of a sitemapindex to sitemaps, in file order, at most
// kMaxSitemapEntries; only http and https addresses are kept.
SitemapContent ParseSitemap(const QByteArray &data);

// Reads the sitemaps of a site, starting with the given addresses and going
// on to those that index files name, breadth first, each file once and at
// most kMaxSitemapFiles. guessed: the start addresses are where a sitemap
// usually is, not what the site named, so their failure is not one.
// download(url, path) stores a URL in a file and returns 0 on success;
// tempFolder holds the files while they are read. Stops between files when
// stop turns true. failed gets each sitemap that could not be read. Returns
// the page addresses, each once, in the order the files list them.
QByteArrayList ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed);

} // namespace vexora
