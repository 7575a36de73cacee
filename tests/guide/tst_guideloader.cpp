/*
 * Runs loadGuide from a playlist entry to parsed programmes against local HTTP servers, and checks
 * the two address functions on their own with tables. A loading test first sets the server's
 * answers, then calls load, which waits for the task and gives back a value or a failure text. The
 * address comes from the entry if it declares one, otherwise from the text of the playlist at its
 * url. Service and server are made anew for each test, so answers and request counts do not carry
 * over.
 */
#include "catalog/CatalogService.h"
#include "guide/GuideAddress.h"
#include "guide/GuideLoader.h"
#include "net/HttpTransport.h"

#include "support/AwaitTask.h"
#include "support/GzipData.h"
#include "support/RecordingHttpServer.h"
#include "support/ScriptedHttpServer.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;

namespace {

// The instant is converted to UTC before formatting, which is what makes the fixed +0000 true for
// a local time as well.
QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// A guide whose one programme runs now, whatever the clock says.
QByteArray currentGuide(const QByteArray &title = "Agora")
{
    // The clock is read once, so start and stop are exactly 40 minutes apart. The programme began
    // 10 minutes ago and has 30 minutes left, far more than a test takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return "<?xml version=\"1.0\"?><tv><channel id=\"c\"><display-name>Canal</display-name></channel>"
           "<programme start=\"" + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(1800))
        + "\" channel=\"c\"><title>" + title + "</title></programme></tv>";
}

} // namespace

class TestGuideLoader : public QObject
{
    Q_OBJECT

    TaskOutcome<GuideProgrammeList> load(const PlaylistEntry &entry, GuideLimits limits = {})
    {
        // The lambda copies this raw pointer, so it must not run after cleanup has destroyed the
        // service.
        CatalogService *service = m_service.get();
        return awaitTask(loadGuide(*service->transport(), entry,
                                   [service](QUrl url) { return service->fetchText(std::move(url)); }, limits),
                         60s);
    }

    // A failed load has no value and gives an empty list, so comparing with an expected title
    // fails instead of reading an empty optional.
    QStringList titles(const TaskOutcome<GuideProgrammeList> &outcome)
    {
        QStringList result;
        for (const GuideProgramme &programme : outcome.value.value_or(GuideProgrammeList()))
            result.append(programme.title());
        return result;
    }

