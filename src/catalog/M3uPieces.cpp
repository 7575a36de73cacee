/*
 * Cuts a large playlist text into stretches at entry lines and merges the batches read from them
 * into the first batch. The piece count feeds the bounds, and each later batch then goes through
 * the join. Batches must be appended in text order, because category slots and index shifts depend
 * on what has been joined so far.
 */
#include "catalog/M3uPieces.h"

#include <QByteArrayView>

#include <algorithm>
#include <thread>

namespace {

constexpr qsizetype smallestPiece = 4 * 1024 * 1024;
constexpr int mostPieces = 4;

// The first line start at or after `from` that begins an entry, or the text's size.
qsizetype entryLineFrom(const QByteArray &text, qsizetype from)
{
    static constexpr QByteArrayView entryLine("\n#EXTINF:");
    // Searching from one byte earlier finds an entry line that starts exactly at `from`, since the
    // match begins at the line feed before it.
    const qsizetype found = QByteArrayView(text).indexOf(entryLine, std::max<qsizetype>(from - 1, 0));
    return found < 0 ? text.size() : found + 1;
}

} // namespace

int m3uPieceCount(qsizetype textSize)
{
    // This may be 0 when the count is unknown; the final maximum then still gives one piece.
    const auto processors = int(std::thread::hardware_concurrency());
    // A text of 10 MiB gives 10 / 4 = 2, so at most two pieces.
    const auto bySize = int(std::min<qsizetype>(textSize / smallestPiece, mostPieces));
    return std::max(1, std::min(processors, bySize));
}

std::vector<qsizetype> m3uPieceBounds(const QByteArray &text, int pieces)
{
    std::vector<qsizetype> bounds { 0 };
    for (int piece = 1; piece < pieces; ++piece) {
        const qsizetype begin = entryLineFrom(text, text.size() / pieces * piece);
        // Two targets inside one long entry find the same next line; the strict comparison drops
        // the repeat, so no stretch is empty.
        if (begin > bounds.back() && begin < text.size())
            bounds.push_back(begin);
    }
    bounds.push_back(text.size());
    return bounds;
}

M3uPieceJoin::M3uPieceJoin(CatalogBatch &whole, const std::vector<std::string_view> &categoryNames)
    : m_whole(whole)
{
    // Seeding in category order makes each slot equal its index in `m_whole.categories`. The table
    // keeps views, so the text behind the names must outlive the join.
    for (const std::string_view name : categoryNames)
        m_groups.findOrAdd(name);
}

void M3uPieceJoin::append(CatalogBatch &piece, const std::vector<std::string_view> &categoryNames)
{
    std::vector<quint32> joinedSlots;
    joinedSlots.reserve(categoryNames.size());
    for (size_t slot = 0; slot < categoryNames.size(); ++slot) {
        const quint32 joined = m_groups.findOrAdd(categoryNames[slot]);
        // A slot equal to the category count means the name is new to the whole.
        if (joined == m_whole.categories.size())
            m_whole.categories.push_back({ piece.categories[slot].name, qint64(joined) });
        joinedSlots.push_back(joined);
    }

    // Header set 0 is the empty set in every batch.
    const auto headerShift = quint32(m_whole.headerSets.size() - 1);
    // With 3 sets in the whole the shift is 2, so the piece's set 1 becomes 3, the first one
    // appended.
    m_whole.headerSets.insert(m_whole.headerSets.end(), piece.headerSets.begin() + 1, piece.headerSets.end());
    const auto sideShift = quint32(m_whole.side.size());
    m_whole.side.append(piece.side);
    // Spans without the bit do not point into `side` and keep their offsets.
    const auto shiftSide = [sideShift](TextSpan &span) {
        if (span.offset & TextSpan::SideBit)
            span.offset += sideShift;
    };

    m_whole.rows.reserve(m_whole.rows.size() + piece.rows.size());
    for (CatalogRow row : piece.rows) {
        row.category = joinedSlots[row.category];
        if (row.headers != 0)
            row.headers += headerShift;
        for (TextSpan *span : { &row.title, &row.url, &row.logo, &row.epg, &row.streamId, &row.extension, &row.number,
                 &row.archive })
            shiftSide(*span);
        m_whole.rows.push_back(row);
    }
}
