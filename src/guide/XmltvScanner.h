#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An XML scanner that reads a document in pieces of any size and keeps nothing of it but the names
// of the open elements. It reads exactly as the in-place tree parser the guide was first read with
// (with character data that is only white space kept, CDATA and the five entities and character
// references decoded, line ends normalised, comments, processing instructions and the document type
// skipped), so that a guide reads the same whichever way it arrives:
// - a stray "&" stays as written, and text after the root element is ignored: viewers get their
//   guide where a strict reader would show none;
// - the document ends at its first NUL byte, and its last byte is only looked at to close what is
//   open at the end ("<tv/" followed by ">" as the last byte ends the element);
// - a character reference to U+0000 ends the piece of character data (or attribute value) it is in;
// - no recursion, no document type read, no entity other than the predefined ones expanded.
class XmltvScanner
{
public:
    // What the scanner reports; the handler decides what is kept.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // A start tag is read up to its name; returns whether its attributes are wanted.
        virtual bool elementStarted(std::string_view name) = 0;
        // For a wanted element: where the decoded value of this attribute goes, or null.
        virtual QByteArray *attributeTarget(std::string_view name) = 0;
        virtual void startTagEnded() = 0;
        // The element closed (after its start tag ended, also for an empty-element tag).
        virtual void elementEnded() = 0;
    };

    // The longest look-ahead: a piece that is not the last may leave this many bytes unread.
    static constexpr std::size_t maxLookahead = 8;

    explicit XmltvScanner(Handler &handler, bool latin1);

    // Where decoded character data goes while the handler wants it; null skips it.
    void setTextSink(QByteArray *sink) { m_sink = sink; }

    // Reads as much of [data, data + size) as it can and returns how much it read; the rest (fewer
    // than `maxLookahead` bytes, or from a NUL byte on) must be given again with what follows.
    // The final call gives the document's tail with its last byte replaced by NUL and
    // `maxLookahead` NUL bytes after it, and the last byte as `lastByte`.
    std::size_t scanPiece(const char *data, std::size_t size);
    void scanFinal(const char *data, std::size_t size, char lastByte);

    // A NUL byte was met in a piece: nothing after it counts, only the final call resolves it.
    bool stoppedAtNul() const { return m_stopped; }
    bool failed() const { return m_error != nullptr; }
    const char *errorText() const { return m_error; }
    std::int64_t errorOffset() const { return m_errorOffset; }
    // After the final call without failure: whether any element stood at the top level.
    bool sawElement() const { return m_sawElement; }

private:
    enum class State : std::uint8_t {
        Start,
        Content,
        DocumentText,
        Text,
        TextEntity,
        TagOpen,
        ElementName,
        StartTagSlash,
        Attributes,
        AttributeName,
        AttributeAfterName,
        AttributeBeforeValue,
        AttributeValue,
        AttributeEntity,
        AttributeAfterValue,
        EndTagName,
        EndTagAfterName,
        PiStart,
        PiTarget,
        PiBody,
        Bang,
        Comment,
        Cdata,
        Doctype,
        DoctypeQuoted,
        DoctypePi,
        DoctypeComment,
        DoctypeIgnore,
        Ended,
        Failed,
    };

    // A reference after "&", read one byte at a time; its bytes are written as they come and
    // replaced by the character when it completes.
    struct Entity
    {
        std::uint8_t step = 0;
        std::uint32_t code = 0;
        std::size_t start = 0; // in the sink, where "&" was written
    };
    enum class EntityResult { More, Done, Cancelled };

    std::size_t scan(const char *data, std::size_t size, bool final);
    const char *run(const char *p, const char *end, bool final);
    void startEntity(QByteArray *sink);
    EntityResult entityStep(char c);
    void finishEntity(QByteArray *sink);

    void append(QByteArray *sink, const char *from, const char *to);
    void appendByte(QByteArray *sink, char c);
    void fail(const char *text, const char *at);
    void failAtOffset(const char *text, std::int64_t offset);
    std::int64_t offsetOf(const char *at) const { return m_base + (at - m_data); }

    void openElement();
    void closeElement();
    std::string_view openName() const;

    Handler &m_handler;
    const bool m_latin1;
    QByteArray *m_sink = nullptr; // character data, while wanted
    QByteArray *m_valueSink = nullptr; // the attribute value being read, while wanted
    bool m_pieceCut = false; // a reference to U+0000 ended the current piece

    State m_state = State::Start;
    bool m_stopped = false;
    bool m_sawElement = false;
    char m_lastByte = 0;
    const char *m_data = nullptr; // start of the buffer being read
    std::int64_t m_base = 0; // offset of m_data in the document

    // Open elements: their names one after the other, and where each begins.
    std::string m_names;
    std::vector<std::uint32_t> m_nameStarts;
    std::size_t m_nameStart = 0;
    bool m_wantAttributes = false;
    bool m_afterText = false; // the "<" being read ended character data

    std::string m_attributeName; // the first bytes of the attribute name being read
    bool m_attributeNameLong = false;
    char m_quote = 0;
    std::int64_t m_valueOffset = 0;
    std::size_t m_endTagMatched = 0;
    std::int64_t m_mark = 0; // offset that an error refers to
    Entity m_entity;
    int m_run = 0; // dashes or brackets seen at the end of a comment or CDATA
    std::size_t m_doctypeDepth = 0;
    std::size_t m_ignoreDepth = 0;

    const char *m_error = nullptr;
    std::int64_t m_errorOffset = 0;
};
