#include "catalog/M3uParser.h"

#include "catalog/RadioRule.h"
#include "catalog/StreamAddress.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string_view>
#include <unordered_map>

namespace {

using Bytes = std::string_view;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool equalsIgnoringAsciiCase(Bytes text, Bytes lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lowerAscii(text[i]) != lowerWord[i])
            return false;
    }
    return true;
}

bool endsWithIgnoringAsciiCase(Bytes text, Bytes lowerSuffix)
{
    return text.size() >= lowerSuffix.size()
        && equalsIgnoringAsciiCase(text.substr(text.size() - lowerSuffix.size()), lowerSuffix);
}

bool startsWith(Bytes text, Bytes prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Length of the white space (as QChar::isSpace knows it) that ends at `end`, or 0.
size_t spaceBefore(const char *begin, const char *end)
{
    const auto byte = [&](ptrdiff_t back) { return static_cast<unsigned char>(end[-back]); };
    const ptrdiff_t available = end - begin;
    const unsigned char last = byte(1);
    if (last == ' ' || (last >= '\t' && last <= '\r'))
        return 1;
    if (last < 0x80 || available < 2)
        return 0;
    if (byte(2) == 0xC2 && (last == 0x85 || last == 0xA0))
        return 2;
    if (available < 3)
        return 0;
    const unsigned char lead = byte(3), middle = byte(2);
    if (lead == 0xE1 && middle == 0x9A && last == 0x80)
        return 3; // U+1680
    if (lead == 0xE2 && middle == 0x80 && ((last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF))
        return 3; // U+2000..200A, U+2028, U+2029, U+202F
    if (lead == 0xE2 && middle == 0x81 && last == 0x9F)
        return 3; // U+205F
    if (lead == 0xE3 && middle == 0x80 && last == 0x80)
        return 3; // U+3000
    return 0;
}

size_t spaceAfter(const char *begin, const char *end)
{
    const auto byte = [&](ptrdiff_t at) { return static_cast<unsigned char>(begin[at]); };
    const ptrdiff_t available = end - begin;
    const unsigned char first = byte(0);
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return 1;
    if (first < 0xC2 || available < 2)
        return 0;
    if (first == 0xC2)
        return (byte(1) == 0x85 || byte(1) == 0xA0) ? 2 : 0;
    if (available < 3)
        return 0;
    const unsigned char middle = byte(1), last = byte(2);
    if ((first == 0xE1 && middle == 0x9A && last == 0x80) || (first == 0xE3 && middle == 0x80 && last == 0x80)
        || (first == 0xE2 && middle == 0x80 && ((last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF))
        || (first == 0xE2 && middle == 0x81 && last == 0x9F))
        return 3;
    return 0;
}

Bytes trimmed(Bytes text)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin < end) {
        const size_t length = spaceAfter(begin, end);
        if (length == 0)
            break;
        begin += length;
    }
    while (end > begin) {
        const size_t length = spaceBefore(begin, end);
        if (length == 0)
            break;
        end -= length;
    }
    return Bytes(begin, size_t(end - begin));
}

const char *findByte(const char *from, const char *end, char byte)
{
    return static_cast<const char *>(std::memchr(from, byte, size_t(end - from)));
}

// Calls `visit` with the offset of every double quote and comma of `line`, in order, until it
// returns false. Sixteen bytes at a time where the processor allows.
template<typename Visit>
void forEachQuoteOrComma(Bytes line, Visit visit)
{
    const char *data = line.data();
    const size_t size = line.size();
    size_t i = 0;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        auto mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, comma))));
        while (mask) {
            if (!visit(i + size_t(__builtin_ctz(mask))))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if ((data[i] == '"' || data[i] == ',') && !visit(i))
            return;
    }
}

// What the parser reads of an #EXTINF line, in one pass over its quotes and commas:
// - each attribute: the first place where its name (in any letter case) is followed by =", a run
//   without quotes and a closing quote;
// - the text after the first comma that stands outside double quotes.
struct ExtinfLine
{
    enum Name { TvgName, GroupTitle, TvgLogo, TvgId, TvgType, Radio, Count };
    static constexpr Bytes names[Count] = { "tvg-name", "group-title", "tvg-logo", "tvg-id", "tvg-type", "radio" };
    std::optional<Bytes> values[Count];
    std::optional<Bytes> afterOpenComma;

    explicit ExtinfLine(Bytes line)
    {
        const char *data = line.data();
        bool inside = false;
        size_t open = Bytes::npos; // a quote that follows '=' and waits for its closing quote
        forEachQuoteOrComma(line, [&](size_t at) {
            if (data[at] == ',') {
                if (!inside && !afterOpenComma)
                    afterOpenComma = line.substr(at + 1);
                return true;
            }
            if (open != Bytes::npos) {
                attribute(line.substr(0, open - 1), line.substr(open + 1, at - open - 1));
                open = Bytes::npos;
            }
            if (at > 0 && data[at - 1] == '=')
                open = at;
            inside = !inside;
            return true;
        });
    }

private:
    void attribute(Bytes before, Bytes value)
    {
        for (int name = 0; name < Count; ++name) {
            if (!values[name] && before.size() >= names[name].size()
                && equalsIgnoringAsciiCase(before.substr(before.size() - names[name].size()), names[name]))
                values[name] = value;
        }
    }
};

