/*
 * Builds compact JSON text in a byte buffer and passes it to a C stream in large blocks. The
 * writing methods append to the buffer and never touch the stream, so a caller with a long list
 * has to call flush() between items to keep memory bounded. Punctuation between separately written
 * pieces is the caller's task; value() adds it for whole arrays and objects by calling itself for
 * each element.
 */
#include "JsonStream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A threshold of 1 MiB, not a limit: the buffer grows past it until the next flush().
constexpr qsizetype flushBytes = 1 << 20;

// Masks to the low four bits, so callers can pass a shifted unit as it is: 0x1f gives '1' from
// 0x1f >> 4 and 'f' from 0x1f.
char hexDigit(uint value)
{
    return "0123456789abcdef"[value & 0xf];
}

// Writes the escaped text at `cursor`, which has room for six bytes per UTF-16 unit (the longest
// form of one unit); answers the end of what was written.
char *escape(char *cursor, QStringView text)
{
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t unit = *at++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                *cursor++ = char(unit);
                continue;
            }
            *cursor++ = '\\';
            switch (unit) {
            case u'"': *cursor++ = '"'; break;
            case u'\\': *cursor++ = '\\'; break;
            case u'\b': *cursor++ = 'b'; break;
            case u'\f': *cursor++ = 'f'; break;
            case u'\n': *cursor++ = 'n'; break;
            case u'\r': *cursor++ = 'r'; break;
            case u'\t': *cursor++ = 't'; break;
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(unit >> 4);
                *cursor++ = hexDigit(unit);
            }
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            // Takes the second unit too, so it is not seen again as a lone half. The pair d83d
            // de00 gives U+1F600 and the bytes f0 9f 98 80.
            const char32_t code = QChar::surrogateToUcs4(unit, *at++);
            *cursor++ = char(0xf0 | (code >> 18));
            *cursor++ = char(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            // A lone half of a pair has no UTF-8 form: written as an escape.
            *cursor++ = '\\';
            *cursor++ = 'u';
            *cursor++ = hexDigit(unit >> 12);
            *cursor++ = hexDigit(unit >> 8);
            *cursor++ = hexDigit(unit >> 4);
            *cursor++ = hexDigit(unit);
        } else {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        }
    }
    return cursor;
}

} // namespace

// The stream stays the caller's: it is never closed here and must still be open when this object
// is destroyed. The extra 64 KiB lets a piece run past the threshold without moving the buffer.
JsonStream::JsonStream(std::FILE *out)
    : m_out(out)
{
    if (m_out)
        m_buffer.reserve(flushBytes + 64 * 1024);
}

JsonStream::~JsonStream()
{
    flush(true);
}

// The key goes out without escaping, so it must hold no quotes, backslashes or control characters.
// Member names of unknown content go through string(), as in value().
void JsonStream::key(const char *key)
{
    m_buffer.append('"');
    m_buffer.append(key);
    m_buffer.append("\":");
}

void JsonStream::string(QStringView text)
{
    const qsizetype start = m_buffer.size();
    // Makes room for the worst case, since escape() does not check bounds, and trims afterwards. A
    // letter and a newline reserve 2 + 6 * 2 = 14 bytes and use 5.
    m_buffer.resize(start + 2 + 6 * text.size());
    // Taken after the resize, which may move the buffer.
    char *cursor = m_buffer.data() + start;
    *cursor++ = '"';
    cursor = escape(cursor, text);
    *cursor++ = '"';
    m_buffer.resize(cursor - m_buffer.constData());
}

void JsonStream::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        m_buffer.append("null");
        return;
    case QJsonValue::Bool:
        boolean(value.toBool());
        return;
    case QJsonValue::String:
        string(value.toString());
        return;
    case QJsonValue::Double: {
        // Numbers in Qt's own form (integers, shortest doubles, no infinities).
        const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        // Leaves out the brackets of the one-element array: [1.5] has 5 bytes, of which 3 are
        // copied from position 1.
        m_buffer.append(text.constData() + 1, text.size() - 2);
        return;
    }
    case QJsonValue::Array: {
        m_buffer.append('[');
        bool first = true;
        for (const QJsonValue &element : value.toArray()) {
            if (!first)
                m_buffer.append(',');
            first = false;
            this->value(element);
        }
        m_buffer.append(']');
        return;
    }
    case QJsonValue::Object: {
        m_buffer.append('{');
        // A named copy keeps the object alive for the loop and makes begin() and end() belong to
        // the same object.
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member != object.begin())
                m_buffer.append(',');
            string(member.key());
            m_buffer.append(':');
            this->value(member.value());
        }
        m_buffer.append('}');
        return;
    }
    }
}

// Without a file the text stays in the buffer for take(). An unforced call below the threshold
// does nothing, so it is cheap to make after every item.
void JsonStream::flush(bool force)
{
    if (!m_out || m_buffer.isEmpty() || (!force && m_buffer.size() < flushBytes))
        return;
    std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_out);
    m_buffer.resize(0); // keeps its room
    if (force)
        std::fflush(m_out);
}
