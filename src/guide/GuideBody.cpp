#include "guide/GuideBody.h"

#include "guide/GzipInflate.h"
#include "guide/XmltvReader.h"

#include <algorithm>
#include <simdjson.h>

namespace {

// Strict UTF-8 (no surrogates, no overlong forms, nothing beyond U+10FFFF), as Qt checks it, at the
// speed of SIMD.
bool isUtf8(const char *data, qsizetype size)
{
    return simdjson::validate_utf8(data, size_t(size));
}

// Whether a text given in pieces is strict UTF-8 as a whole: a sequence cut between two pieces is
// checked once its end has come.
class Utf8Check
{
public:
    bool valid() const { return m_valid; }

    void feed(const char *data, qsizetype size)
    {
        if (!m_valid || size == 0)
            return;
        if (m_pendingSize > 0) {
            const qsizetype taken = std::min<qsizetype>(sequenceLength(m_pending[0]) - m_pendingSize, size);
            std::copy(data, data + taken, m_pending + m_pendingSize);
            m_pendingSize += taken;
            data += taken;
            size -= taken;
            if (m_pendingSize < sequenceLength(m_pending[0]))
                return;
            m_valid = isUtf8(m_pending, m_pendingSize);
            m_pendingSize = 0;
            if (!m_valid)
                return;
        }
        // A lead byte near the end whose sequence goes on in the next piece waits for it.
        qsizetype whole = size;
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
            const auto byte = static_cast<unsigned char>(data[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            if (sequenceLength(char(byte)) > back)
                whole = size - back;
            break;
        }
        m_valid = isUtf8(data, whole);
        std::copy(data + whole, data + size, m_pending);
        m_pendingSize = size - whole;
    }

    // At the end of the text: a sequence still open is not UTF-8.
    bool finish()
    {
        if (m_pendingSize > 0)
            m_valid = false;
        return m_valid;
    }

private:
    static qsizetype sequenceLength(char lead)
    {
        const auto byte = static_cast<unsigned char>(lead);
        return byte >= 0xC2 && byte <= 0xDF ? 2
            : byte >= 0xE0 && byte <= 0xEF  ? 3
            : byte >= 0xF0 && byte <= 0xF4  ? 4
                                            : 1;
    }

    bool m_valid = true;
    char m_pending[4] {};
    qsizetype m_pendingSize = 0;
};

struct NotUtf8
{
};

// Inflates and reads the guide a buffer at a time. Read as UTF-8, it throws NotUtf8 as soon as a
// byte shows that the document is not, so that it can be read again as Latin-1. A malformed
// document is inflated to its end all the same: damaged gzip data and the size bound come first.
GuideProgrammeList readGzipGuide(
    const QByteArray &compressed, const QDateTime &now, qint64 maxInflated, TextEncoding encoding, qint64 pastSeconds)
{
    XmltvStreamReader reader(now, encoding, pastSeconds);
    Utf8Check utf8;
    inflateGzipPieces(compressed, maxInflated, [&](const char *data, qsizetype size) {
        if (reader.failed())
            return reader.feed(data, size); // counts what follows
        if (encoding == TextEncoding::Utf8) {
            utf8.feed(data, size);
            if (!utf8.valid())
                throw NotUtf8();
        }
        reader.feed(data, size);
    });
    if (encoding == TextEncoding::Utf8 && !reader.failed() && !utf8.finish())
        throw NotUtf8();
    return reader.finish();
}

} // namespace

GuideProgrammeList readGuideBody(QByteArray body, const QDateTime &now, qint64 maxInflated, qint64 pastSeconds)
{
    if (looksLikeGzip(body)) {
        try {
            return readGzipGuide(body, now, maxInflated, TextEncoding::Utf8, pastSeconds);
        } catch (const NotUtf8 &) {
            return readGzipGuide(body, now, maxInflated, TextEncoding::Latin1, pastSeconds);
        }
    }
    const TextEncoding encoding
        = isUtf8(body.constData(), body.size()) ? TextEncoding::Utf8 : TextEncoding::Latin1;
    return parseXmltv(body, encoding, now, pastSeconds);
}