ItemKind kindOfEntry(const ExtinfLine &attributes, bool radioGroup)
{
    const Bytes type = attributes.values[ExtinfLine::TvgType].value_or(Bytes());
    if (equalsIgnoringAsciiCase(type, "radio"))
        return ItemKind::Radio;
    if (attributes.values[ExtinfLine::Radio] == Bytes("true"))
        return ItemKind::Radio;
    if (radioGroup)
        return ItemKind::Radio;
    if (equalsIgnoringAsciiCase(type, "series"))
        return ItemKind::Series;
    if (equalsIgnoringAsciiCase(type, "movie") || equalsIgnoringAsciiCase(type, "vod"))
        return ItemKind::Vod;
    return ItemKind::Live;
}

ItemKind refineKind(ItemKind kind, Bytes path)
{
    const auto contains = [&](Bytes part) { return path.find(part) != Bytes::npos; };
    if (kind == ItemKind::Live
        && (contains("/movie/") || endsWithIgnoringAsciiCase(path, ".mp4") || endsWithIgnoringAsciiCase(path, ".mkv")
            || endsWithIgnoringAsciiCase(path, ".avi")))
        kind = ItemKind::Vod;
    if (endsWithIgnoringAsciiCase(path, ".mp3") || endsWithIgnoringAsciiCase(path, ".aac")
        || endsWithIgnoringAsciiCase(path, ".m4a") || endsWithIgnoringAsciiCase(path, ".ogg") || contains("/radio/"))
        return ItemKind::Radio;
    if (contains("/series/"))
        return ItemKind::Series;
    return kind;
}

constexpr Bytes defaultGroup = "Geral";

class M3uReader
{
public:
    M3uReader(CatalogBatch &batch, const QUrl &base)
        : m_batch(batch)
        , m_base(base)
    {
    }

    void read()
    {
        const char *at = m_batch.text.constData();
        const char *end = at + m_batch.text.size();
        m_batch.rows.reserve(size_t(m_batch.text.size() / 256));
        // Lines end at LF, CR LF or a lone CR; most files have no CR at all.
        const bool hasCarriageReturns = findByte(at, end, '\r') != nullptr;
        while (at < end) {
            const char *lineFeed = findByte(at, end, '\n');
            const char *lineEnd = lineFeed ? lineFeed : end;
            const char *carriageReturn = hasCarriageReturns ? findByte(at, lineEnd, '\r') : nullptr;
            const char *next;
            if (carriageReturn) {
                next = carriageReturn + 1;
                if (next == lineFeed)
                    ++next;
                lineEnd = carriageReturn;
            } else {
                next = lineFeed ? lineFeed + 1 : end;
            }
            handleLine(trimmed(Bytes(at, size_t(lineEnd - at))));
            at = next;
        }
    }

private:
    void handleLine(Bytes line)
    {
        if (line.empty())
            return;
        if (line[0] == '#') {
            if (startsWith(line, "#EXTINF:"))
                describe(line);
            else if (startsWith(line, "#EXTVLCOPT:http-user-agent="))
                setHeader(QStringLiteral("User-Agent"), line.substr(line.find('=') + 1));
            else if (startsWith(line, "#EXTVLCOPT:http-referrer="))
                setHeader(QStringLiteral("Referer"), line.substr(line.find('=') + 1));
            else if (startsWith(line, "#EXTGRP:"))
                m_group = trimmed(line.substr(8));
            return;
        }
        address(line);
    }

    void describe(Bytes line)
    {
        const ExtinfLine attributes(line);
        if (attributes.afterOpenComma)
            m_name = trimmed(*attributes.afterOpenComma);
        else
            m_name = attributes.values[ExtinfLine::TvgName].value_or(Bytes());
        m_group = attributes.values[ExtinfLine::GroupTitle].value_or(Bytes());
        if (m_group.empty())
            m_group = defaultGroup;
        m_logo = attributes.values[ExtinfLine::TvgLogo].value_or(Bytes());
        m_guideId = attributes.values[ExtinfLine::TvgId].value_or(Bytes());
        m_headers = 0;
        m_kind = kindOfEntry(attributes, m_radioGroups[categorySlot(m_group)]);
        m_described = true;
    }

    void setHeader(const QString &name, Bytes value)
    {
        // Items keep the set they were made with: a later option line changes a fresh copy.
        if (m_headers == 0 || m_headersUsed) {
            m_batch.headerSets.push_back(m_batch.headerSets[m_headers]);
            m_headers = quint32(m_batch.headerSets.size() - 1);
            m_headersUsed = false;
        }
        m_batch.headerSets[m_headers].insert(name, QString::fromUtf8(value.data(), qsizetype(value.size())));
    }

