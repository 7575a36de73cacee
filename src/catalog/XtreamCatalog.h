#pragma once

#include "catalog/CatalogItem.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The category maps of one load, keyed by the text form of "category_id": each id's name (a
// repeated id takes the later name) and order number (the number of distinct ids recorded
// before the element, so a repeated id gets a new, higher number).
struct CategoryTable
{
    // Category ids are a few digits: a byte-at-a-time hash (FNV-1a) costs less than the library's.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            uint64_t code = 0xCBF29CE484222325ull;
            for (const char c : text)
                code = (code ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
            return size_t(code);
        }
    };
    std::vector<CatalogBatch::Category> categories; // one per distinct id
    std::vector<bool> radio;                        // the category's name marks radio stations
    std::unordered_map<std::string, quint32, Hash, std::equal_to<>> slotById;

    // An answer that is not an array gives empty maps.
    static CategoryTable fromAnswer(const QJsonValue &answer);
};

// A stream list read once, on any thread: every element checked as JSON, the members the items
// need located in the text (or copied to the side buffer when they had to be rewritten).
struct StreamListDraft
{
    QByteArray text; // the answer, padded for the JSON reader
    QByteArray side;
    // Title, logo, epg, stream id, extension and their flags; `url` holds the text form of
    // "direct_source" until the items are built.
    std::vector<CatalogRow> rows;
    std::vector<TextSpan> categoryIds;   // text form of each row's "category_id"
    std::vector<bool> radioStreamTypes;  // "stream_type" is exactly "radio"
    bool isArray = false;
    bool allObjects = true;
};

// Reads a streams answer for the kind (series lists use "series_id" and "cover"). Throws Failure
// ("invalid JSON: ...") when the text is not JSON; any other shape is recorded in the draft.
// The body is read as UTF-8 when it is valid UTF-8 and as Latin-1 otherwise; the reader's own
// check of the text decides, so a valid body is looked over once.
StreamListDraft scanStreamList(QByteArray body, ItemKind kind);

// The items of one Xtream load, in the order of the answer: for "live" the streams that are not
// radio stations, for "radio" those that are, for "vod" and "series" all. Throws Failure when the
// answer is not an array or holds an element that is not an object.
QList<CatalogItem> buildXtreamItems(StreamListDraft draft, const CategoryTable &categories, ItemKind kind,
                                    const PlaylistEntry &entry);
