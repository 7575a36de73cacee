#include "catalog/CatalogItem.h"
#include "catalog/Episodes.h"
#include "catalog/XtreamCatalog.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

PlaylistEntry account(const QJsonArray &hosts = { u"http://b.example:81"_s })
{
    return PlaylistEntry { { u"id"_s, u"p1"_s },          { u"type"_s, u"xtream"_s },   { u"host"_s, u"http://a.example"_s },
                           { u"hosts"_s, hosts },          { u"username"_s, u"u"_s },     { u"password"_s, u"p"_s } };
}

CatalogItem xtreamItem(const QByteArray &stream, ItemKind kind, const PlaylistEntry &entry = account())
{
    const auto items = buildXtreamItems(scanStreamList('[' + stream + ']', kind), CategoryTable(), kind, entry);
    return items.first();
}

} // namespace

class TestCatalogItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsRoundTrip()
    {
        CatalogItem::Fields fields { u"id1"_s, u"Título"_s, u"http://s/1.ts"_s, u"Cat"_s, u"L"_s, u"radio"_s,
                                     PlaylistEntry { { u"type"_s, u"m3u"_s } }, -3, true, u"e"_s,
                                     { { u"Referer"_s, u"r"_s } } };
        const CatalogItem item(fields);
        QCOMPARE(item.id(), u"id1"_s);
        QCOMPARE(item.title(), u"Título"_s);
        QCOMPARE(item.kind(), u"radio"_s);
        QCOMPARE(item.categoryIndex(), -3);
        QVERIFY(item.adult());
        QCOMPARE(item.headers().value(u"Referer"_s), u"r"_s);
        QCOMPARE(item.fields().playlist, fields.playlist);
        QVERIFY(item == CatalogItem(CatalogItem::Fields { .id = u"id1"_s }));
        QVERIFY(!CatalogItem().hasPlaylist());
        QCOMPARE(CatalogItem().id(), QString());
    }

    void liveAlternativesCoverBothFormsOnEveryServer()
    {
        const CatalogItem item = xtreamItem("{\"stream_id\": 1}", ItemKind::Live);
        QCOMPARE(item.alternativeUrls(),
                 QStringList({ u"http://a.example/live/u/p/1.ts"_s, u"http://a.example/live/u/p/1.m3u8"_s,
                               u"http://b.example:81/live/u/p/1.ts"_s, u"http://b.example:81/live/u/p/1.m3u8"_s }));
    }

    // Further hosts are tried in the order the entry lists them, each once, none on the item's own origin.
    void furtherHostsKeepTheirOrder_data()
    {
        QTest::addColumn<QJsonArray>("hosts");
        QTest::addColumn<QStringList>("urls");
        const auto both = [](const QString &origin) {
            return QStringList { origin + u"/live/u/p/1.ts"_s, origin + u"/live/u/p/1.m3u8"_s };
        };
        const QStringList own = both(u"http://a.example"_s);
        QTest::newRow("two further hosts") << QJsonArray { u"http://b.example:81"_s,
            u"http://c.example"_s } << own + both(u"http://b.example:81"_s) + both(u"http://c.example"_s);
        QTest::newRow("a duplicate between them")
            << QJsonArray { u"http://b.example:81"_s, u"http://b.example:81"_s, u"http://c.example"_s }
            << own + both(u"http://b.example:81"_s) + both(u"http://c.example"_s);
        QTest::newRow("the same origin between them")
            << QJsonArray { u"http://b.example:81"_s, u"http://a.example:80"_s, u"http://c.example"_s }
            << own + both(u"http://b.example:81"_s) + both(u"http://c.example"_s);
        QTest::newRow("three further hosts") << QJsonArray {
            u"http://d.example"_s, u"http://a.example"_s, u"http://c.example"_s, u"https://b.example"_s
        } << own + both(u"http://d.example"_s) + both(u"http://c.example"_s) + both(u"https://b.example"_s);
    }
    void furtherHostsKeepTheirOrder()
    {
        QFETCH(QJsonArray, hosts);
        QFETCH(QStringList, urls);
        QCOMPARE(xtreamItem("{\"stream_id\": 1}", ItemKind::Live, account(hosts)).alternativeUrls(), urls);
    }

    // An address moved onto another server keeps that server's scheme, credentials, port and
    // fragment, and takes the item's path and query; awkward stream ids and extensions included.
    void movedAddressesKeepTheServersForm_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("moved");
        const QByteArray plain = "{\"stream_id\": 1}";
        QTest::newRow("port") << u"http://b.example:8080"_s << plain
                              << QStringList { u"http://b.example:8080/live/u/p/1.ts"_s,
                                     u"http://b.example:8080/live/u/p/1.m3u8"_s };
        QTest::newRow("default port") << u"https://b.example:443"_s << plain
                                      << QStringList { u"https://b.example:443/live/u/p/1.ts"_s,
                                             u"https://b.example:443/live/u/p/1.m3u8"_s };
        QTest::newRow("upper-case host and scheme")
            << u"HTTP://B.Example"_s << plain
            << QStringList { u"http://b.example/live/u/p/1.ts"_s, u"http://b.example/live/u/p/1.m3u8"_s };
        QTest::newRow("credentials") << u"http://x:y%20z@b.example"_s << plain
                                     << QStringList { u"http://x:y%20z@b.example/live/u/p/1.ts"_s,
                                            u"http://x:y%20z@b.example/live/u/p/1.m3u8"_s };
        QTest::newRow("path, query and fragment of the server")
            << u"http://b.example/base/?k=v#f"_s << plain
            << QStringList { u"http://b.example/live/u/p/1.ts#f"_s, u"http://b.example/live/u/p/1.m3u8#f"_s };
        QTest::newRow("IPv6") << u"http://[::1]:81"_s << plain
                              << QStringList { u"http://[::1]:81/live/u/p/1.ts"_s,
                                     u"http://[::1]:81/live/u/p/1.m3u8"_s };
        QTest::newRow("id that needs escaping")
            << u"http://b.example"_s << QByteArray("{\"stream_id\": \"a b/é?\"}")
            << QStringList { u"http://b.example/live/u/p/a%20b%2F%C3%A9%3F.ts"_s,
                   u"http://b.example/live/u/p/a%20b%2F%C3%A9%3F.m3u8"_s };
        QTest::newRow("extension with a query")
            << u"http://b.example"_s
            << QByteArray("{\"stream_id\": 1, \"container_extension\": \"ts?t=1 2\"}")
            << QStringList { u"http://b.example/live/u/p/1.ts?t=1%202"_s,
                   u"http://b.example/live/u/p/1.m3u8?t=1%202"_s };
        QTest::newRow("extension with a fragment")
            << u"http://b.example"_s << QByteArray("{\"stream_id\": 1, \"container_extension\": \"ts#x\"}")
            << QStringList { u"http://b.example/live/u/p/1.ts"_s, u"http://b.example/live/u/p/1.m3u8"_s };
    }
    void movedAddressesKeepTheServersForm()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, moved);
        const CatalogItem item = xtreamItem(stream, ItemKind::Live, account({ server }));
        const QStringList urls = item.alternativeUrls();
        QCOMPARE(urls.mid(urls.size() - moved.size()), moved);
    }

    // A host that answered for an item goes first in that item's list of servers, and only in its own.
    void aRecordedHostLeadsTheItemsServers()
    {
        const auto items = buildXtreamItems(
            scanStreamList("[{\"stream_id\": 1}, {\"stream_id\": 2}]", ItemKind::Vod), CategoryTable(),
            ItemKind::Vod, account({ u"http://a.example"_s, u"http://b.example"_s, u"http://c.example"_s }));
        items.at(0).recordHost(u"http://c.example"_s);
        QCOMPARE(items.at(0).alternativeUrls(),
            QStringList({ u"http://a.example/movie/u/p/1.mp4"_s, u"http://c.example/movie/u/p/1.mp4"_s,
                u"http://b.example/movie/u/p/1.mp4"_s }));
        QCOMPARE(items.at(1).alternativeUrls(),
            QStringList({ u"http://a.example/movie/u/p/2.mp4"_s, u"http://b.example/movie/u/p/2.mp4"_s,
                u"http://c.example/movie/u/p/2.mp4"_s }));
    }

    // A series has no address of its own: every server of the account is offered, its own included.
    void aSeriesOffersEveryServer()
    {
        QCOMPARE(xtreamItem("{\"series_id\": 7}", ItemKind::Series).alternativeUrls(),
            QStringList({ QString(), u"http://a.example"_s, u"http://b.example:81"_s }));
    }

    void hlsLiveGetsTheTsFormSecond()
    {
        const CatalogItem item = xtreamItem("{\"stream_id\": 1, \"stream_type\": \"radio\", \"container_extension\": \"m3u8\"}", ItemKind::Radio,
                                            account({}));
        QCOMPARE(item.alternativeUrls(),
                 QStringList({ u"http://a.example/live/u/p/1.m3u8"_s, u"http://a.example/live/u/p/1.ts"_s }));
    }

    void filmsGetOneUrlPerFurtherHostOnly()
    {
        const CatalogItem item = xtreamItem("{\"stream_id\": 1, \"container_extension\": \"mp4\"}", ItemKind::Vod,
                                            account({ u"http://a.example"_s, u"http://b.example:81"_s,
                                                      u"http://b.example:81"_s, u"rtmp://c.example"_s }));
        QCOMPARE(item.alternativeUrls(),
                 QStringList({ u"http://a.example/movie/u/p/1.mp4"_s, u"http://b.example:81/movie/u/p/1.mp4"_s }));
    }

    void directSourcesAndPlaylistsHaveOneCandidate()
    {
        const CatalogItem direct = xtreamItem("{\"stream_id\": 1, \"direct_source\": \"http://cdn.example/x.ts\"}", ItemKind::Live);
        QCOMPARE(direct.alternativeUrls(), QStringList { u"http://cdn.example/x.ts"_s });
        CatalogItem::Fields fields { .id = u"http://s/1.ts"_s, .title = u"t"_s, .url = u"http://s/1.ts"_s };
        fields.kind = u"live"_s;
        fields.playlist = PlaylistEntry { { u"type"_s, u"m3u"_s }, { u"host"_s, u"http://b.example"_s } };
        QCOMPARE(CatalogItem(fields).alternativeUrls(), QStringList { u"http://s/1.ts"_s });
    }

    void aHostListThatCannotBeBuiltOffersNoFurtherServers()
    {
        const CatalogItem item = xtreamItem("{\"stream_id\": 1}", ItemKind::Live, account({ 5 }));
        QCOMPARE(item.alternativeUrls().size(), 2);
    }

    void aRecordedHostStaysWithItsItem()
    {
        const PlaylistEntry entry = account();
        const auto items = buildXtreamItems(scanStreamList("[{\"stream_id\": 1}, {\"stream_id\": 2}]", ItemKind::Live),
                                            CategoryTable(), ItemKind::Live, entry);
        const CatalogItem copy = items.at(0);
        items.at(0).recordHost(u"http://b.example:81"_s);
        QCOMPARE(copy.playlist()->value(u"host"_s), QJsonValue(u"http://b.example:81"_s));
        QCOMPARE(items.at(1).playlist()->value(u"host"_s), QJsonValue(u"http://a.example"_s));
        QCOMPARE(entry.value(u"host"_s), QJsonValue(u"http://a.example"_s));
        QCOMPARE(items.at(0).url(), u"http://a.example/live/u/p/1.ts"_s); // the item itself never changes
    }

    void episodesAreBuiltInAnswerOrder()
    {
        const CatalogItem series = xtreamItem("{\"series_id\": 7, \"name\": \"Série\", \"cover\": \"c\"}", ItemKind::Series);
        const QByteArray answer = "{\"info\": {}, \"episodes\": {\"2\": [{\"id\": \"21\", \"title\": \"Dois\"}, {\"id\": 22, \"episode_num\": 3}],"
                                  " \"1\": [{\"id\": 991, \"title\": \"\", \"container_extension\": \"mkv\"}, {\"id\": 12, \"title\": \"B\"}],"
                                  " \"x\": 5, \"10\": []}}";
        const auto episodes = buildEpisodes(series, answer);
        QCOMPARE(episodes.size(), 4);
        QCOMPARE(episodes.at(0).title(), u"T2 · Dois"_s);
        QCOMPARE(episodes.at(1).title(), u"T2 · Episódio 3"_s);
        QCOMPARE(episodes.at(2).title(), u"T1 · "_s);
        QCOMPARE(episodes.at(2).url(), u"http://a.example/series/u/p/991.mkv"_s);
        QCOMPARE(episodes.at(1).url(), u"http://a.example/series/u/p/22.mp4"_s);
        QCOMPARE(episodes.at(0).id(), u"p1:series:7:21"_s);
        QCOMPARE(episodes.at(0).category(), u"Série"_s);
        QCOMPARE(episodes.at(0).logo(), u"c"_s);
        QCOMPARE(episodes.at(0).kind(), u"series"_s);
        QCOMPARE(episodes.at(0).categoryIndex(), 0);
        QVERIFY(!episodes.at(0).adult());
        QCOMPARE(episodes.at(0).playlist(), series.playlist());
        QCOMPARE(episodes.at(0).alternativeUrls().size(), 2); // the other server too
        // Episodes share the series' own copy of the playlist.
        episodes.at(3).recordHost(u"http://b.example:81"_s);
        QCOMPARE(series.playlist()->value(u"host"_s), QJsonValue(u"http://b.example:81"_s));
    }

    void episodeIdsAreWrittenAsTheAnswerWritesThem()
    {
        const CatalogItem series = xtreamItem("{\"series_id\": 7}", ItemKind::Series);
        const auto episodes = buildEpisodes(series,
            "{\"episodes\": {\"2\": [{\"id\": 18446744073709551615},"
            " {\"id\": 1, \"id\": 9007199254740993}, {\"id\": \"0012\"}, {\"id\": 0.1}],"
            " \"1\": [{\"id\": 1}], \"1\": [{\"id\": -9223372036854775808}]}}");
        QStringList urls;
        for (const CatalogItem &episode : episodes)
            urls << episode.url().section(u'/', -1);
        QCOMPARE(urls,
            (QStringList { u"18446744073709551615.mp4"_s, u"9007199254740993.mp4"_s, u"0012.mp4"_s,
                u"0.1.mp4"_s, u"-9223372036854775808.mp4"_s }));
        QCOMPARE(episodes.first().id(), u"p1:series:7:18446744073709551615"_s);
    }

    void episodesOfAnAdultSeriesAreProtected()
    {
        const auto items = buildXtreamItems(scanStreamList("[{\"series_id\": 7, \"category_id\": \"x\"}]", ItemKind::Series),
                                            CategoryTable::fromAnswer(QJsonDocument::fromJson("[{\"category_id\": \"x\", \"category_name\": \"Adultos\"}]").array()),
                                            ItemKind::Series, account());
        QVERIFY(!items.first().adult());
        QVERIFY(buildEpisodes(items.first(), "{\"episodes\": {\"1\": [{\"id\": 1}]}}").first().adult());
    }

    void episodeFailures()
    {
        const CatalogItem series = xtreamItem("{\"series_id\": 7}", ItemKind::Series);
        const auto failureOf = [&](const QByteArray &answer) {
            try {
                buildEpisodes(series, answer);
            } catch (const Failure &failure) {
                return failure.text();
            }
            return QString();
        };
        QCOMPARE(failureOf("{\"episodes\": []}"), u"Não há episódios disponíveis."_s);
        QCOMPARE(failureOf("{\"episodes\": null}"), u"Não há episódios disponíveis."_s);
        QCOMPARE(failureOf("{\"info\": 1}"), u"Não há episódios disponíveis."_s);
        QCOMPARE(failureOf("{\"episodes\": {\"1\": [5]}}"), u"Resposta inválida do fornecedor."_s);
        QCOMPARE(buildEpisodes(series, "{\"episodes\": {}}").size(), 0);
        QCOMPARE(buildEpisodes(series, "{\"episodes\": {\"1\": {\"id\": 1}}}").size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCatalogItem)
#include "tst_catalogitem.moc"
