// The provider clients against servers that misbehave: the M3U catalogue, the Xtream player API
// with its failover, the guide loader and the installer download. Each one ends with its own
// failure text (or, where the answer is still usable, with the answer), keeps nothing half-built,
// stops reading at its bound, and leaves the event loop turning meanwhile.
#include "HostileSite.h"

#include "catalog/CatalogService.h"
#include "guide/GuideLoader.h"
#include "net/HostOrigin.h"
#include "net/HttpTransport.h"
#include "support/AwaitTask.h"
#include "update/InstallerDownload.h"
#include "update/UpdateFailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Short stand-ins for the 30- and 45-second limits: a trickle is ended by them all the same.
constexpr std::chrono::milliseconds deadline = 1500ms;
constexpr qint64 providerBodyLimit = 41943040;
const qint64 bufferedBytes = bufferedNetworkBytes();

const QString noHostAnswered = QStringLiteral("Nenhum endereço do grupo respondeu corretamente. Tenta novamente.");
const QString tooLarge = QStringLiteral("Lista demasiado grande.");
const QString guideUnavailable = QStringLiteral("EPG indisponível.");
const QString serverClosed = QStringLiteral("socket error: connection closed by the server");

struct Status
{
    QString code;
    QString origin;
    int attempt;
    bool operator==(const Status &other) const = default;
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QByteArray playlist = "#EXTM3U\n"
                            "#EXTINF:-1 group-title=\"Notícias\",Informação\nhttp://stream.example/1.ts\n"
                            "#EXTINF:-1 group-title=\"Notícias\",Desporto\nhttp://stream.example/2.ts\n";
const QStringList playlistTitles { QStringLiteral("Informação"), QStringLiteral("Desporto") };

const QByteArray streams = "[{\"stream_id\": 1, \"name\": \"Informação\", \"category_id\": \"1\"}]";

QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// A guide whose one programme runs now.
QByteArray currentGuide()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return "<?xml version=\"1.0\"?><tv><channel id=\"c\"><display-name>Canal</display-name></channel>"
           "<programme start=\"" + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(1800))
        + "\" channel=\"c\"><title>Informação</title></programme></tv>";
}

QByteArray installerBytes()
{
    QByteArray bytes = "MZ";
    for (int i = 0; bytes.size() < 64 * 1024; ++i)
        bytes += QByteArray::number(i * 7919) + ' ';
    return bytes;
}

QStringList titlesOf(const QList<CatalogItem> &items)
{
    QStringList titles;
    for (const CatalogItem &item : items)
        titles.append(item.title());
    return titles;
}

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// How one installer download ended: the file, or the failure and whether it is one of the
// viewer's own messages.
struct DownloadEnd
{
    QString file;
    std::optional<QString> failure;
    bool ownMessage = false;
};

// A plain function, not a capturing lambda: g++ 12 lost the exception of the awaited download in
// such a lambda.
QCoro::Task<void> download(QString url, QString digest, InstallerDownloadOptions options, DownloadEnd &end)
{
    try {
        end.file = co_await downloadInstaller(url, digest, {}, options);
    } catch (const UpdateFailure &failure) {
        end.failure = failure.text();
        end.ownMessage = true;
    } catch (const Failure &failure) {
        end.failure = failure.text();
    }
}

} // namespace

class TestHostileProviders : public QObject
{
    Q_OBJECT

    QList<Status> m_statuses;
    std::unique_ptr<CatalogService> m_service;

    // Every consumer meets every hostile server; the columns say what it should make of it.
    static void scenarioColumns()
    {
        QTest::addColumn<Hostile>("scenario");
        QTest::addColumn<QString>("failure"); // the beginning of the failure text; empty: it succeeds
        QTest::addColumn<QString>("kind");    // what the attempt is reported as
        QTest::addColumn<bool>("lasting");    // the misbehaviour takes its time
    }

private Q_SLOTS:
    void init()
    {
        m_statuses.clear();
        m_service = std::make_unique<CatalogService>();
        m_service->setRequestDeadline(deadline);
        m_service->onHostStatus = [this](const QString &code, const QString &origin, int attempt) {
            m_statuses.append({ code, origin, attempt });
        };
    }
    void cleanup()
    {
        m_service->close();
        m_service.reset();
    }

