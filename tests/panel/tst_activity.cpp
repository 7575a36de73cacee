#include "PanelFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;

namespace {

void wait(std::chrono::milliseconds time)
{
    QTest::qWait(int(time.count()));
}

} // namespace

class TestActivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void burstOfChangesGivesOneReport()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.panel.clearRequests();
        AppController &controller = *fixture.controller;
        controller.startPlayback(QStringLiteral("RTP 1"), QStringLiteral("live"));
        wait(100ms);
        controller.setPlaybackState(QStringLiteral("buffering"));
        wait(100ms);
        controller.setPlaybackState(QStringLiteral("playing"));
        wait(550ms);
        QCOMPARE(fixture.panel.requestCount(), 0); // 700 ms have not passed since the last change
        QTRY_COMPARE_WITH_TIMEOUT(fixture.panel.requestCount(), 1, 2000);
        wait(800ms);
        QCOMPARE(fixture.panel.requestCount(), 1);

        const auto report = fixture.panel.requests().first();
        QCOMPARE(report.method, QByteArray("POST"));
        QCOMPARE(report.path, fixture.activityPath());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(controller.playbackId).hasMatch());
        QCOMPARE(report.body, QByteArray("{\"session\":\"") + controller.sessionId.toUtf8() + "\",\"state\":\"playing\",\"playback\":\""
                     + controller.playbackId.toUtf8() + "\",\"title\":\"RTP 1\",\"kind\":\"live\"}");
    }

    void nothingIsReportedBeforeTheFirstConfiguration()
    {
        PanelFixture fixture;
        fixture.configAnswer = Answer::withStatus(503);
        QVERIFY(fixture.start());
        QVERIFY(!fixture.controller->configured);
        fixture.panel.clearRequests();
        fixture.controller->startPlayback(QStringLiteral("Filme"), QStringLiteral("vod"));
        fixture.controller->recordDiagnostic(QStringLiteral("dns"), QStringLiteral("http://h:1/x"), 1, QStringLiteral("p"));
        QVERIFY(awaitTask(fixture.controller->reportActivity()).ok());
        wait(900ms);
        QCOMPARE(fixture.panel.requestCount(), 0);
    }

    void reportWhileOneIsInFlightIsDropped()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.panel.clearRequests();
        fixture.activityAnswer.delay = 300ms;
        AppController &controller = *fixture.controller;
        auto first = controller.reportActivity();
        QVERIFY(controller.activityInFlight);
        controller.setPlaybackState(QStringLiteral("paused"));
        QVERIFY(awaitTask(controller.reportActivity(), 50ms).ok());
        QVERIFY(awaitTask(std::move(first)).ok());
        QVERIFY(!controller.activityInFlight);
        QCOMPARE(fixture.panel.requestCount(), 1);
        QVERIFY(fixture.panel.requests().first().body.contains("\"state\":\"idle\""));
        // The next refresh carries the latest state.
        fixture.activityAnswer.delay = 0ms;
        QVERIFY(fixture.refresh());
        QVERIFY(fixture.requestsEndingWith(QStringLiteral("/activity")).last().body.contains("\"state\":\"paused\""));
    }

    void failuresAreSwallowed_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("403") << Answer::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("x") } }, 403);
        QTest::newRow("not json") << Answer::text("nope");
    }
    void failuresAreSwallowed()
    {
        QFETCH(Answer, answer);
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.activityAnswer = answer;
        QVERIFY(awaitTask(fixture.controller->reportActivity()).ok());
        QVERIFY(!fixture.controller->activityInFlight);
        // A refresh whose report fails still succeeds.
        QVERIFY(fixture.refresh());
        QCOMPARE(fixture.controller->lastError, std::nullopt);
    }

    void stopSendsIdleWithEmptyFields()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        controller.startPlayback(QStringLiteral("Canal"), QStringLiteral("live"));
        controller.stopPlayback();
        QCOMPARE(controller.playbackState, QStringLiteral("idle"));
        fixture.panel.clearRequests();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.panel.requestCount(), 1, 2000);
        QCOMPARE(fixture.panel.requests().first().body, QByteArray("{\"session\":\"") + controller.sessionId.toUtf8()
                     + "\",\"state\":\"idle\",\"playback\":\"\",\"title\":\"\",\"kind\":\"\"}");
    }

    void diagnosticIsOrderedAndStays()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        AppController &controller = *fixture.controller;
        controller.recordDiagnostic(QStringLiteral("auth"),
                                    QStringLiteral("http://user:secret@provider.tv:8080/player_api.php?password=secret"), 2,
                                    QStringLiteral("p7"), QStringLiteral("catalog"));
        const QByteArray expected
            = "\"diagnostic\":{\"code\":\"auth\",\"host\":\"http://provider.tv:8080\",\"stage\":\"catalog\",\"attempt\":2,\"playlist\":\"p7\"}}";
        fixture.panel.clearRequests();
        QVERIFY(awaitTask(controller.reportActivity()).ok());
        QVERIFY2(fixture.panel.requests().first().body.endsWith(expected), fixture.panel.requests().first().body.constData());
        QVERIFY(!fixture.panel.requests().first().body.contains("secret"));

        // Later playback reports keep the record until the player records its own.
        controller.startPlayback(QStringLiteral("Canal"), QStringLiteral("live"));
        QVERIFY(awaitTask(controller.reportActivity()).ok());
        QVERIFY(fixture.panel.requests().last().body.endsWith(expected));
        controller.recordDiagnostic(QStringLiteral("ok"), QStringLiteral("rtmp://x/y"), 1, QString());
        QVERIFY(awaitTask(controller.reportActivity()).ok());
        QVERIFY(fixture.panel.requests().last().body.endsWith(
            "\"diagnostic\":{\"code\":\"ok\",\"host\":\"\",\"stage\":\"playback\",\"attempt\":1,\"playlist\":\"\"}}"));
    }
};

QTEST_GUILESS_MAIN(TestActivity)
#include "tst_activity.moc"
