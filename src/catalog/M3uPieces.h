#pragma once

#include "catalog/CatalogBatch.h"
#include "catalog/NameSlots.h"

#include <string_view>
#include <vector>

// A large playlist is read in stretches at once. A stretch starts at a line that begins with
// "#EXTINF:", where the reading holds nothing over from the lines before it: such a line
// replaces every value that earlier lines could have set for the next entry.

// How many stretches suit a text of this size on this machine: one per processor, up to four,
// none smaller than four mebibytes.
int m3uPieceCount(qsizetype textSize);

// The offsets where the stretches begin, then the text's size: at least one stretch, at most
// `pieces`, cut near equal sizes (fewer when the text has too few entry lines to cut at).
std::vector<qsizetype> m3uPieceBounds(const QByteArray &text, int pieces);

// Joins the batches read from the stretches of one text, in order, into the first one: categories
// are renumbered in the order the whole text first gives them an item (each stretch numbers its
// own that way), header sets and rewritten values are appended and the rows pointed at them.
class M3uPieceJoin
{
public:
    M3uPieceJoin(CatalogBatch &whole, const std::vector<std::string_view> &categoryNames);

    void append(CatalogBatch &piece, const std::vector<std::string_view> &categoryNames);

private:
    CatalogBatch &m_whole;
    NameSlots m_groups;
};
