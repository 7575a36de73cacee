#include "PanelFixture.h"

#include "app/DeviceIdentity.h"
#include "vpn/VpnController.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;


namespace {

const QString refreshFailed = QStringLiteral("Não foi possível ligar ao servidor. Confirma o endereço e a ligação à Internet.");
const QString recoveryKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QStringList playlistIds(const AppController &controller)
{
    QStringList ids;
    for (const PlaylistEntry &entry : controller.playlists)
        ids.append(entry.value(QStringLiteral("id")).toString());
    return ids;
}

Answer raw(const QByteArray &body, int status = 200)
{
    return Answer::text(body, status, "application/json");
}

} // namespace

class TestPanelRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartRegistersThenFetchesTheConfiguration()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        QVERIFY(controller.configured);
        QCOMPARE(controller.lastError, std::nullopt);
        QCOMPARE(playlistIds(controller), QStringList { QStringLiteral("p1") });

        const auto requests = fixture.panel.requests();
        QCOMPARE(requests.size(), 3);
        const auto &registration = requests.at(0);
        QCOMPARE(registration.method, QByteArray("POST"));
        QCOMPARE(registration.path, QStringLiteral("/api/device/register"));
        QCOMPARE(registration.body,
                 QByteArray("{\"mac\":\"") + controller.deviceMac.toUtf8() + "\",\"secret\":\""
                     + controller.deviceSecret.toUtf8() + "\",\"platform\":\"Windows\",\"version\":\"1.0.19\"}");

        const auto &configuration = requests.at(1);
        QCOMPARE(configuration.method, QByteArray("GET"));
        QCOMPARE(configuration.path, fixture.configPath());
        QVERIFY(configuration.path.count(QStringLiteral("%3A")) == 5);
        QVERIFY(!configuration.path.contains(QLatin1Char(':')));
        QVERIFY(configuration.body.isEmpty());

        const auto &activity = requests.at(2);
        QCOMPARE(activity.method, QByteArray("POST"));
        QCOMPARE(activity.path, fixture.activityPath());
        QCOMPARE(activity.body, QByteArray("{\"session\":\"") + controller.sessionId.toUtf8()
                     + "\",\"state\":\"idle\",\"playback\":\"\",\"title\":\"\",\"kind\":\"\"}");

        for (const auto &request : requests) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(request.header("Authorization"), "Bearer " + controller.deviceSecret.toUtf8());
        }
    }

    void registrationCarriesTheHostRecoveryKey()
    {
        const QVariantMap identity { { QStringLiteral("recoveryKey"), recoveryKey },
                                     { QStringLiteral("mac"), QStringLiteral("02:11:22:33:44:55") } };
        PanelFixture fixture(identity);
        QVERIFY(fixture.start());
        QCOMPARE(fixture.controller->deviceMac, QStringLiteral("02:11:22:33:44:55"));
        const auto registration = fixture.panel.requests().first();
        QCOMPARE(registration.body,
                 QByteArray("{\"mac\":\"02:11:22:33:44:55\",\"secret\":\"") + fixture.controller->deviceSecret.toUtf8()
                     + "\",\"recoveryKey\":\"" + recoveryKey.toUtf8() + "\",\"platform\":\"Windows\",\"version\":\"1.0.19\"}");
        QCOMPARE(fixture.panel.requests().at(1).path, QStringLiteral("/api/device/02%3A11%3A22%3A33%3A44%3A55/config"));
    }

    void noPanelAddressMeansNoRequestAndNoNotification()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.panel.clearRequests();
        fixture.controller->panelUrl.clear();
        QSignalSpy notified(fixture.controller.get(), &AppController::changed);
        QVERIFY(fixture.refresh());
        QCOMPARE(notified.count(), 0);
        QCOMPARE(fixture.panel.requestCount(), 0);
    }

    void refreshWhileOneRunsDoesNothing()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.panel.clearRequests();
        fixture.configAnswer.delay = 300ms;
        AppController &controller = *fixture.controller;
        QSignalSpy notified(&controller, &AppController::changed);

        auto running = controller.refreshConfiguration();
        QVERIFY(controller.busy);
        QCOMPARE(notified.count(), 1);
        // Both return at once: nothing is queued.
        QVERIFY(awaitTask(controller.refreshConfiguration(), 50ms).ok());
        QVERIFY(awaitTask(controller.refreshConfiguration(true), 50ms).ok());
        QVERIFY(awaitTask(std::move(running)).ok());

        QCOMPARE(notified.count(), 2);
        QVERIFY(!controller.busy);
        QCOMPARE(fixture.requestsEndingWith(QStringLiteral("/config")).size(), 1);
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/api/device/register")).size(), 0);
    }

    void registrationRepeatsUntilConfigured()
    {
        PanelFixture fixture;
        fixture.configAnswer = Answer::withStatus(500);
        QVERIFY(fixture.start());
        QVERIFY(!fixture.controller->configured);
        QVERIFY(fixture.refresh());
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/api/device/register")).size(), 2);

        fixture.answerConfiguration(configurationWith({ QStringLiteral("p1") }));
        QVERIFY(fixture.refresh());
        QVERIFY(fixture.controller->configured);
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/api/device/register")).size(), 3);
        QVERIFY(fixture.refresh());
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/api/device/register")).size(), 3);
        QVERIFY(fixture.refresh(true));
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/api/device/register")).size(), 4);
    }

    void failedRefreshKeepsThePreviousConfiguration_data()
    {
        // `applied`: the answer was a configuration object, so the members before the bad one
        // (the promotion, here absent, and maybe the playlists) were applied before it failed.
        QTest::addColumn<bool>("onRegistration");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("playlistsAfter");
        const auto config = [](const char *json) { return raw(QByteArray(json)); };
        const QStringList previous { QStringLiteral("p1"), QStringLiteral("p2") };
        const QStringList x { QStringLiteral("x") };
        QTest::newRow("not utf-8") << false << raw("{\"playlists\":[{\"name\":\"caf\xe9\"}]}") << false << previous;
        QTest::newRow("not json") << false << raw("<html>erro</html>") << false << previous;
        QTest::newRow("empty body") << false << raw("") << false << previous;
        QTest::newRow("byte-order mark")
            << false << raw("\xEF\xBB\xBF{\"playlists\":[{\"id\":\"x\"}]}") << false << previous;
        QTest::newRow("registration byte-order mark") << true << raw("\xEF\xBB\xBF{}") << false << previous;
        QTest::newRow("array") << false << config("[{\"id\":\"x\"}]") << false << previous;
        QTest::newRow("playlists missing") << false << config("{\"messages\":[]}") << true << previous;
        QTest::newRow("playlists null") << false << config("{\"playlists\":null}") << true << previous;
        QTest::newRow("playlists not a list") << false << config("{\"playlists\":{\"id\":\"x\"}}") << true << previous;
        QTest::newRow("playlist not an object") << false << config("{\"playlists\":[{\"id\":\"x\"},\"y\"]}") << true << previous;
        QTest::newRow("message not an object") << false << config("{\"playlists\":[{\"id\":\"x\"}],\"messages\":[1]}") << true << x;
        QTest::newRow("messages not a list") << false << config("{\"playlists\":[{\"id\":\"x\"}],\"messages\":\"m\"}") << true << x;
        QTest::newRow("nested a million deep") << false << raw(QByteArray(1000000, '[') + QByteArray(1000000, ']')) << false << previous;
        QTest::newRow("a member nested a million deep")
            << false << raw("{\"playlists\":[{\"id\":\"x\"}],\"extra\":" + QByteArray("{\"a\":").repeated(1000000) + "1"
                            + QByteArray(1000000, '}') + "}")
            << false << previous;
        QTest::newRow("403 with error") << false << Answer::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("Dispositivo bloqueado") } }, 403) << false << previous;
        QTest::newRow("403 without error") << false << Answer::json(QJsonObject {}, 403) << false << previous;
        QTest::newRow("500 html") << false << Answer::text("<h1>oops</h1>", 500) << false << previous;
        QTest::newRow("redirect elsewhere") << false << Answer::redirect(QUrl(QStringLiteral("http://127.0.0.1:1/config"))) << false << previous;
        QTest::newRow("registration 403") << true << Answer::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("não") } }, 403) << false << previous;
        QTest::newRow("registration not an object") << true << raw("[]") << false << previous;
        QTest::newRow("registration not json") << true << raw("ok") << false << previous;
        // Only 200 is success: an accepted or created answer carrying a whole configuration is not.
        const QByteArray pending("{\"playlists\":[{\"id\":\"x\"}],\"error\":\"Pedido em análise\"}");
        QTest::newRow("201 with error") << false << raw(pending, 201) << false << previous;
        QTest::newRow("202 with error") << false << raw(pending, 202) << false << previous;
        QTest::newRow("registration 201 with error") << true << raw(pending, 201) << false << previous;
        QTest::newRow("registration 202 with error") << true << raw(pending, 202) << false << previous;
    }
    void failedRefreshKeepsThePreviousConfiguration()
    {
        QFETCH(bool, onRegistration);
        QFETCH(Answer, answer);
        QFETCH(bool, applied);
        QFETCH(QStringList, playlistsAfter);
        PanelFixture fixture;
        QJsonObject first = configurationWith({ QStringLiteral("p1"), QStringLiteral("p2") });
        first.insert(QStringLiteral("messages"), QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("m1") } } });
        first.insert(QStringLiteral("update"), QJsonObject { { QStringLiteral("version"), QStringLiteral("2.0.0") } });
        first.insert(QStringLiteral("vpn"), QJsonObject { { QStringLiteral("profile"), QStringLiteral("x") } });
        first.insert(QStringLiteral("promotion"), QJsonObject { { QStringLiteral("title"), QStringLiteral("Promo") } });
        fixture.answerConfiguration(first);
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        QCOMPARE(controller.lastError, std::nullopt);
        const int disconnects = VpnController::instance().disconnectCount();

        if (onRegistration)
            fixture.panel.answer(QStringLiteral("/api/device/register"), answer);
        else
            fixture.configAnswer = answer;
        QSignalSpy notified(&controller, &AppController::changed);
        QVERIFY(fixture.refresh(onRegistration));

        QCOMPARE(controller.lastError, refreshFailed);
        QCOMPARE(playlistIds(controller), playlistsAfter);
        QCOMPARE(controller.messages.size(), 1);
        QVERIFY(controller.update);
        QVERIFY(controller.vpn);
        QCOMPARE(controller.promotion.has_value(), !applied);
        QCOMPARE(VpnController::instance().disconnectCount(), disconnects);
        QCOMPARE(notified.count(), 2);
        QVERIFY(!controller.busy);
        // A failed registration sends no configuration request.
        if (onRegistration)
            QCOMPARE(fixture.panel.requests().last().path, QStringLiteral("/api/device/register"));

        // The next refresh that succeeds clears the message.
        fixture.panel.answer(QStringLiteral("/api/device/register"), Answer::json(QJsonObject {}));
        fixture.answerConfiguration(configurationWith({ QStringLiteral("p3") }));
        QVERIFY(fixture.refresh());
        QCOMPARE(controller.lastError, std::nullopt);
        QCOMPARE(playlistIds(controller), QStringList { QStringLiteral("p3") });
    }

    void panelThatNeverAnswersEndsAfterTwelveSeconds()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.configAnswer = Answer::silence();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(fixture.refresh());
        QVERIFY2(clock.elapsed() >= 11900 && clock.elapsed() < 14000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fixture.controller->lastError, refreshFailed);
        QCOMPARE(playlistIds(*fixture.controller), QStringList { QStringLiteral("p1") });
    }

    void membersApplyInOrderUpToABadOne_data()
    {
        QTest::addColumn<QString>("badMember");
        QTest::newRow("update") << QStringLiteral("update");
        QTest::newRow("vpn") << QStringLiteral("vpn");
    }
    void membersApplyInOrderUpToABadOne()
    {
        QFETCH(QString, badMember);
        PanelFixture fixture;
        QJsonObject first = configurationWith({ QStringLiteral("old") });
        first.insert(QStringLiteral("update"), QJsonObject { { QStringLiteral("version"), QStringLiteral("old") } });
        first.insert(QStringLiteral("vpn"), QJsonObject { { QStringLiteral("profile"), QStringLiteral("old") } });
        fixture.answerConfiguration(first);
        QVERIFY(fixture.start());

        QJsonObject second = configurationWith({ QStringLiteral("new") });
        second.insert(QStringLiteral("promotion"), QJsonObject { { QStringLiteral("title"), QStringLiteral("new") } });
        second.insert(QStringLiteral("messages"), QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("new") } } });
        second.insert(QStringLiteral("update"), QJsonObject { { QStringLiteral("version"), QStringLiteral("new") } });
        second.insert(badMember, QStringLiteral("not an object"));
        fixture.answerConfiguration(second);
        const int disconnects = VpnController::instance().disconnectCount();
        QVERIFY(fixture.refresh());

        AppController &controller = *fixture.controller;
        QCOMPARE(controller.lastError, refreshFailed);
        QCOMPARE(controller.promotion->value(QStringLiteral("title")).toString(), QStringLiteral("new"));
        QCOMPARE(playlistIds(controller), QStringList { QStringLiteral("new") });
        QCOMPARE(controller.messages.first().value(QStringLiteral("id")).toString(), QStringLiteral("new"));
        QCOMPARE(controller.update->value(QStringLiteral("version")).toString(),
                 badMember == QLatin1String("update") ? QStringLiteral("old") : QStringLiteral("new"));
        QCOMPARE(controller.vpn->value(QStringLiteral("profile")).toString(), QStringLiteral("old"));
        QCOMPARE(VpnController::instance().disconnectCount(), disconnects);
        // No activity report after a failure.
        QCOMPARE(fixture.requestsEndingWith(QStringLiteral("/activity")).size(), 1);
    }

    void optionalMembers()
    {
        PanelFixture fixture;
        QJsonObject configuration = configurationWith({ QStringLiteral("p1") });
        configuration.insert(QStringLiteral("messages"), QJsonValue::Null);
        configuration.insert(QStringLiteral("update"), QJsonValue::Null);
        configuration.insert(QStringLiteral("promotion"), QStringLiteral("not a map"));
        configuration.insert(QStringLiteral("extra"), 42);
        fixture.answerConfiguration(configuration);
        QSignalSpy vpnNotified(&VpnController::instance(), &VpnController::changed);
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        QCOMPARE(controller.lastError, std::nullopt);
        QVERIFY(controller.messages.isEmpty());
        QVERIFY(!controller.update);
        QVERIFY(!controller.promotion);
        QVERIFY(!controller.vpn);
        QCOMPARE(vpnNotified.count(), 1);
        QCOMPARE(VpnController::instance().state(), VpnController::State::Disconnected);

        // A playlist keeps every member as sent.
        QJsonObject odd = playlist(QStringLiteral("p9"));
        odd.insert(QStringLiteral("hosts"), QJsonArray { QStringLiteral("http://a"), 3 });
        odd.insert(QStringLiteral("expires"), QJsonValue::Null);
        configuration = QJsonObject { { QStringLiteral("playlists"), QJsonArray { odd } },
                                      { QStringLiteral("vpn"), QJsonObject { { QStringLiteral("p"), 1 } } } };
        fixture.answerConfiguration(configuration);
        QVERIFY(fixture.refresh());
        QCOMPARE(controller.playlists.first(), odd);
        QCOMPARE(vpnNotified.count(), 1);
    }

    void promotionIsKeptInThePreferences()
    {
        PanelFixture fixture;
        const QJsonObject promotion { { QStringLiteral("title"), QStringLiteral("Promoção") }, { QStringLiteral("n"), 1 } };
        QJsonObject configuration = configurationWith({ QStringLiteral("p1") });
        configuration.insert(QStringLiteral("promotion"), promotion);
        fixture.answerConfiguration(configuration);
        QVERIFY(fixture.start());
        const auto stored = fixture.controller->prefs->getString(QStringLiteral("promotion"));
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(stored->toUtf8()).object(), promotion);

        fixture.answerConfiguration(configurationWith({ QStringLiteral("p1") }));
        QVERIFY(fixture.refresh());
        QVERIFY(!fixture.controller->prefs->contains(QStringLiteral("promotion")));
        QVERIFY(!fixture.controller->promotion);
    }

    void adoption_data()
    {
        QTest::addColumn<QJsonValue>("answeredMac");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("valid and different") << QJsonValue(QStringLiteral("0A:BB:CC:DD:EE:01")) << true;
        QTest::newRow("lower case") << QJsonValue(QStringLiteral("0a:bb:cc:dd:ee:01")) << false;
        QTest::newRow("short") << QJsonValue(QStringLiteral("0A:BB:CC:DD:EE")) << false;
        QTest::newRow("number") << QJsonValue(12) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void adoption()
    {
        QFETCH(QJsonValue, answeredMac);
        QFETCH(bool, adopted);
        PanelFixture fixture;
        QJsonObject answer;
        if (!answeredMac.isUndefined())
            answer.insert(QStringLiteral("mac"), answeredMac);
        fixture.panel.answer(QStringLiteral("/api/device/register"), Answer::json(answer));
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        const QString stored = awaitTask(controller.secureStore().read(QString::fromLatin1(identityKey))).value->value();
        const DeviceIdentity identity = DeviceIdentity::fromJson(stored);
        QCOMPARE(identity.mac, controller.deviceMac);
        QCOMPARE(identity.secret, controller.deviceSecret);
        QCOMPARE(controller.deviceMac == answeredMac.toString(), adopted);
        // The configuration is asked for under the identifier in force after adoption.
        QCOMPARE(fixture.panel.requests().at(1).path, fixture.configPath());
    }

    void panelRequestFailureTexts_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("403 with error") << Answer::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("Dispositivo bloqueado") } }, 403)
                                        << QStringLiteral("Dispositivo bloqueado");
        QTest::newRow("403 empty object") << Answer::json(QJsonObject {}, 403) << QStringLiteral("Falha na ligação ao painel.");
        QTest::newRow("403 null error") << raw("{\"error\":null}", 403) << QStringLiteral("Falha na ligação ao painel.");
        QTest::newRow("404 array") << raw("[1]", 404) << QStringLiteral("Falha na ligação ao painel.");
        QTest::newRow("not json") << raw("Forbidden", 403) << QStringLiteral("Resposta inválida do painel.");
        QTest::newRow("not utf-8") << raw("\"\xff\"") << QStringLiteral("Resposta inválida do painel.");
        QTest::newRow("two values") << raw("1,2") << QStringLiteral("Resposta inválida do painel.");
        const QByteArray pending("{\"answered\":\"2024-05-01\",\"error\":\"Pedido em análise\"}");
        QTest::newRow("201 with error") << raw(pending, 201) << QStringLiteral("Pedido em análise");
        QTest::newRow("202 with error") << raw(pending, 202) << QStringLiteral("Pedido em análise");
        QTest::newRow("byte-order mark")
            << raw("\xEF\xBB\xBFtrue") << QStringLiteral("Resposta inválida do painel.");
        QTest::newRow("403 byte-order mark")
            << raw("\xEF\xBB\xBF{\"error\":\"x\"}", 403) << QStringLiteral("Resposta inválida do painel.");
    }
    // Any panel request, and the payment request built on it, fails the same way.
    void panelRequestFailureTexts()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, failure);
        PanelFixture fixture;
        fixture.otherAnswer = answer;
        QVERIFY(fixture.start());
        const auto outcome = awaitTask(fixture.controller->panelRequest(fixture.devicePathOf(QStringLiteral("/x"))));
        QCOMPARE(outcome.failure, failure);
        const auto payment = awaitTask(fixture.controller->requestPaymentDetails(QJsonValue(QStringLiteral("p1"))));
        QCOMPARE(payment.failure, failure);
    }

    void panelRequestAnswersAnyJsonValue()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.otherAnswer = raw("  true ");
        const auto outcome = awaitTask(fixture.controller->panelRequest(fixture.devicePathOf(QStringLiteral("/x"))));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, QJsonValue(true));
    }

    void secretNeverLeavesThePanelOrigin()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        RecordingHttpServer elsewhere;
        elsewhere.setFallback(Answer::json(configurationWith({ QStringLiteral("stolen") })));
        fixture.configAnswer = Answer::redirect(elsewhere.url(QStringLiteral("/config")));
        QVERIFY(fixture.refresh());
        QCOMPARE(elsewhere.requestCount(), 0);
        QCOMPARE(fixture.controller->lastError, refreshFailed);

        // A same-origin redirect is followed with the header.
        fixture.configAnswer = Answer::redirect(QUrl(QStringLiteral("/moved/config")));
        fixture.panel.answer(QStringLiteral("/moved/config"), Answer::json(configurationWith({ QStringLiteral("moved") })));
        QVERIFY(fixture.refresh());
        QCOMPARE(playlistIds(*fixture.controller), QStringList { QStringLiteral("moved") });
        QCOMPARE(fixture.panel.requestsTo(QStringLiteral("/moved/config")).first().header("Authorization"),
                 "Bearer " + fixture.controller->deviceSecret.toUtf8());
    }

    void failureTextsNeverCarryTheSecret()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        const QString secret = fixture.controller->deviceSecret;
        const QString panelUrl = fixture.controller->panelUrl;
        for (const QString &base : { QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://no-such-host.invalid"),
                                     QStringLiteral("ftp://x"), panelUrl }) {
            fixture.controller->panelUrl = base;
            fixture.configAnswer = Answer::text(secret.toUtf8(), 500);
            const auto outcome = awaitTask(fixture.controller->panelRequest(fixture.configPath()));
            QVERIFY(outcome.failure);
            QVERIFY2(!outcome.failure->contains(secret), qPrintable(*outcome.failure));
        }
    }
};

QTEST_GUILESS_MAIN(TestPanelRefresh)
#include "tst_panelrefresh.moc"
