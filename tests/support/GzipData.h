/*
 * Compresses a byte array held in memory into gzip form with one zlib call.
 */
#pragma once

#include <QByteArray>
#include <zlib.h>

// `plain` as one gzip member, compressed at the best ratio.
inline QByteArray gzipOf(const QByteArray &plain)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound covers the worst case, so one Z_FINISH call suffices.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return out;
}
