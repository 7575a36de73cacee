#include "catalog/M3uParser.h"

#include "catalog/M3uPieces.h"
#include "catalog/NameSlots.h"
#include "catalog/RadioRule.h"
#include "catalog/StreamAddress.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ORVO_M3U_AVX2 // chosen at run time where the processor has it
#endif
#include <string_view>
#include <system_error>
#include <thread>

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

// Against a literal, so that the comparison is a few instructions rather than a call.
template<size_t N>
bool startsWith(Bytes text, const char (&prefix)[N])
{
    return text.size() >= N - 1 && std::memcmp(text.data(), prefix, N - 1) == 0;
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

// What the parser reads of an #EXTINF line, in one pass over its quotes and commas:
// - each attribute: the first place where its name (in any letter case) is followed by =", a run
//   without quotes and a closing quote;
// - the text after the first comma that stands outside double quotes.
struct ExtinfLine
{
    enum Name { TvgName, GroupTitle, TvgLogo, TvgId, TvgType, Radio, TvgChno, Catchup, CatchupSource, CatchupDays, Count };
    static constexpr Bytes names[Count] = { "tvg-name", "group-title", "tvg-logo", "tvg-id", "tvg-type", "radio",
        "tvg-chno", "catchup", "catchup-source", "catchup-days" };
    std::optional<Bytes> values[Count];
    std::optional<Bytes> afterOpenComma;

    // Visits every double quote and comma of the line in order, thirty-two or sixteen bytes at a
    // time where the processor allows.
    explicit ExtinfLine(Bytes line)
        : m_line(line)
    {
        size_t i = 0;
#ifdef ORVO_M3U_AVX2
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            i = scanWide(line);
#endif
#ifdef __SSE2__
        i = scanBlocks(line, i);
#endif
        for (const char *data = line.data(); i < line.size(); ++i) {
            if (data[i] == '"' || data[i] == ',')
                visit(i);
        }
    }

private:
#ifdef __SSE2__
    // Visits the quotes and commas of the whole sixteen-byte blocks from `i`; returns where they end.
    size_t scanBlocks(Bytes line, size_t i)
    {
        const char *data = line.data();
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i comma = _mm_set1_epi8(',');
        for (; i + 16 <= line.size(); i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            auto mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, comma))));
            for (; mask; mask &= mask - 1)
                visit(i + size_t(__builtin_ctz(mask)));
        }
        return i;
    }
#endif

#ifdef ORVO_M3U_AVX2
    // The same, thirty-two bytes at a time, on processors that have AVX2.
    [[gnu::target("avx2")]] size_t scanWide(Bytes line)
    {
        const char *data = line.data();
        const __m256i quote = _mm256_set1_epi8('"');
        const __m256i comma = _mm256_set1_epi8(',');
        size_t i = 0;
        for (; i + 32 <= line.size(); i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
            auto mask = unsigned(
                _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, quote), _mm256_cmpeq_epi8(bytes, comma))));
            for (; mask; mask &= mask - 1)
                visit(i + size_t(__builtin_ctz(mask)));
        }
        return i;
    }
#endif

    Bytes m_line;
    bool m_inside = false;
    size_t m_open = Bytes::npos; // a quote that follows '=' and waits for its closing quote

    [[gnu::always_inline]] void visit(size_t at)
    {
        const char *data = m_line.data();
        if (data[at] == ',') {
            if (!m_inside && !afterOpenComma)
                afterOpenComma = m_line.substr(at + 1);
            return;
        }
        if (m_open != Bytes::npos) {
            attribute(m_line.substr(0, m_open - 1), m_line.substr(m_open + 1, at - m_open - 1));
            m_open = Bytes::npos;
        }
        if (at > 0 && data[at - 1] == '=')
            m_open = at;
        m_inside = !m_inside;
    }

    // `before` ends where the value's "=" stands; a name matches when it ends `before`. Names are
    // compared from their last letter, which tells most of them apart at once.
    void attribute(Bytes before, Bytes value)
    {
        if (before.empty())
            return;
        const char last = lowerAscii(before.back());
        for (int name = 0; name < Count; ++name) {
            if (names[name].back() == last && !values[name] && endsWithName(before, names[name]))
                values[name] = value;
        }
    }

    static bool endsWithName(Bytes text, Bytes lowerName)
    {
        if (text.size() < lowerName.size())
            return false;
        const char *end = text.data() + text.size();
        for (size_t back = 1; back <= lowerName.size(); ++back) {
            if (lowerAscii(end[-ptrdiff_t(back)]) != lowerName[lowerName.size() - back])
                return false;
        }
        return true;
    }
};

