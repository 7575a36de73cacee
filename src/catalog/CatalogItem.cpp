/*
 * Turns a row of a shared batch into the values of one item, building strings when they are asked
 * for. The accessors follow the row's spans, flags and table indexes, and choose by the batch's
 * source between stored text and text put together from the load's entry. Playlist questions go to
 * the owner item when the batch has one, so episodes and their series see the same entry and
 * recorded host. alternativeUrls() brings these parts together into the list of addresses to try.
 * The one thing written after construction is the batch's recordedHosts.
 */
#include "catalog/CatalogItem.h"

#include "catalog/AccountServers.h"
#include "catalog/StreamAddress.h"

QString kindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Live:
        return QStringLiteral("live");
    case ItemKind::Vod:
        return QStringLiteral("vod");
    case ItemKind::Series:
        return QStringLiteral("series");
    case ItemKind::Radio:
        return QStringLiteral("radio");
    }
    return QStringLiteral("live");
}

std::optional<ItemKind> kindFromName(QStringView name)
{
    if (name == u"live")
        return ItemKind::Live;
    if (name == u"vod")
        return ItemKind::Vod;
    if (name == u"series")
        return ItemKind::Series;
    if (name == u"radio")
        return ItemKind::Radio;
    return std::nullopt;
}

namespace {

// The batch behind default-constructed items, made once and shared by them. It needs its one row
// and one category because the accessors index both without a check: row 0 and category 0 must
// exist even for an empty item.
const CatalogBatchPointer &emptyBatch()
{
    static const CatalogBatchPointer batch = [] {
        CatalogBatchPointer made(new CatalogBatch);
        made->rows.emplace_back();
        made->categories.push_back({});
        return made;
    }();
    return batch;
}

} // namespace

CatalogItem::CatalogItem()
    : m_batch(emptyBatch())
{ }

// Builds a batch of a single row whose strings all live in the side buffer. The id goes into
// streamId, which is where id() looks for explicit rows.
CatalogItem::CatalogItem(const Fields &fields)
{
    CatalogBatchPointer batch(new CatalogBatch);
    batch->source = CatalogBatch::Source::Explicit;
    CatalogRow row;
    row.streamId = batch->addSide(fields.id);
    row.title = batch->addSide(fields.title);
    row.url = batch->addSide(fields.url);
    row.logo = batch->addSide(fields.logo);
    row.epg = batch->addSide(fields.epgChannelId);
    row.number = batch->addSide(fields.channelNumber);
    row.archive = batch->addSide(fields.archive.toText());
    // A kind outside the four leaves the row at Live and keeps its own text in the batch, so
    // itemKind() says Live while kind() returns the text as given.
    if (const auto kind = kindFromName(fields.kind))
        row.kind = *kind;
    else
        batch->explicitKind = fields.kind;
    if (fields.adult)
        row.flags |= CatalogRow::Adult;
    batch->categories.push_back({ fields.category, fields.categoryIndex });
    // Header set 0 is the empty set each batch starts with, so a set of the item's own lands at
    // index 1.
    if (!fields.headers.isEmpty()) {
        batch->headerSets.push_back(fields.headers);
        row.headers = 1;
    }
    batch->entry = fields.playlist;
    batch->rows.push_back(row);
    m_batch = std::move(batch);
}

QList<CatalogItem> itemsOfBatch(const CatalogBatchPointer &batch, std::optional<ItemKind> keep)
{
    QList<CatalogItem> items;
    const auto rowCount = quint32(batch->rows.size());
    items.reserve(rowCount);
    // Items keep their row number in the batch even when others are filtered out. Numbered titles
    // and recorded hosts depend on it: the item of row 4 is "Canal 5" whatever `keep` drops.
    for (quint32 row = 0; row < rowCount; ++row) {
        if (!keep || batch->rows[row].kind == *keep)
            items.append(CatalogItem(batch, row));
    }
    return items;
}

// Since equality compares ids, this decides which items count as the same: two M3U rows with the
// same address are equal. An Xtream id joins three parts, as in "7:vod:42" for entry id 7 and
// stream 42, so a film and a channel with the same stream number stay apart.
QString CatalogItem::id() const
{
    const CatalogRow &row = rowData();
    switch (m_batch->source) {
    case CatalogBatch::Source::M3u:
        return m_batch->string(row.url);
    case CatalogBatch::Source::Xtream:
        return m_batch->entryId % u':' % kindName(row.kind) % u':' % m_batch->string(row.streamId);
    case CatalogBatch::Source::Explicit:
        break;
    }
    return m_batch->string(row.streamId);
}

QString CatalogItem::title() const
{
    const CatalogRow &row = rowData();
    if (row.flags & CatalogRow::Untitled)
        return QStringLiteral("Sem título");
    if (row.flags & CatalogRow::NumberedTitle)
        return QStringLiteral("Canal ") + QString::number(qint64(m_row) + 1);
    return m_batch->string(row.title);
}

