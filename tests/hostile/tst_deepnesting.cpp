// Answers nested a million levels deep, served over HTTP to every reader of outside XML and JSON:
// each one ends with its own failure for a malformed answer, or reads what the answer holds, and
// the process survives. A gzip of such a guide is a few kilobytes; the stack of a recursive reader
// is not that deep.
#include "HostileSite.h"
#include "catalog/CatalogService.h"
#include "catalog/XtreamCatalog.h"
#include "support/AwaitTask.h"
#include "support/GzipData.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr int depth = 1000000;

const QString noHostAnswered
    = QStringLiteral("Nenhum endereço do grupo respondeu corretamente. Tenta novamente.");

QByteArray nestedArrays()
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray nestedObjects()
{
    return QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}');
}

QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

// A guide whose one programme runs now, its title `title` with `inner` inside it.
QByteArray guideWithTitle(const QByteArray &inner)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return "<tv><channel id=\"c\"><display-name>Canal</display-name></channel>"
           "<programme start=\""
        + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(1800)) + "\" channel=\"c\"><title>"
        + inner + "</title></programme></tv>";
}

QByteArray deepTitle()
{
    return "Sinal " + QByteArray("<b>").repeated(depth) + "fundo" + QByteArray("</b>").repeated(depth);
}

// One item of an Xtream answer element.
CatalogItem itemOf(const QByteArray &element, ItemKind kind, const PlaylistEntry &account)
{
    return buildXtreamItems(scanStreamList('[' + element + ']', kind), CategoryTable(), kind, account)
        .first();
}

// What each reader is asked for.
enum class Reader {
    Guide, // loadGuide of a playlist whose "epgUrl" is the answer
    LiveCatalogue, // loadCatalog of an Xtream account, live section: categories and streams
    SeriesCatalogue,
    Episodes, // loadEpisodes of a series item
    ShortGuide, // nowNextLines of an Xtream live channel
    AccountExpiry, // the account information
};

} // namespace
Q_DECLARE_METATYPE(Reader)

class TestDeepNesting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyReaderSurvives_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // the beginning of the failure text; empty: it reads
        QTest::addColumn<QString>("title"); // what it reads: a guide title or an item's title

        const QByteArray guide = guideWithTitle(deepTitle());
        QTest::newRow("XMLTV title") << Reader::Guide << guide << QString() << u"Sinal fundo"_qs;
        QTest::newRow("XMLTV title, gzip")
            << Reader::Guide << gzipOf(guide) << QString() << u"Sinal fundo"_qs;
        QTest::newRow("XMLTV, programme at the bottom") << Reader::Guide
                                                        << QByteArray("<x>").repeated(depth)
                + guideWithTitle("Fundo") + QByteArray("</x>").repeated(depth)
                                                        << QString() << u"Fundo"_qs;
        QTest::newRow("XMLTV, unclosed")
            << Reader::Guide << QByteArray("<tv>") + QByteArray("<b>").repeated(depth)
            << u"XML error at offset"_qs << QString();

        QTest::newRow("Xtream categories and streams, arrays")
            << Reader::LiveCatalogue << nestedArrays() << noHostAnswered << QString();
        QTest::newRow("Xtream streams, a member")
            << Reader::LiveCatalogue
            << "[{\"stream_id\": 1, \"name\": \"A\", \"extra\": " + nestedArrays() + "}]" << noHostAnswered
            << QString();
        QTest::newRow("Xtream streams, the name")
            << Reader::LiveCatalogue << "[{\"stream_id\": 1, \"name\": " + nestedObjects() + "}]"
            << noHostAnswered << QString();
        QTest::newRow("Xtream series")
            << Reader::SeriesCatalogue << "[" + nestedObjects() + "]" << noHostAnswered << QString();
        QTest::newRow("Xtream episodes")
            << Reader::Episodes << "{\"episodes\": {\"1\": [{\"id\": 1, \"title\": " + nestedArrays() + "}]}}"
            << noHostAnswered << QString();
        QTest::newRow("Xtream short guide")
            << Reader::ShortGuide << "{\"epg_listings\": [{\"title\": " + nestedObjects() + "}]}"
            << noHostAnswered << QString();
        QTest::newRow("Xtream account") << Reader::AccountExpiry << "{\"user_info\": " + nestedObjects() + "}"
                                        << u"invalid JSON"_qs << QString();
    }
    void everyReaderSurvives()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(QString, title);

        ScriptedHttpServer server;
        server.setFallback(ScriptedHttpServer::answer(200, body));
        const QString host = siteBase(server.url());
        const PlaylistEntry account { { u"id"_qs, u"p1"_qs }, { u"type"_qs, u"xtream"_qs },
            { u"host"_qs, host }, { u"username"_qs, u"u"_qs }, { u"password"_qs, u"p"_qs } };
        CatalogService service;

        std::optional<QString> failed;
        QStringList titles;
        switch (reader) {
        case Reader::Guide: {
            PlaylistEntry entry { { u"type"_qs, u"m3u"_qs },
                { u"epgUrl"_qs, server.url(u"/guide.xml"_qs).toString() } };
            const auto outcome = awaitTask(service.loadGuide(entry), 60s);
            failed = outcome.failure;
            for (const GuideProgramme &programme : outcome.value.value_or(GuideProgrammeList()))
                titles.append(programme.title());
            break;
        }
        case Reader::LiveCatalogue:
        case Reader::SeriesCatalogue:
        case Reader::Episodes: {
            const auto outcome = awaitTask(reader == Reader::Episodes
                    ? service.loadEpisodes(itemOf("{\"series_id\": 7}", ItemKind::Series, account))
                    : service.loadCatalog(
                        account, reader == Reader::LiveCatalogue ? u"live"_qs : u"series"_qs),
                60s);
            failed = outcome.failure;
            for (const CatalogItem &item : outcome.value.value_or(QList<CatalogItem>()))
                titles.append(item.title());
            break;
        }
        case Reader::ShortGuide: {
            const CatalogItem channel
                = itemOf("{\"stream_id\": 3, \"name\": \"Canal\"}", ItemKind::Live, account);
            const auto outcome = awaitTask(service.nowNextLines(channel), 60s);
            failed = outcome.failure;
            titles = outcome.value.value_or(QStringList());
            break;
        }
        case Reader::AccountExpiry: {
            const auto outcome = awaitTask(service.accountExpiry(account), 60s);
            failed = outcome.failure;
            break;
        }
        }
        service.close();

        QVERIFY2(server.requestCount() > 0, "the answer was never asked for");
        if (failure.isEmpty()) {
            QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
            QCOMPARE(titles, QStringList { title });
        } else {
            QVERIFY2(failed && failed->startsWith(failure), qPrintable(failed.value_or(u"no failure"_qs)));
            QVERIFY(titles.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestDeepNesting)
#include "tst_deepnesting.moc"
