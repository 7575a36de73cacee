/*
 * Turns a provider's stream list and category list into catalogue items in two steps.
 * scanStreamList walks the JSON once and records, for each element that is an object, spans into
 * the answer or into a side buffer of rewritten values. buildXtreamItems then moves both buffers
 * into a batch, resolves categories through the CategoryTable, separates live from radio and
 * settles each item's address. Spans are offsets, so they survive the move as long as the bytes
 * already in the buffers stay put. Syntax errors are thrown while scanning; a wrong shape is only
 * recorded there and refused when the items are built.
 */
#include "catalog/XtreamCatalog.h"

#include "catalog/AccountServers.h"
#include "catalog/JsonNumber.h"
#include "catalog/RadioRule.h"
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <cstring>

namespace ondemand = simdjson::ondemand;

namespace {

// The side buffer starts with the text form of null, so missing values cost nothing.
constexpr TextSpan nullText { TextSpan::SideBit, 4 };

// JSON null and the string "null" have the same text, so only the flag tells them apart.
struct ValueText
{
    bool null = false; // null or missing
    TextSpan span;
};

Failure malformed(simdjson::error_code error)
{
    return Failure(QStringLiteral("invalid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
}

void check(simdjson::error_code error)
{
    if (error != simdjson::SUCCESS)
        throw malformed(error);
}

// simdjson's raw token can include the white space before the next token: "12 " ahead of a comma
// has to become "12", or the blank would end up in the text form.
std::string_view trimmedToken(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\n' || raw.back() == '\r' || raw.back() == '\t'))
        raw.remove_suffix(1);
    return raw;
}

// Reads values for one draft. It measures offsets from the address of the draft's text, so that
// text must not be modified or reallocated while the scanner is in use. The reader only moves
// forward: each value goes to textForm or validate once, in document order.
class StreamScanner
{
public:
    explicit StreamScanner(StreamListDraft &draft)
        : m_draft(draft)
        , m_base(draft.text.constData())
    {
    }

    // Text form of a value, validating it as JSON on the way.
    ValueText textForm(ondemand::value &value)
    {
        ondemand::json_type type = ondemand::json_type::null;
        check(value.type().get(type));
        switch (type) {
        case ondemand::json_type::string: {
            const std::string_view raw = trimmedToken(value.raw_json_token());
            if (raw.size() < 2 || raw.back() != '"')
                throw malformed(simdjson::STRING_ERROR);
            const std::string_view content = raw.substr(1, raw.size() - 2);
            // Without an escape the bytes between the quotes are already the text, so the span
            // points at them and nothing is copied. A backslash anywhere sends the string through
            // unescaping into the side buffer.
            if (content.find('\\') == std::string_view::npos)
                return { false, TextSpan { quint32(content.data() - m_base), quint32(content.size()) } };
            std::string_view unescaped;
            check(value.get_string().get(unescaped));
            return { false, addSide(unescaped) };
        }
        case ondemand::json_type::number: {
            const std::string_view raw = trimmedToken(value.raw_json_token());
            ondemand::number number;
            const simdjson::error_code error = value.get_number().get(number);
            // An integer of 64 bits, signed or not, is its own text; -0 is written 0.
            if (error == simdjson::SUCCESS && !number.is_double() && raw != "-0")
                return { false, TextSpan { quint32(raw.data() - m_base), quint32(raw.size()) } };
            // The reader refuses integers beyond 64 bits, which are still JSON: checked another way.
            if (error != simdjson::SUCCESS)
                jsonValueText(raw);
            // Doubles, "-0" and integers too large for 64 bits, such as 18446744073709551616, end
            // up here.
            return { false, addSide(jsonNumberText(raw)) };
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            return { false, addSide(flag ? std::string_view("true") : std::string_view("false")) };
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            // The type is told from the first character alone, so the word itself still has to be
            // checked.
            if (!isNull)
                throw malformed(simdjson::N_ATOM_ERROR);
            return { true, nullText };
        }
        case ondemand::json_type::object: {
            ondemand::object object;
            check(value.get_object().get(object));
            std::string_view raw;
            check(object.raw_json().get(raw));
            return { false, addSide(jsonValueText(raw)) };
        }
        case ondemand::json_type::array: {
            ondemand::array array;
            check(value.get_array().get(array));
            std::string_view raw;
            check(array.raw_json().get(raw));
            return { false, addSide(jsonValueText(raw)) };
        }
        }
        throw malformed(simdjson::INCORRECT_TYPE);
    }

    // Checks a value that no item reads, so that a malformed answer is refused as a whole.
    void validate(ondemand::value value, int depth = 0)
    {
        // Deeper than any answer needs (and than QJsonDocument reads): refused, never recursed into.
        if (depth > 512)
            throw malformed(simdjson::DEPTH_ERROR);
        ondemand::json_type type = ondemand::json_type::null;
        check(value.type().get(type));
        switch (type) {
        case ondemand::json_type::object: {
            ondemand::object object;
            check(value.get_object().get(object));
            // simdjson parses lazily: a member that was merely skipped would not have its value
            // checked, so the walk goes into each one.
            for (auto member : object) {
                ondemand::field field;
                check(std::move(member).get(field));
                std::string_view key;
                check(field.unescaped_key().get(key));
                // The outermost value has depth 0, so 512 is the last depth read and a value at
                // 513 throws.
                validate(field.value(), depth + 1);
            }
            return;
        }
        case ondemand::json_type::array: {
            ondemand::array array;
            check(value.get_array().get(array));
            for (auto element : array) {
                ondemand::value inner;
                check(std::move(element).get(inner));
                validate(inner, depth + 1);
            }
            return;
        }
        case ondemand::json_type::string: {
            const std::string_view raw = value.raw_json_token();
            if (raw.find('\\') != std::string_view::npos) {
                std::string_view unescaped;
                check(value.get_string().get(unescaped));
            }
            return;
        }
        case ondemand::json_type::number: {
            ondemand::number number;
            if (value.get_number().get(number) != simdjson::SUCCESS)
                jsonValueText(trimmedToken(value.raw_json_token())); // huge integers are still JSON
            return;
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            return;
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            if (!isNull)
                throw malformed(simdjson::N_ATOM_ERROR);
            return;
        }
        }
    }

private:
    TextSpan addSide(std::string_view bytes)
    {
        // The offset is taken before the append, so it marks where the new bytes start. With only
        // "null" in the buffer, adding "true" gives offset 4 and length 4, plus the side bit.
        TextSpan span { quint32(m_draft.side.size()) | TextSpan::SideBit, quint32(bytes.size()) };
        m_draft.side.append(bytes.data(), qsizetype(bytes.size()));
        return span;
    }

    // The text form of a rare value (object, array) through QJsonDocument, which also checks it.
    static std::string jsonValueText(std::string_view raw)
    {
        // The brackets allow a bare number to be read as well as an object or array; the value
        // comes back as element 0.
        const QByteArray wrapped = '[' + QByteArray(raw.data(), qsizetype(raw.size())) + ']';
        QJsonParseError error;
        const QJsonDocument document = readJsonKeepingIntegers(wrapped, &error);
        if (error.error != QJsonParseError::NoError)
            throw Failure(QStringLiteral("invalid JSON: ") + error.errorString());
        return jsonText(document.array().at(0)).toStdString();
    }

    StreamListDraft &m_draft;
    const char *m_base;
};

// Other covers the members no item uses, including those that count only in another kind of list;
// they are checked and then dropped.
enum class Member {
    Other,
    Id,
    Name,
    Logo,
    CategoryId,
    DirectSource,
    Extension,
    EpgChannelId,
    StreamType,
    Number,
    Archive,
    ArchiveDays
};

// Switching on the length first leaves at most three comparisons per key; a new key must be placed
// under its exact length to be found. The kind decides the rest: a series list takes "series_id"
// and "cover" and treats "stream_id" and "stream_icon" as Other, and the remaining kinds do the
// reverse.
Member memberOf(std::string_view key, bool series)
{
    switch (key.size()) {
    case 3:
        if (!series && key == "num")
            return Member::Number;
        break;
    case 4:
        if (key == "name")
            return Member::Name;
        break;
    case 5:
        if (series && key == "cover")
            return Member::Logo;
        break;
    case 9:
        if (key == "stream_id")
            return series ? Member::Other : Member::Id;
        if (key == "series_id")
            return series ? Member::Id : Member::Other;
        break;
    case 10:
        if (!series && key == "tv_archive")
            return Member::Archive;
        break;
    case 11:
        if (!series && key == "stream_icon")
            return Member::Logo;
        if (key == "category_id")
            return Member::CategoryId;
        if (key == "stream_type")
            return Member::StreamType;
        break;
    case 13:
        if (key == "direct_source")
            return Member::DirectSource;
        break;
    case 14:
        if (key == "epg_channel_id")
            return Member::EpgChannelId;
        break;
    case 19:
        if (key == "container_extension")
            return Member::Extension;
        if (!series && key == "tv_archive_duration")
            return Member::ArchiveDays;
        break;
    default:
        break;
    }
    return Member::Other;
}

// The key of a member, straight from the text when it holds no escape.
std::string_view keyOf(ondemand::field &field)
{
    // Keys are short: a plain loop finds their end sooner than a library call.
    const char *start = field.key().raw();
    const char *end = start;
    // Stopping at the quote gives a view of the answer itself; stopping at a backslash means the
    // key must be unescaped first.
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(start, size_t(end - start));
    std::string_view unescaped;
    check(field.unescaped_key().get(unescaped));
    return unescaped;
}

// Appends one entry to each of the draft's three parallel vectors, so one index addresses the same
// element in all of them. Members may come in any order, and a repeated one replaces the earlier
// value even when it is null: a name followed by a null name leaves the row untitled.
void scanElement(StreamScanner &scanner, ondemand::object object, StreamListDraft &draft, bool series)
{
    CatalogRow row;
    // A missing or null id has the text "null", whereas the optional members fall back to an empty
    // span.
    row.streamId = nullText;
    // Both flags stay set until a value other than null arrives, which keeps a missing title apart
    // from an empty one.
    row.flags = CatalogRow::Untitled | CatalogRow::DefaultExtension;
    TextSpan categoryId = nullText;
    bool radioStreamType = false;
    bool archive = false;
    // Looks the buffer up at each call, because addSide may move it; a view from here must not be
    // kept past the next textForm.
    const auto bytesOf = [&draft](TextSpan span) {
        return std::string_view(span.offset & TextSpan::SideBit ? draft.side.constData() + (span.offset & ~TextSpan::SideBit)
                                                                : draft.text.constData() + span.offset,
                                span.length);
    };
    for (auto member : object) {
        ondemand::field field;
        check(std::move(member).get(field));
        const Member which = memberOf(keyOf(field), series);
        if (which == Member::Other) {
            scanner.validate(field.value());
            continue;
        }
        const ValueText text = scanner.textForm(field.value());
        switch (which) {
        case Member::Id:
            row.streamId = text.span;
            break;
        case Member::Name:
            row.title = text.null ? TextSpan() : text.span;
            row.flags = text.null ? (row.flags | CatalogRow::Untitled) : (row.flags & ~CatalogRow::Untitled);
            break;
        case Member::Logo:
            row.logo = text.null ? TextSpan() : text.span;
            break;
        case Member::CategoryId:
            // A null id keeps the span of "null" and is looked up in the category table like any
            // other id.
            categoryId = text.span;
            break;
        case Member::DirectSource:
            row.url = text.null ? TextSpan() : text.span;
            break;
        case Member::Extension:
            row.extension = text.null ? TextSpan() : text.span;
            row.flags = text.null ? (row.flags | CatalogRow::DefaultExtension)
                                  : (row.flags & ~CatalogRow::DefaultExtension);
            break;
        case Member::EpgChannelId:
            row.epg = text.null ? TextSpan() : text.span;
            break;
        case Member::Number:
            row.number = text.null ? TextSpan() : text.span;
            break;
        case Member::StreamType:
            radioStreamType = !text.null && bytesOf(text.span) == "radio";
            break;
        case Member::Archive:
            // 1, "1" or true: the stream keeps an archive.
            archive = !text.null && (bytesOf(text.span) == "1" || bytesOf(text.span) == "true");
            break;
        case Member::ArchiveDays:
            row.archive = text.null ? TextSpan() : text.span;
            break;
        case Member::Other:
            break;
        }
    }
    // Decided after the loop, since tv_archive may follow tv_archive_duration. The flag needs
    // both; otherwise the duration is dropped, so a non-empty archive span never stands without
    // the flag.
    if (archive && !row.archive.isEmpty())
        row.flags |= CatalogRow::XtreamArchive;
    else
        row.archive = TextSpan();
    draft.rows.push_back(row);
    draft.categoryIds.push_back(categoryId);
    draft.radioStreamTypes.push_back(radioStreamType);
}

} // namespace

CategoryTable CategoryTable::fromAnswer(const QJsonValue &answer)
{
    CategoryTable table;
    if (!answer.isArray())
        return table;
    const QJsonArray elements = answer.toArray();
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QString id = jsonText(object.value(QLatin1String("category_id")));
        const QString name = jsonText(object.value(QLatin1String("category_name")));
        // Read before the insertion: the ids 5, 7, 5 get the orders 0, 1 and 2, and the last one
        // overwrites slot 0 without moving it.
        const qint64 order = qint64(table.categories.size());
        // The slot indexes both categories and radio, so the two must grow together.
        const auto [found, added] = table.slotById.try_emplace(id.toStdString(), quint32(table.categories.size()));
        if (added) {
            table.categories.push_back({ name, order });
            table.radio.push_back(false);
        } else {
            table.categories[found->second] = { name, order };
        }
        table.radio[found->second] = isRadioCategoryName(name.toUtf8());
    }
    return table;
}

namespace {

StreamListDraft scanStreamListText(QByteArray utf8, ItemKind kind, bool maybeLatin1)
{
    StreamListDraft draft;
    // The reader needs readable spare bytes after the text; a body read in pieces usually has them.
    if (utf8.capacity() - utf8.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        utf8.reserve(utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    draft.text = utf8;
    // Must be in place before the first addSide, because nullText points at these four bytes.
    draft.side = QByteArrayLiteral("null");
    // A guess of 400 bytes per element that only saves regrowth: a 4,000,000-byte answer reserves
    // 10,000 rows, and more still fit.
    const size_t expected = size_t(utf8.size() / 400);
    draft.rows.reserve(expected);
    draft.categoryIds.reserve(expected);
    draft.radioStreamTypes.reserve(expected);

    // One reader per worker thread, kept between loads: its buffers are the size of the largest
    // answer, and fresh memory costs more than the parsing itself.
    if (startsWithByteOrderMark(utf8))
        throw Failure(QStringLiteral("invalid JSON: byte-order mark before the value"));
    thread_local ondemand::parser parser;
    ondemand::document document;
    const simdjson::error_code iterated =
        parser.iterate(draft.text.constData(), size_t(draft.text.size()), size_t(draft.text.capacity())).get(document);
    // Latin-1 converted to UTF-8 is valid, so one retry is enough, and passing false rules out
    // another. The scan starts over with a new draft because the converted text has different
    // offsets.
    if (iterated == simdjson::UTF8_ERROR && maybeLatin1)
        return scanStreamListText(QString::fromLatin1(utf8).toUtf8(), kind, false);
    check(iterated);
    ondemand::json_type type = ondemand::json_type::null;
    check(document.type().get(type));
    StreamScanner scanner(draft);
    const bool series = kind == ItemKind::Series;
    if (type == ondemand::json_type::array) {
        draft.isArray = true;
        ondemand::array array;
        check(document.get_array().get(array));
        for (auto element : array) {
            ondemand::value value;
            check(std::move(element).get(value));
            ondemand::json_type elementType = ondemand::json_type::null;
            check(value.type().get(elementType));
            if (elementType != ondemand::json_type::object) {
                // The rest is still read, so broken JSON further on is reported as such and not as
                // a wrong shape.
                draft.allObjects = false;
                scanner.validate(value);
                continue;
            }
            ondemand::object object;
            check(value.get_object().get(object));
            scanElement(scanner, object, draft, series);
        }
    } else if (type == ondemand::json_type::object) {
        ondemand::object object;
        check(document.get_object().get(object));
        // An object yields no rows: it is walked only to find errors, and isArray stays false for
        // buildXtreamItems to refuse.
        for (auto member : object) {
            ondemand::field field;
            check(std::move(member).get(field));
            std::string_view key;
            check(field.unescaped_key().get(key));
            scanner.validate(field.value());
        }
    } else {
        // A scalar document: read it whole, which checks it.
        if (type == ondemand::json_type::number) {
            double number = 0;
            check(document.get_double().get(number));
        } else if (type == ondemand::json_type::string) {
            std::string_view text;
            check(document.get_string().get(text));
        } else if (type == ondemand::json_type::boolean) {
            bool flag = false;
            check(document.get_bool().get(flag));
        } else {
            bool isNull = false;
            check(document.is_null().get(isNull));
            if (!isNull)
                throw malformed(simdjson::N_ATOM_ERROR);
        }
    }
    const char *trailing = nullptr;
    // Past the end of the text there is no current location, so success means something follows
    // the value, as in "[] 1".
    if (document.current_location().get(trailing) == simdjson::SUCCESS)
        throw malformed(simdjson::TRAILING_CONTENT);
    return draft;
}

} // namespace

StreamListDraft scanStreamList(QByteArray body, ItemKind kind)
{
    return scanStreamListText(std::move(body), kind, true);
}

QList<CatalogItem> buildXtreamItems(StreamListDraft draft, const CategoryTable &categories, ItemKind kind,
                                    const PlaylistEntry &entry)
{
    if (!draft.isArray)
        throw Failure(QStringLiteral("Lista indisponível. Confirma as credenciais no painel."));
    if (!draft.allObjects)
        throw Failure(QStringLiteral("Resposta inválida do fornecedor."));

    CatalogBatchPointer batch(new CatalogBatch);
    batch->source = CatalogBatch::Source::Xtream;
    // From here on spans are resolved through the batch, as the draft gives both buffers away; its
    // rows, categoryIds and radioStreamTypes are still used below.
    batch->text = std::move(draft.text);
    batch->side = std::move(draft.side);
    batch->entry = entry;
    batch->entryId = jsonText(entry.value(QLatin1String("id")));
    batch->streamUrlPrefix = streamUrlPrefix(entry, kind);
    // The prefix ends inside the path, so it holds the whole origin of every generated URL.
    batch->streamUrlOrigin = hostOrigin(batch->streamUrlPrefix);
    batch->servers = std::make_shared<const AccountServers>(entry);
    batch->categories = categories.categories;
    // Taken before the extra category is appended, so it is that category's index: with 12 known
    // ids, 0 to 11 are theirs and 12 is "Geral".
    const auto unknownCategory = quint32(batch->categories.size());
    batch->categories.push_back({ QStringLiteral("Geral"), qint64(categories.categories.size()) });

    // The rows are finished in place: the kept ones move to the front.
    std::vector<CatalogRow> &rows = draft.rows;
    const bool splitRadio = kind == ItemKind::Live || kind == ItemKind::Radio;
    size_t kept = 0;
    // kept never passes index, so no row is overwritten before it is read. Only rows is compacted;
    // categoryIds and radioStreamTypes stay as scanned and must be read by index.
    for (size_t index = 0; index < rows.size(); ++index) {
        const QByteArrayView categoryId = batch->view(draft.categoryIds[index]);
        const auto found = categories.slotById.find(std::string_view(categoryId.data(), size_t(categoryId.size())));
        const quint32 slot = found == categories.slotById.end() ? unknownCategory : found->second;
        if (splitRadio) {
            // The extra category has no entry in categories.radio, so the slot is tested first; a
            // stream there counts as radio only by its stream type.
            const bool radio = (slot != unknownCategory && categories.radio[slot]) || draft.radioStreamTypes[index];
            // Live and radio apply the same test with opposite outcomes, so for the same answer
            // and categories each stream lands in exactly one of them.
            if (radio != (kind == ItemKind::Radio))
                continue;
        }
        CatalogRow row = rows[index];
        row.kind = kind;
        row.category = slot;
        const TextSpan directSource = row.url;
        // Until now url held the raw direct source. From here it holds an accepted address or
        // nothing, and GeneratedUrl stays set unless a source is accepted.
        row.url = TextSpan();
        row.flags |= CatalogRow::GeneratedUrl;
        if (!directSource.isEmpty()) {
            const QByteArrayView source = batch->view(directSource);
            if (isCanonicalStreamUrl(std::string_view(source.data(), size_t(source.size())))) {
                row.url = directSource;
                row.flags &= ~CatalogRow::GeneratedUrl;
            } else if (const auto accepted = validDirectSourceText(QString::fromUtf8(source))) {
                // Adding to the side buffer can move it, so source and categoryId must not be read
                // after this line.
                row.url = batch->addSide(*accepted);
                row.flags &= ~CatalogRow::GeneratedUrl;
            }
        }
        rows[kept++] = row;
    }
    rows.resize(kept);
    // Reallocates only when the spare room exceeds a quarter of the kept rows: with 1,000 rows a
    // capacity of 1,250 stays and 1,251 is shrunk.
    if (rows.capacity() > kept + kept / 4)
        rows.shrink_to_fit();
    batch->rows = std::move(rows);
    return itemsOfBatch(batch);
}
