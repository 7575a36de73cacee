/*
 * Compresses a whole byte array in memory into one gzip member; an empty result means zlib failed,
 * since even empty input yields a header and trailer.
 */
#include "Gzip.h"

#include <zlib.h>

namespace demo {

QByteArray gzipCompress(const QByteArray &data)
{
    z_stream stream {};
    // 15 window bits plus 16 asks zlib for the gzip wrapper instead of the zlib one.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Sized for the worst case, so a single deflate call can finish without growing the buffer.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    // Any other result means an incomplete stream, so the partial output is dropped.
    if (result != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

} // namespace demo