// The catch-up attributes of an entry or of the playlist's header line.
struct ArchiveAttributes
{
    std::optional<Bytes> form;
    std::optional<Bytes> source;
    std::optional<Bytes> days;

    ArchiveAttributes() = default;
    explicit ArchiveAttributes(const ExtinfLine &line)
        : form(line.values[ExtinfLine::Catchup])
        , source(line.values[ExtinfLine::CatchupSource])
        , days(line.values[ExtinfLine::CatchupDays])
    {
    }

    bool empty() const { return !form && !source && !days; }

    ArchiveAttributes merged(const ArchiveAttributes &defaults) const
    {
        ArchiveAttributes result = *this;
        if (!result.form)
            result.form = defaults.form;
        if (!result.source)
            result.source = defaults.source;
        if (!result.days)
            result.days = defaults.days;
        return result;
    }

    // A source without a form is the whole address ("default"); an archive without days keeps one.
    ArchiveInfo info() const
    {
        const auto text = [](Bytes bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); };
        ArchiveInfo archive;
        if (form)
            archive.form = ArchiveInfo::formFromName(text(*form));
        else if (source && !source->empty())
            archive.form = ArchiveInfo::Form::Default;
        archive.source = source ? text(*source) : QString();
        archive.days = days ? ArchiveInfo::daysFromText(text(*days)).value_or(0) : 1;
        if ((archive.form == ArchiveInfo::Form::Default || archive.form == ArchiveInfo::Form::Append)
            && archive.source.isEmpty())
            archive.form = ArchiveInfo::Form::None;
        return archive;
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

// Which of "/movie/", "/radio/" and "/series/" a path holds, in one pass over its slashes.
struct PathFolders
{
    bool movie = false;
    bool radio = false;
    bool series = false;

    explicit PathFolders(Bytes path)
    {
        const char *data = path.data();
        const size_t size = path.size();
        size_t i = 0;
#ifdef __SSE2__
        const __m128i slash = _mm_set1_epi8('/');
        for (; i + 16 <= size; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            for (auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash))); mask; mask &= mask - 1)
                folderAt(data, size, i + size_t(__builtin_ctz(mask)));
        }
#endif
        for (; i < size; ++i) {
            if (data[i] == '/')
                folderAt(data, size, i);
        }
    }

private:
    void folderAt(const char *data, size_t size, size_t slash)
    {
        const char *folder = data + slash + 1;
        const size_t available = size - slash - 1;
        movie = movie || folderIs(folder, available, "movie/");
        radio = radio || folderIs(folder, available, "radio/");
        series = series || folderIs(folder, available, "series/");
    }

    template<size_t N>
    static bool folderIs(const char *folder, size_t available, const char (&name)[N])
    {
        return available >= N - 1 && std::memcmp(folder, name, N - 1) == 0;
    }
};

// A dot and three letters in lower case, packed into a number.
constexpr quint32 extensionCode(const char (&extension)[5])
{
    return quint32(quint8(extension[0])) | quint32(quint8(extension[1])) << 8 | quint32(quint8(extension[2])) << 16
        | quint32(quint8(extension[3])) << 24;
}

// The code of the path's last four characters in lower case (0 when they do not start with a dot).
quint32 lowerExtensionCode(Bytes path)
{
    if (path.size() < 4 || path[path.size() - 4] != '.')
        return 0;
    const char extension[5] = { '.', lowerAscii(path[path.size() - 3]), lowerAscii(path[path.size() - 2]),
                                lowerAscii(path[path.size() - 1]), 0 };
    return extensionCode(extension);
}

