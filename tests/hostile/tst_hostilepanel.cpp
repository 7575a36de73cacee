// The configuration refresh of a real controller against a panel that misbehaves: whatever the
// panel does, the refresh ends with its one message, the controller keeps what the last good
// refresh gave it, and the event loop keeps turning meanwhile.
#include "HostileSite.h"
#include "panel/PanelFixture.h"
#include "vpn/VpnController.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString refreshFailed
    = QStringLiteral("Não foi possível ligar ao servidor. Confirma o endereço e a ligação à Internet.");
// The panel's own bound on an answer (panel/PanelRequest.cpp).
constexpr qint64 panelBodyLimit = 8 * 1024 * 1024;
const qint64 bufferedBytes = bufferedNetworkBytes();

// Everything a configuration answer sets.
struct PanelState
{
    QList<PlaylistEntry> playlists;
    QList<QJsonObject> messages;
    std::optional<QJsonObject> update;
    std::optional<QJsonObject> vpn;
    std::optional<QJsonObject> promotion;
    std::optional<QString> storedPromotion;
    bool operator==(const PanelState &other) const = default;
};

PanelState stateOf(const AppController &controller)
{
    return { controller.playlists, controller.messages, controller.update, controller.vpn, controller.promotion,
             controller.prefs->getString(QStringLiteral("promotion")) };
}

QJsonObject configuration(const QString &tag)
{
    QJsonObject answer = configurationWith({ tag });
    answer.insert(QStringLiteral("messages"), QJsonArray { QJsonObject { { QStringLiteral("id"), tag } } });
    answer.insert(QStringLiteral("update"), QJsonObject { { QStringLiteral("version"), tag } });
    answer.insert(QStringLiteral("vpn"), QJsonObject { { QStringLiteral("profile"), tag } });
    answer.insert(QStringLiteral("promotion"), QJsonObject { { QStringLiteral("title"), QString(QStringLiteral("Promoção ") + tag) } });
    return answer;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A started controller whose last good refresh gave it `configuration("first")`; the periodic
// refresh is stopped so that only the test refreshes.
struct ConfiguredController
{
    ConfiguredController()
    {
        fixture.answerConfiguration(configuration(QStringLiteral("first")));
        started = fixture.start();
        controller().refreshTimer().stop();
    }
    AppController &controller() { return *fixture.controller; }

    PanelFixture fixture;
    bool started = false;
};

} // namespace

class TestHostilePanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refreshSurvivesAHostilePanel_data()
    {
        QTest::addColumn<Hostile>("scenario");
        // What the panel request itself fails with; the refresh shows only its own message.
        QTest::addColumn<QString>("requestFailure");
        QTest::addColumn<bool>("lasting"); // the misbehaviour takes its time

        const QString invalid = QStringLiteral("Resposta inválida do painel.");
        const QString closed = QStringLiteral("socket error: connection closed by the server");
        // The panel's real 12-second limit ends the trickle.
        QTest::newRow("trickle") << Hostile::Trickle << QStringLiteral("timed out") << true;
        QTest::newRow("close mid-body") << Hostile::CloseMidBody << closed << false;
        QTest::newRow("html with 200") << Hostile::HtmlPage << invalid << false;
        QTest::newRow("endless body") << Hostile::EndlessBody << QStringLiteral("body too large") << false;
        QTest::newRow("1 GiB body") << Hostile::GigabyteBody << QStringLiteral("body too large") << false;
        // The bytes arrive as sent, never inflated, and gzip data is no UTF-8.
        QTest::newRow("gzip bomb") << Hostile::GzipBomb << invalid << false;
        QTest::newRow("redirect loop") << Hostile::RedirectLoop << QStringLiteral("too many redirects") << false;
        QTest::newRow("https to http") << Hostile::Downgrade << QStringLiteral("redirect not followed: invalid or foreign address") << false;
        QTest::newRow("length shorter than the body") << Hostile::ShortLength << invalid << false;
        QTest::newRow("length longer than the body") << Hostile::LongLength << closed << false;
        // The panel's answers are strict UTF-8: Latin-1 is no fallback here.
        QTest::newRow("latin-1 body") << Hostile::Latin1 << invalid << false;
        QTest::newRow("refused") << Hostile::Refused << QStringLiteral("connection refused") << false;
    }
    void refreshSurvivesAHostilePanel()
    {
        QFETCH(Hostile, scenario);
        QFETCH(QString, requestFailure);
        QFETCH(bool, lasting);
        ConfiguredController configured;
        QVERIFY(configured.started);
        AppController &controller = configured.controller();
        const PanelState before = stateOf(controller);
        const int disconnects = VpnController::instance().disconnectCount();

        HostileSite site;
        const QString configPath = configured.fixture.configPath();
        controller.panelUrl = siteBase(site.serve(scenario, configPath.toUtf8(), json(configuration(QStringLiteral("Informação")))));
        QSignalSpy notified(&controller, &AppController::changed);
        LoopTicker ticker;
        // The same request beside the refresh, to see why it fails.
        auto request = controller.panelRequest(configPath);
        QVERIFY(awaitTask(controller.refreshConfiguration(), 30s).ok());
        QCOMPARE(awaitTask(std::move(request), 30s).failure, requestFailure);

        QCOMPARE(controller.lastError, refreshFailed);
        QVERIFY(stateOf(controller) == before);
        QVERIFY(controller.configured);
        QVERIFY(!controller.busy);
        QCOMPARE(notified.count(), 2);
        QCOMPARE(VpnController::instance().disconnectCount(), disconnects);
        if (lasting)
            QVERIFY2(ticker.ticks() > 0, "the event loop stood still");
        // Nothing asked the plain server of a downgrade: the bearer secret stays on https.
        if (scenario == Hostile::Downgrade)
            QCOMPARE(site.plain().requestCount(), 0);
        // The controller stopped reading at its bound, far from the gigabyte on offer (twice:
        // the refresh and the request beside it).
        QVERIFY2(site.bytesWritten() < 2 * panelBodyLimit + bufferedBytes, qPrintable(QString::number(site.bytesWritten())));
    }

    // A panel that is down refuses every refresh; each one ends with the message and keeps the
    // last configuration, and the first refresh after it is back applies the new one.
    void panelDownForSeveralRefreshesThenBack()
    {
        ConfiguredController configured;
        QVERIFY(configured.started);
        AppController &controller = configured.controller();
        const PanelState before = stateOf(controller);

        ScriptedHttpServer panel;
        const QByteArray configPath = configured.fixture.configPath().toUtf8();
        panel.route(configPath, ScriptedHttpServer::answer(200, json(configuration(QStringLiteral("second")))));
        panel.route(configured.fixture.activityPath().toUtf8(), ScriptedHttpServer::answer(200, "{}"));
        controller.panelUrl = siteBase(panel.url());
        panel.stopListening();

        QSignalSpy notified(&controller, &AppController::changed);
        for (int refresh = 1; refresh <= 3; ++refresh) {
            QVERIFY(awaitTask(controller.refreshConfiguration()).ok());
            QCOMPARE(controller.lastError, refreshFailed);
            QVERIFY(stateOf(controller) == before);
            QVERIFY(!controller.busy);
            QCOMPARE(notified.count(), 2 * refresh);
        }
        QCOMPARE(panel.requestCount(), 0);

        QVERIFY(panel.listenAgain());
        QVERIFY(awaitTask(controller.refreshConfiguration()).ok());
        QCOMPARE(controller.lastError, std::nullopt);
        QCOMPARE(controller.playlists.first().value(QStringLiteral("id")).toString(), QStringLiteral("second"));
        QCOMPARE(controller.messages.first().value(QStringLiteral("id")).toString(), QStringLiteral("second"));
        QCOMPARE(controller.promotion->value(QStringLiteral("title")).toString(), QStringLiteral("Promoção second"));
        QCOMPARE(controller.prefs->getString(QStringLiteral("promotion")),
                 QString::fromUtf8(json(*controller.promotion)));
        // Configured all along: no new registration, and the activity report follows the success.
        QCOMPARE(panel.requestCount(), 2);
        QCOMPARE(panel.requests().first().path(), configPath);
        QCOMPARE(panel.requests().last().path(), configured.fixture.activityPath().toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestHostilePanel)
#include "tst_hostilepanel.moc"
