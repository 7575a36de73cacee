/*
 * Feeds buffers to the state loop in run and supplies what the states share: the document offset,
 * the stack of open names, output in UTF-8 and the decoding of references. Progress lives in
 * members, so a piece may break off anywhere. A reference goes into its sink byte by byte from
 * startEntity on, is checked by entityStep, and is either swapped for its character by
 * finishEntity or left as written. A failure records its text and offset and leaves a state that
 * reads nothing more.
 */
#include "guide/XmltvScanner.h"

namespace {

// Steps of a reference after "&".
enum : std::uint8_t {
    AfterAmpersand,
    AfterHash,
    HexFirst,
    HexDigits,
    DecimalDigits,
    A,
    Am,
    Amp,
    Ap,
    Apo,
    Apos,
    G,
    Gt,
    L,
    Lt,
    Q,
    Qu,
    Quo,
    Quot,
};

} // namespace

XmltvScanner::XmltvScanner(Handler &handler, bool latin1)
    : m_handler(handler)
    , m_latin1(latin1)
{ }

std::size_t XmltvScanner::scanPiece(const char *data, std::size_t size)
{
    return scan(data, size, false);
}

void XmltvScanner::scanFinal(const char *data, std::size_t size, char lastByte)
{
    // The states consult this byte when they meet the NUL standing in its place, so it must be set
    // before the scan.
    m_lastByte = lastByte;
    scan(data, size, true);
    if (m_state != State::Ended && m_state != State::Failed) // cannot happen: the NUL ends every state
        failAtOffset("Could not determine tag type", m_base);
}

std::size_t XmltvScanner::scan(const char *data, std::size_t size, bool final)
{
    m_data = data;
    const char *stop = run(data, data + size, final);
    const auto read = std::size_t(stop - data);
    // run computes offsets from the old m_base, so it moves only afterwards. The unread rest then
    // begins exactly at m_base when it is given again.
    m_base += std::int64_t(read);
    return read;
}

void XmltvScanner::append(QByteArray *sink, const char *from, const char *to)
{
    if (!sink || m_pieceCut || from == to)
        return;
    if (!m_latin1) {
        sink->append(from, qsizetype(to - from));
        return;
    }
    // A Latin-1 byte is its own code point, so bytes from 0x80 become two UTF-8 bytes: 0xE9 gives
    // 0xC3 0xA9.
    for (; from != to; ++from) {
        const auto byte = static_cast<unsigned char>(*from);
        if (byte < 0x80) {
            sink->push_back(*from);
        } else {
            sink->push_back(char(0xC0 | (byte >> 6)));
            sink->push_back(char(0x80 | (byte & 0x3F)));
        }
    }
}

void XmltvScanner::startEntity(QByteArray *sink)
{
    // The size before "&" is where finishEntity cuts back to. A cancelled reference needs no
    // undoing, since its bytes already stand in the sink.
    m_entity = Entity { AfterAmpersand, 0, sink ? std::size_t(sink->size()) : 0 };
    appendByte(sink, '&');
}

void XmltvScanner::appendByte(QByteArray *sink, char c)
{
    if (sink && !m_pieceCut)
        sink->push_back(c);
}

void XmltvScanner::fail(const char *text, const char *at)
{
    failAtOffset(text, offsetOf(at));
}

void XmltvScanner::failAtOffset(const char *text, std::int64_t offset)
{
    // Only the pointer is kept, so the text must outlive the scanner, as string literals do.
    // Setting it is also what makes failed() true.
    m_error = text;
    m_errorOffset = offset;
    m_state = State::Failed;
}

std::string_view XmltvScanner::openName() const
{
    // The innermost name runs to the end of m_names: with "tv" and "channel" open, m_names is
    // "tvchannel", the starts are 0 and 2, and this gives "channel". Some element must be open,
    // and the view holds only until m_names changes.
    const std::size_t start = m_nameStarts.back();
    return std::string_view(m_names).substr(start);
}

void XmltvScanner::openElement()
{
    // An empty stack means a top-level element, so this test has to come before the push.
    if (m_nameStarts.empty())
        m_sawElement = true;
    m_nameStarts.push_back(std::uint32_t(m_nameStart));
    m_wantAttributes = m_handler.elementStarted(openName());
}

void XmltvScanner::closeElement()
{
    m_handler.elementEnded();
    // Cuts the innermost name off, "tvchannel" to "tv", so that openName gives the parent again.
    m_names.resize(m_nameStarts.back());
    m_nameStarts.pop_back();
}