    void m3uCatalogue_data()
    {
        scenarioColumns();
        QTest::addColumn<QStringList>("titles"); // of the list loaded, when it loads
        const QStringList none;
        QTest::newRow("trickle") << Hostile::Trickle << u"timed out"_qs << u"timeout"_qs << true << none;
        QTest::newRow("close mid-body") << Hostile::CloseMidBody << serverClosed << u"network"_qs << false << none;
        // A page with status 200 is read like any list; no line of its markup is an address, so
        // it makes no channel (it made one of each line before).
        QTest::newRow("html with 200") << Hostile::HtmlPage << QString() << u"catalog_ok"_qs << false
                                       << QStringList();
        QTest::newRow("endless body") << Hostile::EndlessBody << tooLarge << u"unknown"_qs << true << none;
        QTest::newRow("1 GiB body") << Hostile::GigabyteBody << tooLarge << u"unknown"_qs << false << none;
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << u"too many redirects"_qs << u"unknown"_qs << false << none;
        QTest::newRow("https to http") << Hostile::Downgrade << QString() << u"catalog_ok"_qs << false << playlistTitles;
        // The body ends where its length says.
        QTest::newRow("length shorter than the body") << Hostile::ShortLength << QString() << u"catalog_ok"_qs << false
                                                      << playlistTitles.mid(0, 1);
        QTest::newRow("length longer than the body") << Hostile::LongLength << serverClosed << u"network"_qs << false << none;
        QTest::newRow("latin-1 body") << Hostile::Latin1 << QString() << u"catalog_ok"_qs << false << playlistTitles;
        QTest::newRow("refused") << Hostile::Refused << u"connection refused"_qs << u"network"_qs << false << none;
    }
    void m3uCatalogue()
    {
        QFETCH(Hostile, scenario);
        QFETCH(QString, failure);
        QFETCH(QString, kind);
        QFETCH(bool, lasting);
        QFETCH(QStringList, titles);
        HostileSite site;
        const QUrl address = site.serve(scenario, "/list.m3u", playlist);
        const PlaylistEntry entry { { u"id"_qs, u"p1"_qs }, { u"type"_qs, u"m3u"_qs }, { u"url"_qs, address.toString() } };

        LoopTicker ticker;
        const auto outcome = awaitTask(m_service->loadCatalog(entry, u"live"_qs), 120s);
        if (failure.isEmpty()) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
            QCOMPARE(titlesOf(*outcome.value), titles);
        } else {
            QVERIFY(!outcome.value); // no list at all, rather than part of one
            QCOMPARE(outcome.failure, failure);
        }
        QCOMPARE(m_statuses, (QList<Status> { { kind, hostOrigin(address), 1 } }));
        if (lasting)
            QVERIFY2(ticker.ticks() > 0, "the event loop stood still");
        QVERIFY2(site.bytesWritten() < providerBodyLimit + bufferedBytes, qPrintable(QString::number(site.bytesWritten())));