ItemKind refineKind(ItemKind kind, Bytes path)
{
    const PathFolders folders(path);
    const quint32 extension = lowerExtensionCode(path);
    const auto is = [&](const char(&candidate)[5]) { return extension == extensionCode(candidate); };
    if (kind == ItemKind::Live && (folders.movie || is(".mp4") || is(".mkv") || is(".avi")))
        kind = ItemKind::Vod;
    if (is(".mp3") || is(".aac") || is(".m4a") || is(".ogg") || folders.radio)
        return ItemKind::Radio;
    if (folders.series)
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

    // Reads the lines of the batch's text from `begin` up to `end`.
    void read(qsizetype begin, qsizetype end, bool hasCarriageReturns)
    {
        read(m_batch.text.constData() + begin, m_batch.text.constData() + end, hasCarriageReturns);
    }

    // The catch-up attributes of the playlist's header line, for every channel that leaves them out.
    void setPlaylistArchive(const ArchiveAttributes &archive)
    {
        m_playlistArchive = archive;
        m_playlistArchiveUsable = archive.info().isUsable();
    }

    // The names of the batch's categories, in their order (views into the text, or the default group).
    const std::vector<Bytes> &categoryNames() const { return m_categoryNames; }

private:
    void read(const char *at, const char *end, bool hasCarriageReturns)
    {
        m_batch.rows.reserve(size_t(end - at) / 256);
        // Lines end at LF, CR LF or a lone CR; most files have no CR at all.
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
        m_number = attributes.values[ExtinfLine::TvgChno].value_or(Bytes());
        m_archive = ArchiveAttributes(attributes);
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
            // No reference holds an angle bracket, and the tolerant reader below would take one:
            // a web page served in place of the list (a provider's error page) makes no channels.
            if (std::memchr(line.data(), '<', line.size()) || std::memchr(line.data(), '>', line.size()))
                return;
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
        row.category = categoryOf(categorySlot(m_group));
        row.logo = span(m_logo);
        row.epg = span(m_guideId);
        row.number = span(m_number);
        if (row.kind == ItemKind::Live)
            setArchive(row);
        row.headers = m_headers;
        m_headersUsed = true;
        m_batch.rows.push_back(row);

        m_name = Bytes();
        m_group = defaultGroup;
        m_logo = Bytes();
        m_guideId = Bytes();
        m_number = Bytes();
        m_archive = ArchiveAttributes();
        m_described = false;
        m_kind = ItemKind::Live;
    }

    // A channel's archive: the playlist's (a flag: the header line names it for every channel) or
    // its own in text form, with the attributes it leaves out taken from the header line.
    void setArchive(CatalogRow &row)
    {
        if (m_archive.empty()) {
            if (m_playlistArchiveUsable)
                row.flags |= CatalogRow::PlaylistArchive;
            return;
        }
        const ArchiveInfo archive = m_archive.merged(m_playlistArchive).info();
        if (archive.isUsable())
            row.archive = m_batch.addSide(archive.toText());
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
        if (m_lastSlot != ~0u && NameSlots::same(group, m_lastGroup))
            return m_lastSlot;
        m_lastGroup = group;
        m_lastSlot = findOrAddSlot(group);
        return m_lastSlot;
    }

    quint32 findOrAddSlot(Bytes group)
    {
        const quint32 slot = m_groups.findOrAdd(group);
        if (slot == m_radioGroups.size()) {
            m_radioGroups.push_back(containsRadioWord(QByteArrayView(group.data(), qsizetype(group.size()))));
            m_slotCategories.push_back(NameSlots::None);
        }
        return slot;
    }

    // A group is numbered when its first item is made: an entry that yields none (its address
    // skipped, its group replaced by a group line, its description replaced by the next one)
    // numbers nothing.
    quint32 categoryOf(quint32 slot)
    {
        quint32 &category = m_slotCategories[slot];
        if (category == NameSlots::None) {
            const Bytes name = m_groups.names()[slot];
            category = quint32(m_batch.categories.size());
            m_batch.categories.push_back(
                { QString::fromUtf8(name.data(), qsizetype(name.size())), qint64(category) });
            m_categoryNames.push_back(name);
        }
        return category;
    }

    CatalogBatch &m_batch;
    const QUrl &m_base;
    NameSlots m_groups; // names point into the batch text or at defaultGroup
    std::vector<bool> m_radioGroups; // per slot: the group's name marks radio stations
    std::vector<quint32> m_slotCategories; // per slot: its category, or None before its first item
    std::vector<Bytes> m_categoryNames;
    Bytes m_lastGroup;
    quint32 m_lastSlot = ~0u;
    Bytes m_name;
    Bytes m_group = defaultGroup;
    Bytes m_logo;
    Bytes m_guideId;
    Bytes m_number;
    ArchiveAttributes m_archive;
    ArchiveAttributes m_playlistArchive; // from the #EXTM3U line: for every channel that names none
    bool m_playlistArchiveUsable = false;
    bool m_described = false;
    ItemKind m_kind = ItemKind::Live;
    quint32 m_headers = 0;
    bool m_headersUsed = false;
};

// Whether a stretch of text holds a carriage return or a byte that may start a byte-order mark,
// in one pass (sixty-four bytes at a time where the processor allows): most playlists hold
// neither, and then one pass is all it takes.
struct TextMarks
{
    bool carriageReturn = false;
    bool markLead = false;

