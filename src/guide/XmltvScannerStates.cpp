// The scanner's states: how each byte moves the reading on, as the in-place parser reads it.
#include "guide/XmltvScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Bit flags, so one byte can be in several classes: "&" ends both text and value runs. NUL is in
// all three stop classes and in none of the others, so neither skip nor until can run past it.
enum : std::uint8_t {
    Space = 1, // \r \n \t and blank
    Symbol = 2, // name characters: letters, digits, _ : - . and every byte from 0x80
    StartSymbol = 4, // first character of a name: letters, _ : and every byte from 0x80
    TextStop = 8, // ends a run of character data: NUL & \r <
    // Both quotes stop a run because one table serves values in either kind; AttributeValue then
    // sorts out which one closes. "<" is not a stop, so it is accepted inside a value.
    ValueStop = 16, // ends a run of an attribute value: NUL & \r \n \t ' "
    CdataStop = 32, // ends a run of CDATA: NUL ] \r
};

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> classes {};
    // An int counter, since an eight-bit one could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        std::uint8_t bits = 0;
        // Every byte from 0x80 counts as a letter, so names beyond ASCII pass in both encodings
        // without being decoded or checked.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
        if (c == '\r' || c == '\n' || c == '\t' || c == ' ')
            bits |= Space;
        if (letter || c == '_' || c == ':')
            bits |= Symbol | StartSymbol;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            bits |= Symbol;
        if (c == 0 || c == '&' || c == '\r' || c == '<')
            bits |= TextStop;
        if (c == 0 || c == '&' || c == '\r' || c == '\n' || c == '\t' || c == '\'' || c == '"')
            bits |= ValueStop;
        if (c == 0 || c == ']' || c == '\r')
            bits |= CdataStop;
        classes[std::size_t(c)] = bits;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> classes = makeClasses();

inline bool is(char c, std::uint8_t kind)
{
    // Plain char may be signed; without the cast a byte from 0x80 could index before the table.
    return classes[static_cast<unsigned char>(c)] & kind;
}

inline const char *skip(const char *p, const char *end, std::uint8_t kind)
{
    while (p != end && is(*p, kind))
        ++p;
    return p;
}

inline const char *until(const char *p, const char *end, std::uint8_t kind)
{
    while (p != end && !is(*p, kind))
        ++p;
    return p;
}

// The first `wanted` byte or NUL in [p, end), or end.
inline const char *findOrNul(const char *p, const char *end, char wanted)
{
    const auto *found = static_cast<const char *>(std::memchr(p, wanted, std::size_t(end - p)));
    const char *limit = found ? found : end;
    // The second search covers only what lies before the first hit, so whichever byte comes first
    // wins and the text beyond the hit is not searched for NUL.
    const auto *nul = static_cast<const char *>(std::memchr(p, 0, std::size_t(limit - p)));
    return nul ? nul : limit;
}

// The parser's error texts.
const char *const unrecognisedTag = "Could not determine tag type";
const char *const badPi = "Error parsing document declaration/processing instruction";
const char *const badComment = "Error parsing comment";
const char *const badCdata = "Error parsing CDATA section";
const char *const badDoctype = "Error parsing document type declaration";
const char *const badStartElement = "Error parsing start element tag";
const char *const badAttribute = "Error parsing element attribute";
const char *const badEndElement = "Error parsing end element tag";
const char *const endElementMismatch = "Start-end tags mismatch";

} // namespace