XmltvScanner::EntityResult XmltvScanner::entityStep(char c)
{
    // Unsigned, so a byte below '0' wraps to a huge value and "digit <= 9" checks both ends.
    // Setting the blank's bit folds upper case to lower: 'F' gives 5, hence 15 below.
    const auto digit = static_cast<unsigned>(c - '0');
    const auto hex = static_cast<unsigned>((c | ' ') - 'a');
    auto go = [this](std::uint8_t step) {
        m_entity.step = step;
        return EntityResult::More;
    };
    auto done = [this](std::uint32_t code) {
        m_entity.code = code;
        return EntityResult::Done;
    };
    switch (m_entity.step) {
    case AfterAmpersand:
        switch (c) {
        case '#':
            return go(AfterHash);
        case 'a':
            return go(A);
        case 'g':
            return go(G);
        case 'l':
            return go(L);
        case 'q':
            return go(Q);
        default:
            return EntityResult::Cancelled;
        }
    case AfterHash:
        if (c == 'x')
            return go(HexFirst);
        if (digit <= 9) {
            m_entity.code = digit;
            return go(DecimalDigits);
        }
        return EntityResult::Cancelled;
    // Separate from HexDigits only so that "&#x;" without a digit is cancelled. "&#x41;" goes 4,
    // then 16 * 4 + 1 = 65.
    case HexFirst:
    case HexDigits:
        if (digit <= 9)
            m_entity.code = 16 * m_entity.code + digit;
        else if (hex <= 5)
            m_entity.code = 16 * m_entity.code + hex + 10;
        else if (c == ';' && m_entity.step == HexDigits)
            return done(m_entity.code);
        else
            return EntityResult::Cancelled;
        return go(HexDigits);
    case DecimalDigits:
        if (digit <= 9) {
            m_entity.code = 10 * m_entity.code + digit;
            return EntityResult::More;
        }
        return c == ';' ? done(m_entity.code) : EntityResult::Cancelled;
    case A:
        return c == 'm' ? go(Am) : c == 'p' ? go(Ap) : EntityResult::Cancelled;
    case Am:
        return c == 'p' ? go(Amp) : EntityResult::Cancelled;
    case Amp:
        return c == ';' ? done('&') : EntityResult::Cancelled;
    case Ap:
        return c == 'o' ? go(Apo) : EntityResult::Cancelled;
    case Apo:
        return c == 's' ? go(Apos) : EntityResult::Cancelled;
    case Apos:
        return c == ';' ? done('\'') : EntityResult::Cancelled;
    case G:
        return c == 't' ? go(Gt) : EntityResult::Cancelled;
    case Gt:
        return c == ';' ? done('>') : EntityResult::Cancelled;
    case L:
        return c == 't' ? go(Lt) : EntityResult::Cancelled;
    case Lt:
        return c == ';' ? done('<') : EntityResult::Cancelled;
    case Q:
        return c == 'u' ? go(Qu) : EntityResult::Cancelled;
    case Qu:
        return c == 'o' ? go(Quo) : EntityResult::Cancelled;
    case Quo:
        return c == 't' ? go(Quot) : EntityResult::Cancelled;
    case Quot:
        return c == ';' ? done('"') : EntityResult::Cancelled;
    default:
        return EntityResult::Cancelled;
    }
}

// Replaces the reference as written by its character, in UTF-8 (code points beyond Unicode are
// written in the same four-byte pattern). U+0000 ends the piece there.
void XmltvScanner::finishEntity(QByteArray *sink)
{
    if (!sink || m_pieceCut)
        return;
    // Drops the reference written so far; its ";" was never written. "a&amp" with start 1 becomes
    // "a", then "a&".
    sink->resize(qsizetype(m_entity.start));
    const std::uint32_t code = m_entity.code;
    if (code == 0) {
        m_pieceCut = true;
    } else if (code < 0x80) {
        sink->push_back(char(code));
    } else if (code < 0x800) {
        sink->push_back(char(0xC0 | (code >> 6)));
        sink->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        sink->push_back(char(0xE0 | (code >> 12)));
        sink->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        sink->push_back(char(0x80 | (code & 0x3F)));
    } else {
        sink->push_back(char(0xF0 | (code >> 18)));
        sink->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        sink->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        sink->push_back(char(0x80 | (code & 0x3F)));
    }
}
