/*
 * Compresses a byte array in a single deflate call into a buffer sized by deflateBound and returns
 * gzip-framed output, or an empty array when setup or compression fails.
 */
#include "support/Gzip.h"

#include <zlib.h>

namespace vexora::test {

QByteArray gzip(const QByteArray &data)
{
    z_stream stream {};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Only Z_STREAM_END shows that all input was consumed in this one pass; any other result
    // leaves an empty array.
    out.resize(done ? qsizetype(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

} // namespace vexora::test