    // Both are replaced by init before each test function and each data row, and are null outside
    // of that.
    std::unique_ptr<CatalogService> m_service;
    std::unique_ptr<RecordingHttpServer> m_server;

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<CatalogService>();
        m_server = std::make_unique<RecordingHttpServer>();
    }
    void cleanup()
    {
        // The service is closed and destroyed while the server still exists, so a request left
        // open, as in slowGuideTimesOut, loses its client before its server.
        m_service->close();
        m_service.reset();
        m_server.reset();
    }

    void addressFromTheEntry_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("address"); // "-" for nothing

        QTest::newRow("epgUrl") << QJsonObject { { u"type"_qs, u"m3u"_qs }, { u"epgUrl"_qs, u"http://g/x.xml"_qs } } << u"http://g/x.xml"_qs;
        // The declared address is taken although this entry could also form an export address from
        // its host.
        QTest::newRow("epgUrl wins over xtream")
            << QJsonObject { { u"type"_qs, u"xtream"_qs }, { u"host"_qs, u"http://h"_qs }, { u"epgUrl"_qs, u"http://g"_qs } } << u"http://g"_qs;
        // In form encoding a blank becomes + and a real plus sign %2B, so the two stay distinct.
        // An & must become %26, or it would end the password and begin another parameter.
        QTest::newRow("xtream export, form-encoded")
            << QJsonObject { { u"type"_qs, u"xtream"_qs }, { u"host"_qs, u"http://h:8080"_qs }, { u"username"_qs, u"a b"_qs }, { u"password"_qs, u"x+y&z"_qs } }
            << u"http://h:8080/xmltv.php?username=a+b&password=x%2By%26z"_qs;
        QTest::newRow("empty epgUrl falls back to the export")
            << QJsonObject { { u"type"_qs, u"xtream"_qs }, { u"host"_qs, u"http://h"_qs }, { u"epgUrl"_qs, QString() }, { u"username"_qs, u"u"_qs }, { u"password"_qs, u"p"_qs } }
            << u"http://h/xmltv.php?username=u&password=p"_qs;
        // The number counts as no address, and an m3u entry has no export to fall back to.
        QTest::newRow("non-string epgUrl ignored") << QJsonObject { { u"type"_qs, u"m3u"_qs }, { u"epgUrl"_qs, 5 } } << u"-"_qs;
        QTest::newRow("type compared exactly") << QJsonObject { { u"type"_qs, u"Xtream"_qs }, { u"host"_qs, u"http://h"_qs } } << u"-"_qs;
        // The entry alone gives nothing here. Its url is that of the playlist, whose header is
        // looked at in a later step.
        QTest::newRow("m3u reads its header") << QJsonObject { { u"type"_qs, u"m3u"_qs }, { u"url"_qs, u"http://l"_qs } } << u"-"_qs;
    }
    void addressFromTheEntry()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, address);
        QCOMPARE(declaredGuideAddress(entry).value_or(u"-"_qs), address);
    }

    void addressFromThePlaylistHeader_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("address"); // "-" for nothing

        QTest::newRow("x-tvg-url") << u"#EXTM3U x-tvg-url=\"http://g/a.xml\"\n#EXTINF:-1,A\nhttp://s/1\n"_qs << u"http://g/a.xml"_qs;
        QTest::newRow("url-tvg") << u"#EXTM3U url-tvg=\"http://g/b.xml.gz\"\n"_qs << u"http://g/b.xml.gz"_qs;
        QTest::newRow("capitals") << u"#EXTM3U URL-TVG=\"http://g/c.xml\"\n"_qs << u"http://g/c.xml"_qs;
        // The value is cut at the first comma, and the rest is dropped.
        QTest::newRow("first of two addresses") << u"#EXTM3U x-tvg-url=\"http://g/1.xml,http://g/2.xml\"\n"_qs << u"http://g/1.xml"_qs;
        QTest::newRow("not trimmed") << u"#EXTM3U x-tvg-url=\" http://g/1.xml , http://g/2.xml\"\n"_qs << u" http://g/1.xml "_qs;
        // Position in the text decides, not the name of the attribute, and lines after the header
        // count too.
        QTest::newRow("first match anywhere")
            << u"#EXTM3U\n#EXTINF:-1 url-tvg=\"http://late\",A\nhttp://s/1\n#EXTINF:-1 x-tvg-url=\"http://later\",B\n"_qs << u"http://late"_qs;
        // An empty value is passed over and the search goes on to the next attribute.
        QTest::newRow("empty value does not match") << u"#EXTM3U x-tvg-url=\"\" url-tvg=\"http://g/d\"\n"_qs << u"http://g/d"_qs;
        // Here the value is not empty, so it matches, and the part before the comma is an empty
        // string. That differs from finding nothing, which the table writes as a dash.
        QTest::newRow("comma first gives empty") << u"#EXTM3U x-tvg-url=\",http://g/e\"\n"_qs << QString();
        QTest::newRow("blank before equals does not match") << u"#EXTM3U x-tvg-url = \"http://g\"\n"_qs << u"-"_qs;
        QTest::newRow("single quotes do not match") << u"#EXTM3U x-tvg-url='http://g'\n"_qs << u"-"_qs;
        QTest::newRow("no header") << u"#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n"_qs << u"-"_qs;
    }
    void addressFromThePlaylistHeader()
    {
        QFETCH(QString, playlist);
        QFETCH(QString, address);
        // The dash stands in for an absent result, so an empty address and no address remain
        // different outcomes.
        QCOMPARE(playlistGuideAddress(playlist).value_or(u"-"_qs), address);
    }

    void loadsFromEpgUrl()
    {
        m_server->answer(u"/guide.xml"_qs, Answer::text(currentGuide(), 200, "application/xml"));
        // The playlist url has no answer set for it, so a load that went there first would show up
        // in the request count below.
        const auto outcome = load({ { u"type"_qs, u"m3u"_qs }, { u"url"_qs, m_server->url(u"/list.m3u"_qs).toString() },
                                    { u"epgUrl"_qs, m_server->url(u"/guide.xml"_qs).toString() } });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(titles(outcome), QStringList { u"Agora"_qs });
        QCOMPARE(outcome.value->first().channelName(), u"Canal"_qs);
        QCOMPARE(m_server->requestCount(), 1); // the playlist is not read
        QCOMPARE(m_server->requests().first().header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
    }

    void loadsTheXtreamExport()
    {
        m_server->answer(u"/xmltv.php"_qs, Answer::text(currentGuide("Xtream")));
        // The hosts list names port 9, which the "nobody listens" case uses for a refused
        // connection, so the load succeeds only by way of host. The empty epgUrl must not hide the
        // export.
        const auto outcome = load({ { u"type"_qs, u"xtream"_qs }, { u"host"_qs, m_server->url().toString() },
                                    { u"hosts"_qs, QJsonArray { u"http://127.0.0.1:9"_qs } },
                                    { u"username"_qs, u"a b"_qs }, { u"password"_qs, u"x+y"_qs }, { u"epgUrl"_qs, QString() } });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(titles(outcome), QStringList { u"Xtream"_qs });
        QCOMPARE(m_server->requestCount(), 1);
        // Compared in encoded form, because + for the blank and %2B for the plus sign must both
        // reach the server as such.
        QCOMPARE(m_server->requests().first().query.toString(QUrl::FullyEncoded), u"username=a+b&password=x%2By"_qs);
    }

    void loadsTheAddressInThePlaylistHeader()
    {
        const QByteArray first = m_server->url(u"/first.xml"_qs).toEncoded();
        const QByteArray second = m_server->url(u"/second.xml"_qs).toEncoded();
        m_server->answer(u"/list.m3u"_qs, Answer::text("#EXTM3U URL-TVG=\"" + first + "," + second + "\"\n#EXTINF:-1,A\nhttp://s/1\n"));
        m_server->answer(u"/first.xml"_qs, Answer::text(currentGuide("Primeiro")));
        // The second address gets a good guide too, so choosing it would show as a wrong title and
        // not merely as a failed load.
        m_server->answer(u"/second.xml"_qs, Answer::text(currentGuide("Segundo")));
        const auto outcome = load({ { u"type"_qs, u"m3u"_qs }, { u"url"_qs, m_server->url(u"/list.m3u"_qs).toString() }, { u"epgUrl"_qs, QString() } });
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(titles(outcome), QStringList { u"Primeiro"_qs });
        QCOMPARE(m_server->requestsTo(u"/second.xml"_qs).size(), 0);
        QCOMPARE(m_server->requestsTo(u"/list.m3u"_qs).first().header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
    }

    void failures_data()
    {
        // The scenario picks the server's answers in failures(). The failure column holds only the
        // beginning of the text, because XML and gzip errors go on with details of their own.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no header") << u"no header"_qs << u"Esta lista não disponibiliza informação de EPG."_qs;
        QTest::newRow("empty address") << u"empty address"_qs << u"Esta lista não disponibiliza informação de EPG."_qs;
        // An error status for the playlist is reported with its number, while one for the guide
        // gives the general text of the next row.
        QTest::newRow("playlist fails") << u"playlist fails"_qs << u"O fornecedor não respondeu corretamente (404)."_qs;
        QTest::newRow("guide status") << u"guide status"_qs << u"EPG indisponível."_qs;
        // 204 is a success status but carries no body, and it is refused like an error.
        QTest::newRow("guide status 204") << u"guide status 204"_qs << u"EPG indisponível."_qs;
        QTest::newRow("malformed guide") << u"malformed guide"_qs << u"XML error at offset "_qs;
        QTest::newRow("damaged gzip") << u"damaged gzip"_qs << u"gzip data could not be decompressed: "_qs;
        QTest::newRow("nobody listens") << u"nobody listens"_qs << u"connection refused"_qs;
    }
    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, failure);
        // By default the playlist leads to a guide on the same server, and each scenario breaks
        // one link of that chain.
        QString guideUrl = m_server->url(u"/guide.xml"_qs).toString();
        QByteArray playlist = "#EXTM3U x-tvg-url=\"" + guideUrl.toUtf8() + "\"\n";
        if (scenario == u"no header")
            playlist = "#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n";
        else if (scenario == u"empty address")
            playlist = "#EXTM3U x-tvg-url=\",http://g\"\n";
        // With no answer set, the server replies 404 for the playlist, which is the status the
        // expected text contains.
        if (scenario != u"playlist fails")
            m_server->answer(u"/list.m3u"_qs, Answer::text(playlist));
        // The first three scenarios match no branch, since they fail before a guide is requested.
        // The 500 answer carries a valid guide, so only its status can cause the failure. The
        // damaged gzip keeps its first 40 bytes, enough to be recognised as gzip but not to be
        // inflated. The last branch sets the playlist's answer again, this time pointing to port
        // 9.
        if (scenario == u"guide status")
            m_server->answer(u"/guide.xml"_qs, Answer::text(currentGuide(), 500));
        else if (scenario == u"guide status 204")
            m_server->answer(u"/guide.xml"_qs, Answer::withStatus(204));
        else if (scenario == u"malformed guide")
            m_server->answer(u"/guide.xml"_qs, Answer::text("<tv><programme></tv>"));
        else if (scenario == u"damaged gzip")
            m_server->answer(u"/guide.xml"_qs, Answer::text(gzipOf(currentGuide()).left(40)));
        else if (scenario == u"nobody listens")
            m_server->answer(u"/list.m3u"_qs, Answer::text("#EXTM3U x-tvg-url=\"http://127.0.0.1:9/guide.xml\"\n"));
        const auto outcome = load({ { u"type"_qs, u"m3u"_qs }, { u"url"_qs, m_server->url(u"/list.m3u"_qs).toString() } });
        // Must come before the next line, which dereferences the failure; QVERIFY leaves the
        // function when it does not hold.
        QVERIFY(!outcome.ok());
        QVERIFY2(outcome.failure->startsWith(failure), qPrintable(*outcome.failure));
    }

    void bodySizeIsBoundedExactly()
    {
        ScriptedHttpServer sized;
        // 41943040 is 40 * 1024 * 1024, the largest body accepted, and the second route serves one
        // byte more. The two failures differ in text, which tells a body that was parsed from one
        // that was refused for its size.
        sized.route("/exact", ScriptedHttpServer::sized(41943040));
        sized.route("/over", ScriptedHttpServer::sized(41943041));
        const auto exact = load({ { u"epgUrl"_qs, sized.url(u"/exact"_qs).toString() } });
        QVERIFY2(exact.failure->startsWith(u"XML error"_qs), qPrintable(*exact.failure)); // accepted, then parsed
        const auto over = load({ { u"epgUrl"_qs, sized.url(u"/over"_qs).toString() } });
        QCOMPARE(over.failure, std::optional<QString>(u"EPG indisponível."_qs));
    }

    void gzipAndLatin1GuidesOverHttp()
    {
        m_server->answer(u"/g.xml.gz"_qs, Answer::text(gzipOf(currentGuide("Not\xC3\xAD" "cias")), 200, "application/gzip"));
        m_server->answer(u"/latin1.xml"_qs, Answer::text(currentGuide("Informa\xE7\xE3" "o"), 200, "text/xml"));
        // Leads to the gzip guide, so the load must follow the redirect and then inflate the body
        // as it does for the direct address.
        m_server->answer(u"/redirect"_qs, Answer::redirect(m_server->url(u"/g.xml.gz"_qs)));
        QCOMPARE(titles(load({ { u"epgUrl"_qs, m_server->url(u"/g.xml.gz"_qs).toString() } })), QStringList { u"Notícias"_qs });
        QCOMPARE(titles(load({ { u"epgUrl"_qs, m_server->url(u"/latin1.xml"_qs).toString() } })), QStringList { u"Informação"_qs });
        QCOMPARE(titles(load({ { u"epgUrl"_qs, m_server->url(u"/redirect"_qs).toString() } })), QStringList { u"Notícias"_qs });
    }

    void inflatedSizeIsBounded()
    {
        // Kept in a variable because the limits below are derived from the size of exactly the
        // document being served.
        const QByteArray guide = currentGuide();
        m_server->answer(u"/g.xml.gz"_qs, Answer::text(gzipOf(guide)));
        GuideLimits limits;
        // One byte too few is refused and the exact size is accepted. The same answer serves both
        // loads, so the limit is the only thing that changes.
        limits.maxInflatedBytes = guide.size() - 1;
        QCOMPARE(load({ { u"epgUrl"_qs, m_server->url(u"/g.xml.gz"_qs).toString() } }, limits).failure,
                 std::optional<QString>(u"EPG indisponível."_qs));
        limits.maxInflatedBytes = guide.size();
        QVERIFY(load({ { u"epgUrl"_qs, m_server->url(u"/g.xml.gz"_qs).toString() } }, limits).ok());
    }

    void slowGuideTimesOut()
    {
        m_server->answer(u"/slow"_qs, Answer::silence());
        GuideLimits limits;
        // Short enough to keep the test quick, and far below the 60 s that load gives to
        // awaitTask. The expected text sets a missed deadline apart from a guide that is refused.
        limits.deadline = 300ms;
        const auto outcome = load({ { u"epgUrl"_qs, m_server->url(u"/slow"_qs).toString() } }, limits);
        QCOMPARE(outcome.failure, std::optional<QString>(u"timed out"_qs));
    }
};

// Runs without a GUI but with a core application, whose event loop the network code needs. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGuideLoader)
#include "tst_guideloader.moc"
