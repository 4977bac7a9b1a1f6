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

struct SitemapParser::State
{
    SitemapSink sink;
    QXmlStreamReader xml;
    bool started = false; // the first bytes told plain from gzip
    QByteArray head; // a first piece too short to tell
    bool gzip = false;
    z_stream stream {};
    bool inflating = false;
    qint64 inflated = 0;
    bool done = false;
    bool valid = false;
    bool isIndex = false;
    QString space; // the namespace of the root element
    bool inLoc = false;
    QString loc;
    bool locTooLong = false;
    int entries = 0;

    ~State()
    {
        if (inflating)
            inflateEnd(&stream);
    }

    // Feeds plain XML and reads every token it completes.
    void parse(QByteArrayView text)
    {
        xml.addData(text.toByteArray());
        while (!done) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.hasError()) {
                // More data may complete the token; any other error ends the file,
                // keeping what came before it.
                if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    done = true;
                return;
            }
            if (token == QXmlStreamReader::EndDocument) {
                done = true;
                return;
            }
            take(token);
        }
    }

    void take(QXmlStreamReader::TokenType token)
    {
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (!valid) {
                if (name == u"urlset" || name == u"sitemapindex") {
                    valid = true;
                    isIndex = name == u"sitemapindex";
                    space = xml.namespaceUri().toString();
                } else {
                    done = true;
                }
                return;
            }
            // Only the <loc> of the sitemap's own namespace names a page;
            // extensions such as image:loc name other things.
            if (name == u"loc" && xml.namespaceUri() == space) {
                inLoc = true;
                loc.clear();
                locTooLong = false;
            }
            return;
        }
        if (token == QXmlStreamReader::Characters && inLoc) {
            if (loc.size() + xml.text().size() > kMaxSitemapAddressBytes)
                locTooLong = true;
            else
                loc += xml.text();
            return;
        }
        if (token == QXmlStreamReader::EndElement && inLoc) {
            inLoc = false;
            if (locTooLong)
                return;
            const QByteArray address = loc.trimmed().toUtf8();
            const QByteArray scheme = address.first(std::min<qsizetype>(address.size(), 8)).toLower();
            if (!scheme.startsWith("http://") && !scheme.startsWith("https://"))
                return;
            if (!sink(address, isIndex) || ++entries >= kMaxSitemapEntries)
                done = true;
        }
    }

    // Inflates a piece of gzip data into the parser; false once nothing more
    // is to be read (the end of the stream, damage or the size limit).
    bool inflateSome(QByteArrayView piece)
    {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        stream.avail_in = uInt(piece.size());
        char buffer[64 * 1024];
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
            inflated += produced;
            if (inflated > kMaxSitemapBytes)
                return false;
            if (produced > 0)
                parse(QByteArrayView(buffer, produced));
            if (done || result == Z_STREAM_END)
                return false;
            // zlib needs more input than this piece held.
            if ((stream.avail_in == 0 && stream.avail_out != 0) || result == Z_BUF_ERROR)
                return true;
        }
    }
};

SitemapParser::SitemapParser(SitemapSink sink)
    : m_state(std::make_unique<State>())
{
    m_state->sink = std::move(sink);
}

SitemapParser::~SitemapParser() = default;

bool SitemapParser::feed(QByteArrayView piece)
{
    State &s = *m_state;
    if (s.done || piece.isEmpty())
        return !s.done;
    QByteArray joined;
    if (!s.started) {
        // Two bytes tell gzip from plain XML; a first piece of one byte waits.
        if (!s.head.isEmpty()) {
            joined = s.head + piece.toByteArray();
            s.head.clear();
            piece = joined;
        }
        if (piece.size() < 2) {
            s.head = piece.toByteArray();
            return true;
        }
        s.started = true;
        s.gzip = uchar(piece[0]) == 0x1f && uchar(piece[1]) == 0x8b;
        if (s.gzip) {
            // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
            if (inflateInit2(&s.stream, 16 + MAX_WBITS) != Z_OK) {
                s.done = true;
                return false;
            }
            s.inflating = true;
        }
    }
    if (s.gzip) {
        if (!s.inflateSome(piece))
            s.done = true;
    } else {
        const qint64 room = kMaxSitemapBytes - s.inflated;
        const QByteArrayView kept = piece.first(std::min<qint64>(piece.size(), room));
        s.inflated += kept.size();
        s.parse(kept);
        if (s.inflated >= kMaxSitemapBytes)
            s.done = true;
    }
    return !s.done;
}

bool SitemapParser::valid() const
{
    return m_state->valid;
}

SitemapContent ParseSitemap(const QByteArray &data)
{
    SitemapContent content;
    SitemapParser parser([&](const QByteArray &address, bool isSitemap) {
        (isSitemap ? content.sitemaps : content.pages).append(address);
        return true;
    });
    parser.feed(data);
    content.valid = parser.valid();
    return content;
}

bool ReadSitemapFile(const QString &path, const SitemapSink &sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SitemapParser parser(sink);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read <= 0 || !parser.feed(QByteArrayView(piece.constData(), read)))
            break;
    }
    return parser.valid();
}

void ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed, const std::function<bool(const QByteArray &)> &mayRead,
    QByteArrayList *refused, const std::function<bool(const QByteArray &)> &page)
{
    QByteArrayList queue = start;
    QSet<QByteArray> seenFiles;
    int files = 0;
    bool more = true;
    for (qsizetype i = 0; more && i < queue.size() && files < kMaxSitemapFiles; ++i) {
        if (stop && stop->load())
            break;
        const QByteArray url = queue[i];
        if (seenFiles.contains(url))
            continue;
        seenFiles.insert(url);
        if (mayRead && !mayRead(url)) {
            if (refused)
                refused->append(url);
            continue;
        }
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
        bool valid = false;
        if (download(url, path) == 0) {
            valid = ReadSitemapFile(path, [&](const QByteArray &address, bool isSitemap) {
                if (isSitemap) {
                    if (queue.size() < kMaxSitemapFiles * 2)
                        queue.append(address);
                    return true;
                }
                more = page(address) && !(stop && stop->load());
                return more;
            });
        }
        QFile::remove(path);
        // The address the crawl guesses is often missing or a page of its
        // own; only a named sitemap that fails is worth a line.
        if (!valid && failed && !(guessed && i < start.size()))
            failed->append(url);
    }
}

QByteArrayList ReadSitemaps(const QByteArrayList &start, bool guessed,
    const std::function<int(const QByteArray &, const QString &)> &download, const QString &tempFolder,
    const std::atomic<bool> *stop, QByteArrayList *failed)
{
    QByteArrayList pages;
    QSet<QByteArray> seen;
    ReadSitemaps(start, guessed, download, tempFolder, stop, failed, {}, nullptr, [&](const QByteArray &address) {
        if (!seen.contains(address)) {
            seen.insert(address);
            pages.append(address);
        }
        return true;
    });
    return pages;
}

} // namespace vexora
