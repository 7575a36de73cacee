#include "guide/GzipInflate.h"

#include "net/Failure.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

bool startsWithGzipMagic(const unsigned char *data, qint64 available)
{
    return available >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

[[noreturn]] void refuse()
{
    throw Failure(QStringLiteral("EPG indisponível."));
}

[[noreturn]] void damaged(const z_stream &stream, const char *fallback)
{
    throw Failure(QStringLiteral("gzip data could not be decompressed: ")
                  + QString::fromUtf8(stream.msg ? stream.msg : fallback));
}

class Inflater
{
public:
    Inflater()
    {
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK)
            throw Failure(QStringLiteral("gzip decompressor could not start"));
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream {};
};

// Inflates every member into `output`, or, without one, hands the inflated bytes to `piece` a
// buffer at a time (when given). Either way more than `limit` bytes are refused as soon as they
// appear.
qint64 inflateMembers(const unsigned char *input, qint64 inputSize, qint64 limit, QByteArray *output,
                      const InflatedPiece *piece = nullptr)
{
    QByteArray scratch;
    QByteArray &target = output ? *output : scratch;
    if (!output)
        target.resize(256 * 1024);
    if (target.isEmpty())
        target.resize(4096);

    Inflater inflater;
    z_stream &stream = inflater.stream();
    qint64 consumed = 0;
    qint64 produced = 0; // in total
    qint64 filled = 0;   // in `target`
    for (;;) {
        if (filled == target.size()) {
            if (output) {
                target.resize(qsizetype(std::min<qint64>(filled * 2, limit + 1)));
            } else {
                if (piece)
                    (*piece)(target.constData(), qsizetype(filled));
                filled = 0;
            }
        }
        stream.next_in = const_cast<unsigned char *>(input + consumed);
        stream.avail_in = uInt(std::min<qint64>(inputSize - consumed, UINT_MAX));
        stream.next_out = reinterpret_cast<unsigned char *>(target.data() + filled);
        stream.avail_out = uInt(std::min<qint64>(target.size() - filled, UINT_MAX));
        const uInt availableIn = stream.avail_in;
        const uInt availableOut = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        consumed += availableIn - stream.avail_in;
        filled += availableOut - stream.avail_out;
        produced += availableOut - stream.avail_out;
        if (produced > limit)
            refuse();

        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after the end is ignored.
            if (!startsWithGzipMagic(input + consumed, inputSize - consumed))
                break;
            if (inflateReset(&stream) != Z_OK)
                damaged(stream, "reset failed");
            continue;
        }
        if (status == Z_BUF_ERROR && stream.avail_out > 0) // no progress possible: the data ended early
            damaged(stream, "unexpected end of data");
        if (status != Z_OK && status != Z_BUF_ERROR)
            damaged(stream, "invalid data");
    }
    if (output)
        output->resize(qsizetype(produced));
    else if (piece && filled > 0)
        (*piece)(target.constData(), qsizetype(filled));
    return produced;
}

} // namespace

bool looksLikeGzip(const QByteArray &body)
{
    return body.size() > 2 && startsWithGzipMagic(reinterpret_cast<const unsigned char *>(body.constData()), 2);
}

QByteArray inflateGzip(const QByteArray &compressed, qint64 limit)
{
    const auto *input = reinterpret_cast<const unsigned char *>(compressed.constData());
    const qint64 inputSize = compressed.size();

    // The last four bytes give the inflated size of the last member (modulo 2^32). A plausible
    // size gets its buffer in one piece. A size beyond the bound is either true (a bomb) or the
    // data is damaged: the data is first inflated without keeping it, which refuses the bomb
    // without holding its output and reports the damage.
    qint64 expected = 0;
    if (inputSize >= 18) {
        const unsigned char *tail = input + inputSize - 4;
        expected = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    }
    if (expected > limit)
        expected = inflateMembers(input, inputSize, limit, nullptr);

    QByteArray output;
    output.resize(qsizetype(std::clamp<qint64>(expected > 0 ? expected : inputSize * 4, 1, limit + 1)));
    const qint64 produced = inflateMembers(input, inputSize, limit, &output);
    if (output.capacity() - produced > produced / 8 + 4096)
        output.squeeze();
    return output;
}

void inflateGzipPieces(const QByteArray &compressed, qint64 limit, const InflatedPiece &piece)
{
    inflateMembers(reinterpret_cast<const unsigned char *>(compressed.constData()), compressed.size(), limit,
                   nullptr, &piece);
}