QString CatalogItem::url() const
{
    const CatalogRow &row = rowData();
    if (m_batch->source == CatalogBatch::Source::Xtream && row.kind == ItemKind::Series)
        return {}; // a series has no stream of its own: its episodes carry the URLs
    if (m_batch->source == CatalogBatch::Source::Xtream && (row.flags & CatalogRow::GeneratedUrl)) {
        // A row without an extension of its own takes the default of its kind: stream 42 ends in
        // "42.mp4" for a film and in "42.ts" for live and radio. The id is encoded because it
        // becomes part of a path.
        const QString extension = (row.flags & CatalogRow::DefaultExtension)
            ? (row.kind == ItemKind::Vod ? QStringLiteral("mp4") : QStringLiteral("ts"))
            : m_batch->string(row.extension);
        return m_batch->streamUrlPrefix % encodeUriComponent(m_batch->string(row.streamId)) % u'.'
            % extension;
    }
    return m_batch->string(row.url);
}

QString CatalogItem::category() const
{
    return m_batch->categories[rowData().category].name;
}

QString CatalogItem::logo() const
{
    return m_batch->string(rowData().logo);
}

QString CatalogItem::kind() const
{
    // The test is for null, not for empty: a null kind given in Fields comes back as "live", an
    // empty but non-null one as it is.
    if (!m_batch->explicitKind.isNull())
        return m_batch->explicitKind;
    return kindName(rowData().kind);
}

ItemKind CatalogItem::itemKind() const
{
    return rowData().kind;
}

// Climbs from owner to owner until a batch without one, as the other playlist methods do; the
// entry is looked for there.
bool CatalogItem::hasPlaylist() const
{
    if (m_batch->owner)
        return CatalogItem(m_batch->owner, m_batch->ownerRow).hasPlaylist();
    return m_batch->entry.has_value();
}

const PlaylistEntry *CatalogItem::playlistEntry() const
{
    if (m_batch->owner)
        return CatalogItem(m_batch->owner, m_batch->ownerRow).playlistEntry();
    return m_batch->entry ? &*m_batch->entry : nullptr;
}

CatalogItem::PlaylistAdditions CatalogItem::playlistAdditions() const
{
    // The owner is asked before this item's own row is read. An episode therefore reports the
    // stream id and host of its series, not its own.
    if (m_batch->owner)
        return CatalogItem(m_batch->owner, m_batch->ownerRow).playlistAdditions();
    PlaylistAdditions added;
    const CatalogRow &row = rowData();
    if (m_batch->source == CatalogBatch::Source::Xtream) {
        added.xtream = true;
        added.streamId = m_batch->string(row.streamId);
        added.generatedUrl = row.flags & CatalogRow::GeneratedUrl;
    }
    const auto recorded = m_batch->recordedHosts.constFind(m_row);
    if (recorded != m_batch->recordedHosts.cend())
        added.host = *recorded;
    return added;
}

std::optional<PlaylistEntry> CatalogItem::playlist() const
{
    const PlaylistEntry *base = playlistEntry();
    if (!base)
        return std::nullopt;
    // Works on a copy, since the base entry is shared by the whole load. The recorded host goes in
    // last and so is the host a reader of the copy finds.
    PlaylistEntry entry = *base;
    const PlaylistAdditions added = playlistAdditions();
    if (added.xtream) {
        entry.insert(QLatin1String("_streamId"), added.streamId);
        entry.insert(QLatin1String("_generatedUrl"), added.generatedUrl);
    }
    if (added.host)
        entry.insert(QLatin1String("host"), *added.host);
    return entry;
}

void CatalogItem::recordHost(const QString &host) const
{
    if (m_batch->owner) {
        CatalogItem(m_batch->owner, m_batch->ownerRow).recordHost(host);
        return;
    }
    // The batch pointer is explicitly shared and does not detach, so the write is seen through
    // each copy of the item. The row is the key, which keeps hosts of neighbouring items apart.
    m_batch->recordedHosts.insert(m_row, host);
}

qint64 CatalogItem::categoryIndex() const
{
    return m_batch->categories[rowData().category].order;
}

bool CatalogItem::adult() const
{
    return rowData().flags & CatalogRow::Adult;
}

QString CatalogItem::epgChannelId() const
{
    return m_batch->string(rowData().epg);
}

std::optional<quint32> CatalogItem::channelNumber() const
{
    // Whole numbers only: "7", "007" and " 12 " count; "0", "7a", "1.5" and numbers past a million
    // do not.
    const QByteArrayView text = m_batch->view(rowData().number).trimmed();
    // At most twelve digits get through, so the quint64 below cannot overflow before the range
    // check: the largest value it can reach is 999,999,999,999.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    quint64 number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + quint64(digit - '0');
    }
    if (number == 0 || number > 1'000'000)
        return std::nullopt;
    return quint32(number);
}