// Reads from `p` for as long as it can; returns where it stopped. Before the final buffer it stops
// where it would need bytes beyond `end`, and at a NUL byte, whose meaning depends on the last byte
// of the document. The final buffer ends in NUL bytes, so look-ahead stays inside it.
const char *XmltvScanner::run(const char *p, const char *end, bool final)
{
// Look-ahead of `count` bytes from p.
#define ORVO_NEED(count)                                                                                     \
    if (!final) {                                                                                            \
        if (std::size_t(end - p) < std::size_t(count))                                                       \
            return p;                                                                                        \
        if (std::memchr(p, 0, std::size_t(count))) {                                                         \
            m_stopped = true;                                                                                \
            return p;                                                                                        \
        }                                                                                                    \
    }
// A NUL byte at p: decided by the final call.
#define ORVO_STOP_AT_NUL()                                                                                   \
    if (!final) {                                                                                            \
        m_stopped = true;                                                                                    \
        return p;                                                                                            \
    }

    // The document ends at the NUL at p: everything opened must have been closed.
    auto endAt = [this](const char *at) {
        // A document that breaks off inside an element therefore fails with a tag mismatch instead
        // of ending.
        if (!m_nameStarts.empty())
            fail(endElementMismatch, at);
        else
            m_state = State::Ended;
        return at;
    };
    // Hands the position back so that a state can fail and return in one statement. Several states
    // step over the offending byte first, so the reported offset is then one past it.
    auto failAt = [this](const char *text, const char *at) {
        fail(text, at);
        return at;
    };

    // A break out of the switch goes on with the state just set. A return leaves m_state as it is,
    // so the next buffer, which starts with the unread bytes, enters the same case again. Whatever
    // a state must remember between pieces therefore has to be a member, not a local.
    for (;;) {
        switch (m_state) {
        case State::Start:
            // A byte order mark may be split between pieces, so nothing is decided on fewer than
            // three bytes; a shorter document waits for the final call, where the NUL padding
            // fills the look-ahead.
            ORVO_NEED(3);
            if (p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF')
                p += 3;
            m_state = State::Content;
            break;

        case State::Content:
            if (p == end)
                return p;
            if (*p == '<') {
                ++p;
                // Remembered for TagOpen, where a document that breaks off right after "<" gets a
                // different error depending on whether text came before.
                m_afterText = false;
                m_state = State::TagOpen;
            } else if (*p == 0) {
                ORVO_STOP_AT_NUL();
                return endAt(p);
            } else if (m_nameStarts.empty()) {
                // Outside the elements text is only skipped, and it never reaches the sink.
                m_state = State::DocumentText;
            } else {
                // A new piece of character data starts uncut. References return straight to Text
                // and not through here, so after "a&#0;" the rest is dropped until the next
                // markup.
                m_pieceCut = false;
                m_state = State::Text;
            }
            break;

        case State::DocumentText:
        case State::Text:
            // Without a sink nothing has to be decoded, so the branch below searches straight for
            // the next "<".
            if (m_state == State::Text && m_sink) {
                for (;;) {
                    const char *run = until(p, end, TextStop);
                    append(m_sink, p, run);
                    p = run;
                    if (p == end)
                        return p;
                    if (*p == '<' || *p == 0)
                        break;
                    if (*p == '&') {
                        startEntity(m_sink);
                        ++p;
                        m_state = State::TextEntity;
                        break;
                    }
                    // A "\r" at the end of a piece stays unread until its follower is known. Given
                    // "a\r" and then "\nb", the second call begins with "\r\nb" and one line end
                    // is written, not two.
                    ORVO_NEED(2); // \r, and \r\n, read as \n
                    appendByte(m_sink, '\n');
                    p += p[1] == '\n' ? 2 : 1;
                }
                // The break above left only the inner loop; this one leaves the case so that the
                // reference is read next.
                if (m_state == State::TextEntity)
                    break;
            } else {
                p = findOrNul(p, end, '<');
                if (p == end)
                    return p;
            }
            if (*p == 0) {
                ORVO_STOP_AT_NUL();
                return endAt(p);
            }
            ++p;
            // True only for text inside an element; text at the top level does not count.
            m_afterText = m_state == State::Text;
            m_state = State::TagOpen;
            break;

        case State::TextEntity:
        case State::AttributeEntity: {
            if (p == end)
                return p;
            // Both kinds of reference share the steps in m_entity and differ only in the sink and
            // in the state they return to.
            const bool text = m_state == State::TextEntity;
            QByteArray *sink = text ? m_sink : m_valueSink;
            switch (entityStep(*p)) {
            // Written provisionally, so that "&am" followed by something else already stands in
            // the sink as it should.
            case EntityResult::More:
                appendByte(sink, *p);
                ++p;
                break;
            case EntityResult::Done:
                ++p;
                finishEntity(sink);
                m_state = text ? State::Text : State::AttributeValue;
                break;
            // A NUL, "<" or closing quote cancels the reference too, and is then handled by the
            // state returned to.
            case EntityResult::Cancelled: // the byte is read again as it stands
                m_state = text ? State::Text : State::AttributeValue;
                break;
            }
            break;
        }

        case State::TagOpen:
            if (p == end)
                return p;
            if (is(*p, StartSymbol)) {
                // The name is appended to m_names from here on, but it counts as open only once
                // openElement pushes this start.
                m_nameStart = m_names.size();
                m_state = State::ElementName;
            } else if (*p == '/') {
                ++p;
                if (m_nameStarts.empty())
                    return failAt(endElementMismatch, p);
                // A mismatch is reported at the start of the end tag's name, even if the differing
                // byte comes in a later piece.
                m_mark = offsetOf(p);
                m_endTagMatched = 0;
                m_state = State::EndTagName;
            } else if (*p == '?') {
                ++p;
                m_state = State::PiStart;
            } else if (*p == '!') {
                ++p;
                m_state = State::Bang;
            } else if (*p == 0) {
                ORVO_STOP_AT_NUL();
                // Text is read only inside an open element, so endAt reports a tag mismatch here,
                // while a "<" directly after other markup gets one of the errors below.
                if (m_afterText) // character data ended with "<" and the document with it
                    return endAt(p);
                return failAt(m_lastByte == '?' ? badPi : unrecognisedTag, p);
            } else {
                return failAt(unrecognisedTag, p);
            }
            break;

        case State::ElementName: {
            const char *nameEnd = skip(p, end, Symbol);
            // A name split between pieces, such as "pro" and "gramme", grows in m_names until a
            // byte that is no name character ends it.
            m_names.append(p, nameEnd);
            p = nameEnd;
            if (p == end)
                return p;
            const char c = *p;
            if (c == 0) {
                ORVO_STOP_AT_NUL();
                // With ">" as the last byte the tag itself would be complete and only its end tag
                // absent, hence the mismatch.
                return failAt(m_lastByte == '>' ? endElementMismatch : badStartElement, p);
            }
            // Opened before the delimiter is checked, so the handler hears of the element even
            // when the next byte makes the tag fail.
            openElement();
            ++p;
            if (c == '>') {
                m_handler.startTagEnded();
                m_state = State::Content;
            } else if (is(c, Space)) {
                m_state = State::Attributes;
            } else if (c == '/') {
                m_state = State::StartTagSlash;
            } else {
                return failAt(badStartElement, p);
            }
            break;
        }

        case State::StartTagSlash:
            if (p == end)
                return p;
            // The last byte of the document reaches the states as NUL. This test comes before the
            // stop at NUL, so it must ask for the final call itself.
            if (*p == '>' || (*p == 0 && final && m_lastByte == '>')) {
                // An empty element gives the handler the same sequence as a full one: started,
                // start tag ended, ended.
                m_handler.startTagEnded();
                closeElement();
                if (*p == 0)
                    return endAt(p);
                ++p;
                m_state = State::Content;
                break;
            }
            if (*p == 0)
                ORVO_STOP_AT_NUL();
            return failAt(badStartElement, p);

        case State::Attributes:
            p = skip(p, end, Space);
            if (p == end)
                return p;
            // The byte is not consumed, so AttributeName reads the name from its first character.
            if (is(*p, StartSymbol)) {
                m_attributeName.clear();
                m_attributeNameLong = false;
                m_state = State::AttributeName;
            } else if (*p == '/') {
                ++p;
                m_state = State::StartTagSlash;
            } else if (*p == '>') {
                ++p;
                m_handler.startTagEnded();
                m_state = State::Content;
            } else {
                if (*p == 0) {
                    ORVO_STOP_AT_NUL();
                    // The tag would be complete, but nothing can follow to close its element.
                    if (m_lastByte == '>') // the tag ends, its element stays open
                        return failAt(endElementMismatch, p);
                }
                return failAt(badStartElement, p);
            }
            break;

        case State::AttributeName: {
            const char *nameEnd = skip(p, end, Symbol);
            if (m_wantAttributes && !m_attributeNameLong) {
                // At most 16 bytes of a name are kept, and only a part that fits is appended, so
                // the subtraction cannot go below zero. A longer name is marked instead; the
                // handler is then not asked about it and its value is skipped.
                const std::size_t room = 16 - m_attributeName.size();
                if (std::size_t(nameEnd - p) > room)
                    m_attributeNameLong = true;
                else
                    m_attributeName.append(p, nameEnd);
            }
            p = nameEnd;
            if (p == end)
                return p;
            // In the final call a NUL goes on to the tests below, is neither white space nor "=",
            // and so fails as a bad attribute.
            if (*p == 0)
                ORVO_STOP_AT_NUL();
            const char c = *p++;
            if (is(c, Space))
                m_state = State::AttributeAfterName;
            else if (c == '=')
                m_state = State::AttributeBeforeValue;
            else
                return failAt(badAttribute, p);
            break;
        }

        case State::AttributeAfterName: {
            p = skip(p, end, Space);
            if (p == end)
                return p;
            if (*p == 0)
                ORVO_STOP_AT_NUL();
            if (*p++ != '=')
                return failAt(badAttribute, p);
            m_state = State::AttributeBeforeValue;
            break;
        }

        case State::AttributeBeforeValue:
            p = skip(p, end, Space);
            if (p == end)
                return p;
            if (*p == '"' || *p == '\'') {
                m_quote = *p++;
                // An unterminated value is reported where it began, however many pieces later its
                // end is found missing.
                m_valueOffset = offsetOf(p);
                // Asked once for each value, at its opening quote. The pointer is kept across
                // pieces, so the handler's target must stay valid until the closing quote.
                m_valueSink = m_wantAttributes && !m_attributeNameLong
                    ? m_handler.attributeTarget(m_attributeName)
                    : nullptr;
                // The value replaces what the target held, so if an attribute is repeated with the
                // same target, the last value stays.
                if (m_valueSink)
                    m_valueSink->clear();
                m_pieceCut = false;
                m_state = State::AttributeValue;
                break;
            }
            if (*p == 0)
                ORVO_STOP_AT_NUL();
            return failAt(badAttribute, p);

        case State::AttributeValue:
            if (!m_valueSink) {
                // References need no look here: a quote written as "&quot;" holds no quote byte
                // that could end the value early.
                p = findOrNul(p, end, m_quote);
                if (p == end)
                    return p;
            } else {
                for (;;) {
                    const char *run = until(p, end, ValueStop);
                    append(m_valueSink, p, run);
                    p = run;
                    if (p == end)
                        return p;
                    const char c = *p;
                    if (c == m_quote || c == 0)
                        break;
                    if (c == '&') {
                        startEntity(m_valueSink);
                        ++p;
                        m_state = State::AttributeEntity;
                        break;
                    }
                    if (c == '"' || c == '\'') { // the other quote
                        appendByte(m_valueSink, c);
                        ++p;
                        continue;
                    }
                    // "\r\n" becomes one blank, while "\n\n" becomes two. Only white space written
                    // directly is changed: "&#10;" goes through finishEntity and stays a line
                    // feed.
                    if (c == '\r') {
                        ORVO_NEED(2);
                        p += p[1] == '\n' ? 2 : 1;
                    } else {
                        ++p;
                    }
                    appendByte(m_valueSink, ' '); // white space reads as a blank
                }
                if (m_state == State::AttributeEntity)
                    break;
            }
            if (*p == 0) {
                ORVO_STOP_AT_NUL();
                failAtOffset(badAttribute, m_valueOffset);
                return p;
            }
            ++p;
            m_valueSink = nullptr;
            m_state = State::AttributeAfterValue;
            break;

        case State::AttributeAfterValue:
            if (p == end)
                return p;
            // Attributes need white space between them, so a="1"b="2" fails at the b. Any other
            // byte is left for Attributes to judge.
            if (is(*p, StartSymbol))
                return failAt(badAttribute, p);
            m_state = State::Attributes;
            break;

        case State::EndTagName: {
            // The end tag is compared with the open name byte by byte and never stored.
            // m_endTagMatched carries the progress over from one piece to the next.
            const std::string_view name = openName();
            while (p != end && is(*p, Symbol)) {
                // With "tv" open, "</tvx>" fails at the x because both bytes are already matched.
                // "</t>" passes this loop and fails below with one byte of two matched.
                if (m_endTagMatched >= name.size() || *p != name[m_endTagMatched]) {
                    failAtOffset(endElementMismatch, m_mark);
                    return p;
                }
                ++m_endTagMatched;
                ++p;
            }
            if (p == end)
                return p;
            if (m_endTagMatched < name.size()) {
                if (*p == 0) {
                    ORVO_STOP_AT_NUL();
                    // The name's last letter may be the document's last byte, which reads as NUL
                    // here. For "tv" and a document ending in "</tv", one byte is matched and the
                    // last byte is 'v', so the end tag is unfinished rather than mismatched.
                    if (m_endTagMatched + 1 == name.size() && name.back() == m_lastByte)
                        return failAt(badEndElement, p);
                }
                failAtOffset(endElementMismatch, m_mark);
                return p;
            }
            // The element closes once its name matches, before ">" is seen. EndTagAfterName relies
            // on this: when the final ">" closes the root, the stack is already empty and endAt
            // can end the document.
            closeElement();
            m_state = State::EndTagAfterName;
            break;
        }

        case State::EndTagAfterName:
            p = skip(p, end, Space);
            if (p == end)
                return p;
            if (*p == '>') {
                ++p;
                m_state = State::Content;
                break;
            }
            if (*p == 0) {
                ORVO_STOP_AT_NUL();
                if (m_lastByte == '>')
                    return endAt(p);
            }
            return failAt(badEndElement, p);

        // The XML declaration is read this way too. Its content is skipped, so an encoding named
        // there has no effect; the constructor's flag decides.
        case State::PiStart:
            if (p == end)
                return p;
            if (*p == 0)
                ORVO_STOP_AT_NUL();
            if (!is(*p, StartSymbol))
                return failAt(badPi, p);
            m_state = State::PiTarget;
            break;

        case State::PiTarget:
            p = skip(p, end, Symbol);
            if (p == end)
                return p;
            if (*p == 0) {
                ORVO_STOP_AT_NUL();
                return failAt(badPi, p);
            }
            m_state = State::PiBody; // the byte after the target may begin "?>"
            break;

        case State::PiBody:
            for (;;) {
                p = findOrNul(p, end, '?');
                if (p == end)
                    return p;
                if (*p == 0) {
                    ORVO_STOP_AT_NUL();
                    return failAt(badPi, p);
                }
                // A "?" at the end of a piece stays unread, since only the next byte tells whether
                // it closes the instruction.
                ORVO_NEED(2);
                if (p[1] == '>' || (p[1] == 0 && m_lastByte == '>')) {
                    // When ">" is the document's last byte, only "?" is stepped over, and Content
                    // then meets the NUL and ends the document.
                    p += p[1] == '>' ? 2 : 1;
                    m_state = State::Content;
                    break;
                }
                ++p;
            }
            break;

        case State::Bang:
            if (p == end)
                return p;
            if (*p == '-') {
                ORVO_NEED(2);
                if (p[1] != '-')
                    return failAt(badComment, p + 1);
                p += 2;
                m_run = 0;
                m_state = State::Comment;
            } else if (*p == '[') {
                // "[CDATA[" is seven bytes long. Being within maxLookahead matters, because
                // callers rely on no more than that being left unread.
                ORVO_NEED(7);
                for (int i = 0; i < 6; ++i)
                    if (p[1 + i] != "CDATA["[i])
                        return failAt(badCdata, p + 1 + i);
                p += 7;
                m_run = 0;
                // The section is a piece of its own, so a cut in the text before it does not carry
                // over.
                m_pieceCut = false;
                m_valueOffset = offsetOf(p);
                m_state = State::Cdata;
            } else if (*p == 'D') {
                ORVO_NEED(7);
                // p stays on the keyword; Doctype passes over its letters like other bytes without
                // meaning. If the final "E" is the document's last byte, Doctype meets the NUL and
                // fails.
                if (std::memcmp(p, "DOCTYP", 6) != 0 || !(p[6] == 'E' || (p[6] == 0 && m_lastByte == 'E')))
                    return failAt(unrecognisedTag, p);
                // A document type is accepted only while no element is open.
                if (!m_nameStarts.empty()) {
                    failAtOffset(badDoctype, offsetOf(p) - 2); // at its "<"
                    return p;
                }
                m_doctypeDepth = 0;
                m_state = State::Doctype;
            } else if (*p == 0) {
                ORVO_STOP_AT_NUL();
                return failAt(m_lastByte == '-' ? badComment
                        : m_lastByte == '['     ? badCdata
                                                : unrecognisedTag,
                    p);
            } else {
                return failAt(unrecognisedTag, p);
            }
            break;

        case State::Comment:
            for (;;) {
                // The quick search is used only with no dash pending; otherwise the very next byte
                // decides whether the comment closes.
                if (m_run == 0) {
                    p = findOrNul(p, end, '-');
                    if (p == end)
                        return p;
                }
                if (p == end)
                    return p;
                if (*p == '-') {
                    // Capped at two, so "--->" closes as well: the count goes 1, 2, 2 and then ">"
                    // matches. Any other byte sets it back, so "a--b" stays inside the comment.
                    m_run = std::min(m_run + 1, 2);
                } else if (*p == '>' && m_run == 2) {
                    ++p;
                    m_state = State::Content;
                    break;
                } else if (*p == 0) {
                    ORVO_STOP_AT_NUL();
                    if (m_run == 2 && m_lastByte == '>')
                        return endAt(p);
                    return failAt(badComment, p);
                } else {
                    m_run = 0;
                }
                ++p;
            }
            break;

        case State::Cdata:
            for (;;) {
                if (m_run == 0) {
                    // "&" does not stop this run, so references in the section stay as written.
                    const char *run = until(p, end, CdataStop);
                    append(m_sink, p, run);
                    p = run;
                }
                if (p == end)
                    return p;
                const char c = *p;
                if (c == ']') {
                    // Up to two brackets are held back, as they may begin "]]>". A third shows
                    // that the earliest was content: "]]]>" writes one "]" and then closes.
                    if (m_run < 2)
                        ++m_run;
                    else
                        appendByte(m_sink, ']');
                    ++p;
                    continue;
                }
                if (c == '>' && m_run == 2) {
                    ++p;
                    m_run = 0;
                    m_state = State::Content;
                    break;
                }
                if (c == 0) {
                    ORVO_STOP_AT_NUL();
                    // The two held brackets belong to the closing mark and are dropped.
                    if (m_run == 2 && m_lastByte == '>')
                        return endAt(p);
                    failAtOffset(badCdata, m_valueOffset);
                    return p;
                }
                // The held brackets were content after all, so they are written before the byte
                // that follows them. The count reaches zero before the look-ahead below can
                // return, so they are not written again when the next piece resumes here.
                for (; m_run > 0; --m_run)
                    appendByte(m_sink, ']');
                if (c == '\r') {
                    ORVO_NEED(2);
                    appendByte(m_sink, '\n');
                    p += p[1] == '\n' ? 2 : 1;
                } else {
                    appendByte(m_sink, c);
                    ++p;
                }
            }
            break;

        case State::Doctype:
            for (;;) {
                if (p == end)
                    return p;
                const char c = *p;
                if (c == 0) {
                    ORVO_STOP_AT_NUL();
                    if (m_doctypeDepth != 0 || m_lastByte != '>')
                        return failAt(badDoctype, p);
                    return endAt(p);
                }
                // Only these four bytes can change the nesting, so the name, the identifiers'
                // keywords and the brackets of an internal subset are passed over.
                if (c != '<' && c != '"' && c != '\'' && c != '>') {
                    ++p;
                    continue;
                }
                // Four bytes tell "<!--" from the other forms. The wait applies to a plain ">"
                // too, so up to three bytes can stay unread here.
                ORVO_NEED(4);
                if (c == '<' && p[1] == '!' && p[2] != '-') {
                    // Every conditional section is skipped whole, whatever its keyword.
                    if (p[2] == '[') {
                        p += 3;
                        m_ignoreDepth = 0;
                        m_state = State::DoctypeIgnore;
                        break;
                    }
                    p += 2;
                    // Each inner declaration opens a level and its ">" closes it. In "<!DOCTYPE tv
                    // [<!ELEMENT tv ANY>]>" the depth goes to 1 and back to 0, so only the last
                    // ">" ends the document type.
                    ++m_doctypeDepth;
                } else if (c == '"' || c == '\'') {
                    // Quoted text is skipped separately so that a ">" or "<" in it does not count.
                    // m_quote can be shared with attribute values because no value is being read
                    // here.
                    m_quote = c;
                    ++p;
                    m_state = State::DoctypeQuoted;
                    break;
                } else if (c == '<' && p[1] == '?') {
                    p += 2;
                    m_state = State::DoctypePi;
                    break;
                } else if (c == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-') {
                    p += 4;
                    m_state = State::DoctypeComment;
                    break;
                } else if (c == '<') {
                    return failAt(badDoctype, p);
                } else if (m_doctypeDepth == 0) { // its closing ">"
                    ++p;
                    m_state = State::Content;
                    break;
                } else {
                    --m_doctypeDepth;
                    ++p;
                }
            }
            break;

        case State::DoctypeQuoted:
        case State::DoctypePi:
        case State::DoctypeComment: {
            const bool quoted = m_state == State::DoctypeQuoted;
            const bool pi = m_state == State::DoctypePi;
            for (;;) {
                // The three kinds differ in the byte that may end them: the opening quote, "?" or
                // "-".
                p = findOrNul(p, end, quoted ? m_quote : pi ? '?' : '-');
                if (p == end)
                    return p;
                if (*p == 0) {
                    ORVO_STOP_AT_NUL();
                    return failAt(badDoctype, p);
                }
                if (quoted) {
                    ++p;
                    break;
                }
                // Three bytes are what "-->" needs; an instruction waits for as many although it
                // looks at two.
                ORVO_NEED(3);
                if (pi ? p[1] == '>' : p[1] == '-' && p[2] == '>') {
                    p += pi ? 2 : 3;
                    break;
                }
                // One byte at a time, so that "--->" is still recognised from its second dash.
                ++p;
            }
            m_state = State::Doctype;
            break;
        }

        case State::DoctypeIgnore:
            for (;;) {
                if (p == end)
                    return p;
                const char c = *p;
                if (c == 0) {
                    ORVO_STOP_AT_NUL();
                    return failAt(badDoctype, p);
                }
                if (c != '<' && c != ']') {
                    ++p;
                    continue;
                }
                ORVO_NEED(3);
                // Sections nest: each inner "<![" needs its own "]]>", and only the one met at
                // depth 0 returns to Doctype. The depth of declarations is counted apart and is
                // not touched here.
                if (c == '<' && p[1] == '!' && p[2] == '[') {
                    p += 3;
                    ++m_ignoreDepth;
                } else if (c == ']' && p[1] == ']' && p[2] == '>') {
                    p += 3;
                    if (m_ignoreDepth == 0) {
                        m_state = State::Doctype;
                        break;
                    }
                    --m_ignoreDepth;
                } else {
                    // A single step, so that in "]]]>" the last two brackets are still found.
                    ++p;
                }
            }
            break;

        // Both states are final: further calls read nothing and report zero bytes read.
        case State::Ended:
        case State::Failed:
            return p;
        }
    }
#undef ORVO_NEED
#undef ORVO_STOP_AT_NUL
}