    void address(Bytes line)
    {
        CatalogRow row;
        Bytes path;
        if (isCanonicalStreamUrl(line, &path)) {
            row.url = span(line);
        } else {
            const QUrl reference(QString::fromUtf8(line.data(), qsizetype(line.size())));
            if (!reference.isValid())
                return;
            const QUrl resolved = m_base.resolved(reference);
            if (!isStreamScheme(resolved.scheme()))
                return;
            row.url = m_batch.addSide(resolved.toString(QUrl::FullyEncoded));
            const QByteArray resolvedPath = resolved.path(QUrl::FullyEncoded).toUtf8();
            path = Bytes(resolvedPath.constData(), size_t(resolvedPath.size()));
            row.kind = refineKind(m_kind, path);
            finish(row);
            return;
        }
        row.kind = refineKind(m_kind, path);
        finish(row);
    }

    void finish(CatalogRow &row)
    {
        if (m_described && !m_name.empty())
            row.title = span(m_name);
        else
            row.flags |= CatalogRow::NumberedTitle;
        row.category = categorySlot(m_group);
        row.logo = span(m_logo);
        row.epg = span(m_guideId);
        row.headers = m_headers;
        m_headersUsed = true;
        m_batch.rows.push_back(row);

        m_name = Bytes();
        m_group = defaultGroup;
        m_logo = Bytes();
        m_guideId = Bytes();
        m_described = false;
        m_kind = ItemKind::Live;
    }

    TextSpan span(Bytes part) const
    {
        if (part.empty())
            return {};
        return m_batch.textSpan(part.data(), qsizetype(part.size()));
    }

    // Entries of one group usually follow each other: the last group is checked first.
    quint32 categorySlot(Bytes group)
    {
        if (m_lastSlot != ~0u && group == m_lastGroup)
            return m_lastSlot;
        m_lastGroup = group;
        m_lastSlot = findOrAddSlot(group);
        return m_lastSlot;
    }

    quint32 findOrAddSlot(Bytes group)
    {
        const auto found = m_groups.find(group);
        if (found != m_groups.end())
            return found->second;
        const auto slot = quint32(m_batch.categories.size());
        m_batch.categories.push_back({ QString::fromUtf8(group.data(), qsizetype(group.size())), qint64(slot) });
        m_groups.emplace(group, slot);
        m_radioGroups.push_back(containsRadioWord(QByteArrayView(group.data(), qsizetype(group.size()))));
        return slot;
    }

    CatalogBatch &m_batch;
    const QUrl &m_base;
    std::unordered_map<Bytes, quint32> m_groups; // keys point into the batch text or at defaultGroup
    std::vector<bool> m_radioGroups;             // per slot: the group's name marks radio stations
    Bytes m_lastGroup;
    quint32 m_lastSlot = ~0u;
    Bytes m_name;
    Bytes m_group = defaultGroup;
    Bytes m_logo;
    Bytes m_guideId;
    bool m_described = false;
    ItemKind m_kind = ItemKind::Live;
    quint32 m_headers = 0;
    bool m_headersUsed = false;
};

// The text without byte-order marks, wherever they stand (no copy when there is none).
qsizetype findByteOrderMark(const QByteArray &utf8, qsizetype from)
{
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    for (const char *at = begin + from; at < end;) {
        const char *lead = findByte(at, end, '\xEF');
        if (!lead)
            return -1;
        if (end - lead >= 3 && lead[1] == '\xBB' && lead[2] == '\xBF')
            return lead - begin;
        at = lead + 1;
    }
    return -1;
}

QByteArray withoutByteOrderMarks(const QByteArray &utf8)
{
    static constexpr QByteArrayView mark("\xEF\xBB\xBF");
    qsizetype found = findByteOrderMark(utf8, 0);
    if (found < 0)
        return utf8;
    QByteArray cleaned;
    cleaned.reserve(utf8.size());
    qsizetype from = 0;
    while (found >= 0) {
        cleaned.append(utf8.constData() + from, found - from);
        from = found + mark.size();
        found = findByteOrderMark(utf8, from);
    }
    cleaned.append(utf8.constData() + from, utf8.size() - from);
    return cleaned;
}

} // namespace

CatalogBatchPointer parseM3uBatch(const QByteArray &utf8, const QUrl &base, const std::optional<PlaylistEntry> &entry)
{
    CatalogBatchPointer batch(new CatalogBatch);
    batch->source = CatalogBatch::Source::M3u;
    batch->text = withoutByteOrderMarks(utf8);
    batch->entry = entry;
    M3uReader(*batch, base).read();
    batch->rows.shrink_to_fit();
    return batch;
}

QList<CatalogItem> parseM3uUtf8(const QByteArray &utf8, const QUrl &base, const std::optional<PlaylistEntry> &entry,
                                std::optional<ItemKind> keep)
{
    return itemsOfBatch(parseM3uBatch(utf8, base, entry), keep);
}

QList<CatalogItem> parseM3u(const QString &text, const QUrl &base)
{
    return parseM3uUtf8(text.toUtf8(), base);
}
