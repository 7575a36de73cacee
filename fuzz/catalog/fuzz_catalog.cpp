// The catalogue readers over arbitrary bytes. The first byte chooses the reader:
//   0: M3U playlist (every field of every item read, alternatives included; addresses taken by
//      the fast path must be those QUrl writes back)
//   1: Xtream stream list of each kind, built into items
//   2: series episodes
#include "catalog/Episodes.h"
#include "catalog/M3uParser.h"
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"
#include "net/Failure.h"

#include <QJsonArray>

#include <cstdint>
#include <cstdlib>

namespace {

void readEverything(const QList<CatalogItem> &items)
{
    for (const CatalogItem &item : items) {
        const CatalogItem::Fields fields = item.fields();
        (void)item.alternativeUrls();
        if (fields.id.isNull() && !fields.url.isNull())
            std::abort();
    }
}

void m3u(const QByteArray &bytes)
{
    const QUrl base(QStringLiteral("http://lists.example/dir/list.m3u"));
    const QList<CatalogItem> items = parseM3uUtf8(bodyAsUtf8(bytes), base);
    readEverything(items);
    for (const CatalogItem &item : items) {
        const QByteArray url = item.url().toUtf8();
        if (isCanonicalStreamUrl(std::string_view(url.constData(), size_t(url.size())))
            && base.resolved(QUrl(item.url())).toString(QUrl::FullyEncoded) != item.url())
            std::abort();
    }
}

PlaylistEntry account()
{
    return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p") },
                           { QStringLiteral("type"), QStringLiteral("xtream") },
                           { QStringLiteral("host"), QStringLiteral("http://a.example") },
                           { QStringLiteral("hosts"), QJsonArray { QStringLiteral("http://b.example") } },
                           { QStringLiteral("username"), QStringLiteral("u") },
                           { QStringLiteral("password"), QStringLiteral("p") } };
}

void xtream(const QByteArray &bytes)
{
    for (const ItemKind kind : { ItemKind::Live, ItemKind::Vod, ItemKind::Series, ItemKind::Radio }) {
        try {
            readEverything(buildXtreamItems(scanStreamList(bodyAsUtf8(bytes), kind), CategoryTable(), kind, account()));
        } catch (const Failure &) {
        }
    }
}

void episodes(const QByteArray &bytes)
{
    const QList<CatalogItem> series = buildXtreamItems(scanStreamList(QByteArrayLiteral("[{\"series_id\": 1}]"), ItemKind::Series),
                                                       CategoryTable(), ItemKind::Series, account());
    try {
        readEverything(buildEpisodes(series.first(), bodyAsUtf8(bytes)));
    } catch (const Failure &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        m3u(bytes);
        break;
    case 1:
        xtream(bytes);
        break;
    default:
        episodes(bytes);
        break;
    }
    return 0;
}