        // The service is whole afterwards: a sound playlist loads.
        site.plain().route("/sound.m3u", ScriptedHttpServer::answer(200, playlist));
        const PlaylistEntry sound { { u"type"_qs, u"m3u"_qs }, { u"url"_qs, site.plain().url(u"/sound.m3u"_qs).toString() } };
        const auto again = awaitTask(m_service->loadCatalog(sound, u"live"_qs));
        QVERIFY2(again.ok(), qPrintable(again.failure.value_or(QString())));
        QCOMPARE(titlesOf(*again.value), playlistTitles);
    }

    // A gzip body reaches the catalogue byte for byte: nothing inflates it behind the size limit,
    // and the few bytes that came are read as a playlist.
    void gzipBombIsNeverInflated()
    {
        HostileSite site;
        const QUrl address = site.serve(Hostile::GzipBomb, "/list.m3u", playlist);
        const auto text = awaitTask(m_service->fetchText(address));
        QVERIFY2(text.ok(), qPrintable(text.failure.value_or(QString())));
        QCOMPARE(text.value->size(), gzipBomb().size());
        const PlaylistEntry entry { { u"type"_qs, u"m3u"_qs }, { u"url"_qs, address.toString() } };
        const auto loaded = awaitTask(m_service->loadCatalog(entry, u"live"_qs));
        QVERIFY2(loaded.ok(), qPrintable(loaded.failure.value_or(QString())));
        QCOMPARE(m_statuses.last(), (Status { u"catalog_ok"_qs, hostOrigin(address), 1 }));
    }

    // The account's first host misbehaves, its second is sound. With the second one the request
    // moves on to it; without it the request fails, and the entry keeps the host it had.
    void xtreamFailover_data()
    {
        scenarioColumns();
        QTest::newRow("trickle") << Hostile::Trickle << noHostAnswered << u"timeout"_qs << true;
        QTest::newRow("close mid-body") << Hostile::CloseMidBody << noHostAnswered << u"network"_qs << false;
        QTest::newRow("html with 200") << Hostile::HtmlPage << noHostAnswered << u"invalid"_qs << false;
        QTest::newRow("endless body") << Hostile::EndlessBody << noHostAnswered << u"unknown"_qs << true;
        QTest::newRow("1 GiB body") << Hostile::GigabyteBody << noHostAnswered << u"unknown"_qs << false;
        QTest::newRow("gzip bomb") << Hostile::GzipBomb << noHostAnswered << u"invalid"_qs << false;
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << noHostAnswered << u"unknown"_qs << false;
        QTest::newRow("https to http") << Hostile::Downgrade << QString() << u"catalog_ok"_qs << false;
        QTest::newRow("length shorter than the body") << Hostile::ShortLength << noHostAnswered << u"invalid"_qs << false;
        QTest::newRow("length longer than the body") << Hostile::LongLength << noHostAnswered << u"network"_qs << false;
        QTest::newRow("latin-1 body") << Hostile::Latin1 << QString() << u"catalog_ok"_qs << false;
        QTest::newRow("refused") << Hostile::Refused << noHostAnswered << u"network"_qs << false;
    }
    void xtreamFailover()
    {
        QFETCH(Hostile, scenario);
        QFETCH(QString, failure);
        QFETCH(QString, kind);
        QFETCH(bool, lasting);
        HostileSite site;
        const QString hostile = siteBase(site.serve(scenario, "/player_api.php", streams));
        ScriptedHttpServer soundServer;
        soundServer.route("/player_api.php", ScriptedHttpServer::answer(200, streams));
        const QString sound = siteBase(soundServer.url());
        PlaylistEntry alone { { u"type"_qs, u"xtream"_qs }, { u"host"_qs, hostile }, { u"username"_qs, u"u"_qs },
                              { u"password"_qs, u"p"_qs } };
        PlaylistEntry withSound = alone;
        withSound.insert(u"hosts"_qs, QJsonArray { sound });

        LoopTicker ticker;
        const auto first = awaitTask(m_service->xtreamRequest(withSound, u"get_live_streams"_qs), 120s);
        QVERIFY2(first.ok(), qPrintable(first.failure.value_or(QString())));
        QCOMPARE(first.value->toArray().first().toObject().value(u"name"_qs).toString(), u"Informação"_qs);
        const QString answering = failure.isEmpty() ? hostile : sound;
        QCOMPARE(withSound.value(u"host"_qs).toString(), answering);
        QList<Status> expected { { kind, hostOrigin(hostile), 1 } };
        if (!failure.isEmpty())
            expected.append({ u"catalog_ok"_qs, hostOrigin(sound), 2 });
        QCOMPARE(m_statuses, expected);
        if (lasting)
            QVERIFY2(ticker.ticks() > 0, "the event loop stood still");

        m_statuses.clear();
        const auto second = awaitTask(m_service->xtreamRequest(alone, u"get_live_streams"_qs), 120s);
        QCOMPARE(second.failure.value_or(QString()), failure);
        QCOMPARE(alone.value(u"host"_qs).toString(), hostile);
        QCOMPARE(m_statuses, (QList<Status> { { kind, hostOrigin(hostile), 1 } }));
        QVERIFY2(site.bytesWritten() < 2 * (providerBodyLimit + bufferedBytes), qPrintable(QString::number(site.bytesWritten())));
    }

    void guide_data()
    {
        scenarioColumns();
        QTest::newRow("trickle") << Hostile::Trickle << u"timed out"_qs << QString() << true;
        QTest::newRow("close mid-body") << Hostile::CloseMidBody << serverClosed << QString() << false;
        QTest::newRow("html with 200") << Hostile::HtmlPage << u"XML error at offset "_qs << QString() << false;
        QTest::newRow("endless body") << Hostile::EndlessBody << guideUnavailable << QString() << true;
        QTest::newRow("1 GiB body") << Hostile::GigabyteBody << guideUnavailable << QString() << false;
        // Refused at the guide's own bound on the inflated size, 512 MiB, while the loop turns.
        QTest::newRow("gzip bomb") << Hostile::GzipBomb << guideUnavailable << QString() << true;
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << u"too many redirects"_qs << QString() << false;
        QTest::newRow("https to http") << Hostile::Downgrade << QString() << QString() << false;
        QTest::newRow("length shorter than the body") << Hostile::ShortLength << u"XML error at offset "_qs << QString() << false;
        QTest::newRow("length longer than the body") << Hostile::LongLength << serverClosed << QString() << false;
        QTest::newRow("latin-1 body") << Hostile::Latin1 << QString() << QString() << false;
        QTest::newRow("refused") << Hostile::Refused << u"connection refused"_qs << QString() << false;
    }
    void guide()
    {
        QFETCH(Hostile, scenario);
        QFETCH(QString, failure);
        QFETCH(bool, lasting);
        HostileSite site;
        const QUrl address = site.serve(scenario, "/guide.xml", currentGuide());
        CatalogService *service = m_service.get();
        GuideLimits limits;
        limits.deadline = deadline;
        QCOMPARE(limits.maxInflatedBytes, 512LL * 1024 * 1024);
        QVERIFY(gzipBombInflatedBytes > limits.maxInflatedBytes);

        LoopTicker ticker;
        const auto outcome = awaitTask(loadGuide(*service->transport(), PlaylistEntry { { u"epgUrl"_qs, address.toString() } },
                                                 [service](QUrl url) { return service->fetchText(std::move(url)); }, limits),
                                       60s);
        if (failure.isEmpty()) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
            QCOMPARE(outcome.value->size(), 1);
            QCOMPARE(outcome.value->first().title(), u"Informação"_qs);
        } else {
            QVERIFY(!outcome.value);
            QVERIFY2(outcome.failure->startsWith(failure), qPrintable(*outcome.failure));
        }
        if (lasting)
            QVERIFY2(ticker.ticks() > 0, "the event loop stood still");
        QVERIFY2(site.bytesWritten() < providerBodyLimit + bufferedBytes, qPrintable(QString::number(site.bytesWritten())));
    }

    void installer_data()
    {
        QTest::addColumn<Hostile>("scenario");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("updateFailure"); // one of the viewer's own messages, not a network one
        QTest::addColumn<bool>("lasting");
        // The head has its limit; the installer body itself has none.
        QTest::newRow("trickle") << Hostile::Trickle << u"timed out"_qs << false << true;
        QTest::newRow("close mid-body") << Hostile::CloseMidBody << text(UpdateText::incomplete) << true << false;
        QTest::newRow("html with 200") << Hostile::HtmlPage << text(UpdateText::digestMismatch) << true << false;
        QTest::newRow("endless body") << Hostile::EndlessBody << text(UpdateText::tooLarge) << true << true;
        QTest::newRow("1 GiB body") << Hostile::GigabyteBody << text(UpdateText::tooLarge) << true << false;
        QTest::newRow("gzip bomb") << Hostile::GzipBomb << text(UpdateText::digestMismatch) << true << false;
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << text(UpdateText::badRedirect) << true << false;
        QTest::newRow("https to http") << Hostile::Downgrade << text(UpdateText::httpsRequired) << true << false;
        QTest::newRow("length shorter than the body") << Hostile::ShortLength << text(UpdateText::digestMismatch) << true << false;
        QTest::newRow("length longer than the body") << Hostile::LongLength << text(UpdateText::incomplete) << true << false;
        QTest::newRow("refused") << Hostile::Refused << u"network error: code 1"_qs << false << false;
    }
    void installer()
    {
        QFETCH(Hostile, scenario);
        QFETCH(QString, failure);
        QFETCH(bool, updateFailure);
        QFETCH(bool, lasting);
        HostileSite site;
        const QByteArray installer = installerBytes();
        const QUrl address = site.serve(scenario, "/setup.exe", installer, true);
        QTemporaryDir root;
        InstallerDownloadOptions options;
        options.temporaryRoot = root.path();
        options.headTimeout = deadline;
        // The received count is checked against the same bound as the real 150 MiB; a smaller one
        // stands in for it.
        options.maxBytes = 8 * 1024 * 1024;

        DownloadEnd end;
        LoopTicker ticker;
        awaitTask(download(address.toString(), digestOf(installer), options, end), 120s);

        QCOMPARE(end.failure, failure);
        QCOMPARE(end.ownMessage, updateFailure);
        QVERIFY(end.file.isEmpty());
        QVERIFY2(QDir(root.path()).isEmpty(), "a failed download leaves nothing behind");
        if (scenario == Hostile::Downgrade)
            QCOMPARE(site.plain().requestCount(), 0);
        if (lasting)
            QVERIFY2(ticker.ticks() > 0, "the event loop stood still");
        QVERIFY2(site.bytesWritten() < options.maxBytes + bufferedBytes, qPrintable(QString::number(site.bytesWritten())));
    }
};

QTEST_GUILESS_MAIN(TestHostileProviders)
#include "tst_hostileproviders.moc"
