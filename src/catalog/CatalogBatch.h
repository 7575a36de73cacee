#pragma once

#include "catalog/ArchiveInfo.h"
#include "catalog/PlaylistEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QMap>
#include <QSharedData>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AccountServers;

enum class ItemKind : quint8 { Live, Vod, Series, Radio };

QString kindName(ItemKind kind);
std::optional<ItemKind> kindFromName(QStringView name);

// A stretch of text inside a batch: in the shared text, or (high bit of the offset) in the side
// buffer that holds the few values which had to be rewritten (unescaped strings, normalised URLs).
struct TextSpan
{
    static constexpr quint32 SideBit = 0x80000000u;
    quint32 offset = 0;
    quint32 length = 0;
    bool isEmpty() const { return length == 0; }
};

struct CatalogRow
{
    enum Flag : quint8 {
        GeneratedUrl = 1,     // url is the stream URL built from the entry (Xtream)
        Untitled = 2,         // "Sem título"
        NumberedTitle = 4,    // "Canal " + (row + 1)
        Adult = 8,
        DefaultExtension = 16, // "ts" for live and radio, "mp4" otherwise
        XtreamArchive = 32,    // "tv_archive" 1: `archive` holds "tv_archive_duration"
        PlaylistArchive = 64   // the archive is the batch's `playlistArchive`
    };
    TextSpan title;
    TextSpan url;       // resolved address (M3U), accepted direct source (Xtream) or the full URL (explicit rows)
    TextSpan logo;
    TextSpan epg;
    TextSpan streamId;  // Xtream stream id; the whole id for explicit rows
    TextSpan extension; // Xtream container extension
    TextSpan number;    // the channel number as the source gives it (M3U tvg-chno, Xtream num)
    TextSpan archive;   // the archive's days (Xtream), or ArchiveInfo's text form (M3U, explicit rows)
    quint32 category = 0; // index into the batch's categories
    quint32 headers = 0;  // index into the batch's header sets; 0 is the empty set
    ItemKind kind = ItemKind::Live;
    quint8 flags = 0;
};

// The one immutable result of a load: the text the items were read from, one small row per item
// and the tables the rows point into. Items are handles to a batch and a row, so 100,000 items
// cost one row each and share everything else. Only `recordedHosts` changes after the batch is
// built, on the event loop, when a request made for an item found a working host.
class CatalogBatch : public QSharedData
{
public:
    enum class Source : quint8 {
        M3u,     // id and url are the resolved address; playlist is the loader's entry
        Xtream,  // id and generated URLs are built from the entry; playlist adds "_streamId"/"_generatedUrl"
        Explicit // id and url are stored; playlist is the owner item's, or the stored entry
    };
    struct Category
    {
        QString name;
        qint64 order = 0;
    };

    Source source = Source::Explicit;
    QByteArray text; // UTF-8, usually the downloaded body itself
    QByteArray side;
    std::vector<CatalogRow> rows;
    std::vector<Category> categories;
    std::vector<QMap<QString, QString>> headerSets { {} };
    std::optional<PlaylistEntry> entry;
    QString entryId;            // text form of the entry's "id" (Xtream ids)
    QString streamUrlPrefix;    // host/segment/user/password/ of generated URLs (Xtream)
    QString streamUrlOrigin;    // the origin of every generated URL (Xtream)
    std::shared_ptr<const AccountServers> servers; // the entry's servers, read once (Xtream)
    QString explicitKind;       // kind text of explicit rows whose kind is none of the four
    ArchiveInfo playlistArchive; // the archive an M3U header line gives every channel (M3U)
    QExplicitlySharedDataPointer<CatalogBatch> owner; // explicit rows: the item whose playlist they share
    quint32 ownerRow = 0;
    mutable QHash<quint32, QString> recordedHosts;

    QByteArrayView view(TextSpan span) const
    {
        if (span.offset & TextSpan::SideBit)
            return QByteArrayView(side.constData() + (span.offset & ~TextSpan::SideBit), span.length);
        return QByteArrayView(text.constData() + span.offset, span.length);
    }
    QString string(TextSpan span) const { return QString::fromUtf8(view(span)); }

    TextSpan addSide(QByteArrayView bytes)
    {
        TextSpan span { quint32(side.size()) | TextSpan::SideBit, quint32(bytes.size()) };
        side.append(bytes);
        return span;
    }
    TextSpan addSide(const QString &string) { return addSide(QByteArrayView(string.toUtf8())); }
    TextSpan textSpan(const char *begin, qsizetype length) const
    {
        return TextSpan { quint32(begin - text.constData()), quint32(length) };
    }
};

using CatalogBatchPointer = QExplicitlySharedDataPointer<CatalogBatch>;