QMap<QString, QString> CatalogItem::headers() const
{
    return m_batch->headerSets[rowData().headers];
}

// Flattens the item into plain values, ready for an explicit item: generated addresses and titles
// become stored text, and the playlist includes its additions. The channel number is passed as raw
// text because channelNumber() would drop something like "7a". The values must stay in the order
// in which Fields declares its members.
CatalogItem::Fields CatalogItem::fields() const
{
    return Fields { id(), title(), url(), category(), logo(), kind(), playlist(), categoryIndex(), adult(),
        epgChannelId(), headers(), m_batch->string(rowData().number), archive() };
}

ArchiveInfo CatalogItem::archive() const
{
    const CatalogRow &row = rowData();
    // The flag is tested before the row's own text, which may be empty when the header line's
    // archive applies.
    if (row.flags & CatalogRow::PlaylistArchive)
        return m_batch->playlistArchive;
    if (row.archive.isEmpty())
        return {};
    const QString text = m_batch->string(row.archive);
    if (!(row.flags & CatalogRow::XtreamArchive))
        return ArchiveInfo::fromText(text);
    ArchiveInfo archive;
    // "7" gives an Xtream archive of seven days. "0" keeps the form with no days, which isUsable()
    // refuses, and text that is not a number leaves the form at None.
    if (const std::optional<int> days = ArchiveInfo::daysFromText(text)) {
        archive.form = ArchiveInfo::Form::Xtream;
        archive.days = *days;
    }
    return archive;
}

namespace {

// Where the path of an absolute address starts and ends (the query and fragment excluded).
std::pair<qsizetype, qsizetype> pathRange(const QString &url)
{
    const qsizetype authority = url.indexOf(u"://");
    if (authority < 0)
        return { -1, -1 };
    qsizetype start = authority + 3;
    while (start < url.size() && url[start] != u'/' && url[start] != u'?' && url[start] != u'#')
        ++start;
    qsizetype end = start;
    while (end < url.size() && url[end] != u'?' && url[end] != u'#')
        ++end;
    return { start, end };
}

} // namespace

QStringList CatalogItem::alternativeUrls() const
{
    const QString own = url();
    QStringList urls { own };
    const ItemKind itemKind = rowData().kind;
    // An Xtream item reads the servers of its load, unless a host answered for it: that host then
    // leads its own list.
    const bool loadServers = m_batch->source == CatalogBatch::Source::Xtream && m_batch->servers
        && !m_batch->recordedHosts.contains(m_row);
    std::optional<PlaylistEntry> entry;
    // The entry is copied just for items that need it; the others take the flag from their row and
    // the servers from the batch.
    if (!loadServers)
        entry = playlist();
    const bool generated = loadServers
        ? bool(rowData().flags & CatalogRow::GeneratedUrl)
        : entry && entry->value(QLatin1String("_generatedUrl")) == QJsonValue(true);

    // A live stream is offered in both transport forms: MPEG-TS and HLS.
    if ((itemKind == ItemKind::Live || itemKind == ItemKind::Radio) && generated) {
        // Swaps the ending inside the path and leaves the query alone: "/live/1.ts?x=1" also gives
        // "/live/1.m3u8?x=1". This has to come before the move to other servers, so that both
        // forms are moved: with two other servers the list grows from two addresses to six.
        const auto [start, end] = pathRange(own);
        if (start >= 0) {
            const QStringView path = QStringView(own).mid(start, end - start);
            if (path.endsWith(u".ts"))
                urls.append(own.left(end - 3) % u".m3u8" % QStringView(own).mid(end));
            else if (path.endsWith(u".m3u8"))
                urls.append(own.left(end - 5) % u".ts" % QStringView(own).mid(end));
        }
    }

    // The account's other servers serve the same paths.
    if (generated || itemKind == ItemKind::Series) {
        // Declared outside the choice below because `read` may refer to it until the end of the
        // block.
        const AccountServers servers
            = loadServers ? AccountServers() : (entry ? AccountServers(*entry) : AccountServers());
        const AccountServers &read = loadServers ? *m_batch->servers : servers;
        // The origin to leave out is already known for generated addresses of a load, which saves
        // parsing one address per item.
        if (read.isXtream() && !read.isEmpty())
            read.appendMoved(urls,
                loadServers && generated && itemKind != ItemKind::Series ? m_batch->streamUrlOrigin
                                                                         : hostOrigin(own));
    }

    // The first of equal addresses is kept, so the item's own url stays in front.
    urls.removeDuplicates();
    return urls;
}