    TextMarks(const char *data, const char *end)
    {
        if (!holdsEither(data, end))
            return;
        carriageReturn = findByte(data, end, '\r') != nullptr;
        markLead = findByte(data, end, '\xEF') != nullptr;
    }

private:
    static bool holdsEither(const char *at, const char *end)
    {
#ifdef __SSE2__
        const __m128i returns = _mm_set1_epi8('\r');
        const __m128i leads = _mm_set1_epi8(char(0xEF));
        for (; end - at >= 64; at += 64) {
            __m128i found = _mm_setzero_si128();
            for (int part = 0; part < 64; part += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + part));
                found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, leads)));
            }
            if (_mm_movemask_epi8(found) != 0)
                return true;
        }
#endif
        for (; at < end; ++at) {
            if (*at == '\r' || *at == '\xEF')
                return true;
        }
        return false;
    }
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

// The catch-up attributes of the "#EXTM3U" line that opens the text, if it has one.
ArchiveAttributes headerArchive(const QByteArray &text)
{
    Bytes rest(text.constData(), size_t(text.size()));
    if (startsWith(rest, "\xEF\xBB\xBF"))
        rest = rest.substr(3);
    if (!startsWith(rest, "#EXTM3U"))
        return {};
    const size_t end = rest.find_first_of("\r\n");
    return ArchiveAttributes(ExtinfLine(rest.substr(0, end)));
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

CatalogBatchPointer parseM3uBatchInPieces(const QByteArray &utf8, const QUrl &base,
                                          const std::optional<PlaylistEntry> &entry, int pieces)
{
    CatalogBatchPointer batch(new CatalogBatch);
    batch->source = CatalogBatch::Source::M3u;
    batch->text = utf8;
    batch->entry = entry;

    // Each stretch is looked over and read into a batch of its own over the same text (the first
    // into the result itself), then the others are joined to it in order.
    const std::vector<qsizetype> bounds = m3uPieceBounds(batch->text, pieces);
    const ArchiveAttributes playlistArchive = headerArchive(batch->text);
    batch->playlistArchive = playlistArchive.info();
    const size_t count = bounds.size() - 1;
    std::vector<CatalogBatch> others(count - 1);
    const auto target = [&](size_t part) -> CatalogBatch & { return part == 0 ? *batch : others[part - 1]; };
    std::vector<std::vector<std::string_view>> categoryNames(count);
    std::vector<char> markLeads(count, false);
    const auto readPart = [&](size_t part) {
        const char *text = batch->text.constData();
        const TextMarks marks(text + bounds[part], text + bounds[part + 1]);
        markLeads[part] = marks.markLead;
        // The first stretch reads into the result, which holds the text already: assigning it there
        // would write the text's handle while the helpers copy it.
        if (part != 0)
            target(part).text = batch->text;
        QUrl partBase = base; // each thread resolves against its own copy
        partBase.detach();
        M3uReader reader(target(part), partBase);
        reader.setPlaylistArchive(playlistArchive);
        reader.read(bounds[part], bounds[part + 1], marks.carriageReturn);
        categoryNames[part] = reader.categoryNames();
    };
    std::vector<std::thread> helpers;
    size_t nextOnThisThread = count;
    for (size_t part = 1; part < count; ++part) {
        try {
            helpers.emplace_back(readPart, part);
        } catch (const std::system_error &) {
            nextOnThisThread = part; // no thread to be had: the rest is read here
            break;
        }
    }
    // Room for the whole text's rows saves copying the first stretch's when the others are joined.
    batch->rows.reserve(size_t(batch->text.size() / 256));
    readPart(0);
    for (size_t part = nextOnThisThread; part < count; ++part)
        readPart(part);
    for (std::thread &helper : helpers)
        helper.join();

    // Byte-order marks are dropped wherever they stand, which changes the text: read it again.
    if (std::find(markLeads.begin(), markLeads.end(), true) != markLeads.end()
        && findByteOrderMark(batch->text, 0) >= 0)
        return parseM3uBatchInPieces(withoutByteOrderMarks(batch->text), base, entry, pieces);

    M3uPieceJoin join(*batch, categoryNames[0]);
    for (size_t part = 1; part < count; ++part)
        join.append(others[part - 1], categoryNames[part]);

    // The rows were reserved from the text's size; a playlist of long lines leaves much unused.
    if (batch->rows.capacity() - batch->rows.size() > batch->rows.size() / 8)
        batch->rows.shrink_to_fit();
    return batch;
}

CatalogBatchPointer parseM3uBatch(const QByteArray &utf8, const QUrl &base, const std::optional<PlaylistEntry> &entry)
{
    return parseM3uBatchInPieces(utf8, base, entry, m3uPieceCount(utf8.size()));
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
