#include "indexing/Sitemap.h"

#include <QFile>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <zlib.h>

namespace vexora {

std::optional<QByteArray> Gunzip(const QByteArray &data, qint64 limit)
{
    if (data.size() < 18 || uchar(data[0]) != 0x1f || uchar(data[1]) != 0x8b)
        return std::nullopt;
    z_stream stream {};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (out.size() + produced > limit) {
            result = Z_MEM_ERROR;
            break;
        }
        out.append(buffer, produced);
        // No input left and no output made: the data ends before the stream does.
        if (result == Z_OK && stream.avail_in == 0 && produced == 0)
            result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

SitemapContent ParseSitemap(const QByteArray &data)
{
    SitemapContent content;
    QByteArray text;
    if (data.startsWith("\x1f\x8b")) {
        std::optional<QByteArray> inflated = Gunzip(data, kMaxSitemapBytes);
        if (!inflated)
            return content;
        text = std::move(*inflated);
    } else {
        text = data.first(std::min<qsizetype>(data.size(), kMaxSitemapBytes));
    }

    QXmlStreamReader xml(text);
    QByteArrayList *into = nullptr;
    // Only the <loc> of the sitemap's own namespace names a page; extensions
    // such as image:loc name other things.
    QString space;
    int entries = 0;
    while (!xml.atEnd() && entries < kMaxSitemapEntries) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (!into) {
            if (name == u"urlset")
                into = &content.pages;
            else if (name == u"sitemapindex")
                into = &content.sitemaps;
            else
                break;
            content.valid = true;
            space = xml.namespaceUri().toString();
        } else if (name == u"loc" && xml.namespaceUri() == space) {
            const QByteArray address
                = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toUtf8();
            const QByteArray scheme = address.first(std::min<qsizetype>(address.size(), 8)).toLower();
            if (scheme.startsWith("http://") || scheme.startsWith("https://")) {
                into->append(address);
                ++entries;
            }
        }
    }
    return content;
}

QByteArrayList ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed)
{
    QByteArrayList pages;
    QSet<QByteArray> seenPages;
    QByteArrayList queue = start;
    QSet<QByteArray> seenFiles;
    int files = 0;
    for (qsizetype i = 0; i < queue.size() && files < kMaxSitemapFiles; ++i) {
        if (stop && stop->load())
            break;
        const QByteArray url = queue[i];
        if (seenFiles.contains(url))
            continue;
        seenFiles.insert(url);
        ++files;

        // A name of its own, so that two crawls sharing the folder never read
        // each other's file.
        QTemporaryFile slot(tempFolder + QStringLiteral("sitemap-XXXXXX.xml"));
        if (!slot.open()) {
            if (failed)
                failed->append(url);
            break;
        }
        const QString path = slot.fileName();
        slot.close();
        QByteArray data;
        if (download(url, path) == 0) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                data = file.readAll();
        }
        QFile::remove(path);
        const SitemapContent content = ParseSitemap(data);
        if (!content.valid) {
            // The address the crawl guesses is often missing or a page of
            // its own; only a named sitemap that fails is worth a line.
            if (failed && !(guessed && i < start.size()))
                failed->append(url);
            continue;
        }
        for (const QByteArray &page : content.pages) {
            if (!seenPages.contains(page)) {
                seenPages.insert(page);
                pages.append(page);
            }
        }
        queue.append(content.sitemaps);
    }
    return pages;
}

} // namespace vexora
