#include "PanelFixture.h"

#include "panel/MessageCheck.h"
#include "panel/MessageEligibility.h"
#include "panel/PanelPaths.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;

namespace {

QJsonObject message(const QJsonValue &id, const QString &title = QString())
{
    QJsonObject object { { QStringLiteral("title"), title }, { QStringLiteral("body"), QString(QStringLiteral("Texto de ") + title) } };
    if (!id.isUndefined())
        object.insert(QStringLiteral("id"), id);
    return object;
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eligibility_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("eligible");
        const QJsonObject unread = message(QStringLiteral("m1"));
        const QString readAt = QStringLiteral("2024-05-01T10:00:00");
        QTest::newRow("unread") << unread << true;
        QTest::newRow("read_at null") << with(unread, QStringLiteral("read_at"), QJsonValue::Null) << true;
        QTest::newRow("read") << with(unread, QStringLiteral("read_at"), readAt) << false;
        QTest::newRow("read, persistent true") << with(with(unread, QStringLiteral("read_at"), readAt), QStringLiteral("persistent"), true) << true;
        QTest::newRow("read, persistent 1") << with(with(unread, QStringLiteral("read_at"), readAt), QStringLiteral("persistent"), 1) << true;
        QTest::newRow("read, persistent \"1\"") << with(with(unread, QStringLiteral("read_at"), readAt), QStringLiteral("persistent"), QStringLiteral("1")) << false;
        QTest::newRow("read, persistent 2") << with(with(unread, QStringLiteral("read_at"), readAt), QStringLiteral("persistent"), 2) << false;
        QTest::newRow("already shown") << message(QStringLiteral("shown")) << false;
        QTest::newRow("numeric id") << message(7) << false;
        QTest::newRow("no id") << message(QJsonValue::Undefined) << false;
    }
    void eligibility()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, eligible);
        QCOMPARE(isEligibleMessage(message, { QStringLiteral("shown") }), eligible);
    }

    void firstEligibleInListOrder()
    {
        const QList<QJsonObject> messages { message(QJsonValue::Null), message(QStringLiteral("a")), message(QStringLiteral("b")) };
        QCOMPARE(nextEligibleMessage(messages, {}), 1);
        QCOMPARE(nextEligibleMessage(messages, { QStringLiteral("a") }), 2);
        QCOMPARE(nextEligibleMessage(messages, { QStringLiteral("a"), QStringLiteral("b") }), std::nullopt);
    }

    void readNoticePath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << QStringLiteral("42") << QStringLiteral("42");
        QTest::newRow("slash") << QStringLiteral("../../register") << QStringLiteral("..%2F..%2Fregister");
        QTest::newRow("query") << QStringLiteral("1?x=2#y") << QStringLiteral("1%3Fx%3D2%23y");
        QTest::newRow("percent and space") << QStringLiteral("a%2Fb c") << QStringLiteral("a%252Fb%20c");
        QTest::newRow("accent") << QStringLiteral("ação") << QStringLiteral("a%C3%A7%C3%A3o");
    }
    void readNoticePath()
    {
        QFETCH(QString, id);
        QFETCH(QString, encoded);
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.controller->messages = { message(id), message(QStringLiteral("other")) };
        fixture.panel.clearRequests();
        QVERIFY(awaitTask(fixture.controller->markMessageRead(id)).ok());
        QCOMPARE(fixture.panel.requestCount(), 1);
        const auto notice = fixture.panel.requests().first();
        QCOMPARE(notice.method, QByteArray("POST"));
        QCOMPARE(notice.path, fixture.devicePathOf(QStringLiteral("/messages/") + encoded + QStringLiteral("/read")));
        QVERIFY(notice.query.isEmpty());
        QCOMPARE(notice.body, QByteArray("{}"));
        const QString readAt = fixture.controller->messages.at(0).value(QStringLiteral("read_at")).toString();
        QVERIFY(QDateTime::fromString(readAt, Qt::ISODateWithMs).isValid());
        QVERIFY(!readAt.endsWith(QLatin1Char('Z')) && !readAt.contains(QLatin1Char('+')));
        QVERIFY(!fixture.controller->messages.at(1).contains(QStringLiteral("read_at")));
    }

    void dotIdsAndFailuresChangeNothing()
    {
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.controller->messages = { message(QStringLiteral("..")), message(QStringLiteral("m")) };
        fixture.panel.clearRequests();
        QVERIFY(!awaitTask(fixture.controller->markMessageRead(QStringLiteral(".."))).ok());
        QCOMPARE(fixture.panel.requestCount(), 0);
        fixture.otherAnswer = Answer::json(QJsonObject {}, 500);
        QVERIFY(!awaitTask(fixture.controller->markMessageRead(QStringLiteral("m"))).ok());
        QVERIFY(!fixture.controller->messages.at(1).contains(QStringLiteral("read_at")));
    }

    void paymentRequest_data()
    {
        QTest::addColumn<QJsonValue>("playlistId");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("text id") << QJsonValue(QStringLiteral("p1")) << QByteArray("{\"playlistId\":\"p1\"}");
        QTest::newRow("numeric id") << QJsonValue(12) << QByteArray("{\"playlistId\":12}");
        QTest::newRow("no id") << QJsonValue(QJsonValue::Undefined) << QByteArray("{}");
    }
    void paymentRequest()
    {
        QFETCH(QJsonValue, playlistId);
        QFETCH(QByteArray, body);
        PanelFixture fixture;
        QVERIFY(fixture.start());
        fixture.otherAnswer = Answer::json(QJsonObject { { QStringLiteral("answered"), QStringLiteral("2024-05-01") } });
        fixture.panel.clearRequests();
        const auto outcome = awaitTask(fixture.controller->requestPaymentDetails(playlistId));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->value(QStringLiteral("answered")).toString(), QStringLiteral("2024-05-01"));
        const auto request = fixture.panel.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, fixture.devicePathOf(QStringLiteral("/payment-request")));
        QCOMPARE(request.body, body);

        fixture.otherAnswer = Answer::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("Sem pagamentos") } }, 403);
        QCOMPARE(awaitTask(fixture.controller->requestPaymentDetails(playlistId)).failure, QStringLiteral("Sem pagamentos"));
        fixture.otherAnswer = Answer::text("[]", 200, "application/json");
        QVERIFY(!awaitTask(fixture.controller->requestPaymentDetails(playlistId)).ok());
    }

    void shellShowsMessagesOneAtATime()
    {
        PanelFixture fixture;
        QJsonObject configuration = configurationWith({ QStringLiteral("p1") });
        configuration.insert(QStringLiteral("messages"),
                             QJsonArray { message(QJsonValue::Undefined, QStringLiteral("sem id")),
                                          message(QStringLiteral("a/1"), QStringLiteral("Primeira")),
                                          with(message(QStringLiteral("old"), QStringLiteral("Lida")), QStringLiteral("read_at"), QStringLiteral("2024-01-01T00:00:00")),
                                          message(QStringLiteral("b"), QStringLiteral("Segunda")) });
        fixture.answerConfiguration(configuration);
        QVERIFY(fixture.start());
        fixture.panel.clearRequests();

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("appController"), fixture.controller.get());
        engine.loadData(R"QML(
import QtQuick
import QtQuick.Controls
import Orvo
ApplicationWindow {
    width: 800; height: 600; visible: true
    Item {
        id: shell
        anchors.fill: parent
        PanelMessages { objectName: "messages"; controller: appController; shellItem: shell }
    }
}
)QML");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        auto *check = engine.rootObjects().first()->findChild<QObject *>(QStringLiteral("messages"))->property("check").value<MessageCheck *>();
        QVERIFY(check);
        QSignalSpy nothingLeft(check, &MessageCheck::noMessagePending);

        QTRY_VERIFY(check->messageOpen());
        QCOMPARE(check->messageTitle(), QStringLiteral("Primeira"));
        QVERIFY(check->showing());
        QCOMPARE(fixture.panel.requestCount(), 0);
        // A notification while a message is open opens nothing more.
        fixture.controller->notifyListeners();
        QTest::qWait(100);
        QCOMPARE(check->messageTitle(), QStringLiteral("Primeira"));

        // "Entendido" has the focus: Enter closes the dialog, and the read notice follows.
        auto *button = window->findChild<QQuickItem *>(QStringLiteral("understoodButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(fixture.panel.requestCount(), 1);
        QCOMPARE(fixture.panel.requests().first().path, fixture.devicePathOf(QStringLiteral("/messages/a%2F1/read")));

        QTRY_VERIFY(check->messageOpen());
        QCOMPARE(check->messageTitle(), QStringLiteral("Segunda"));
        // Escape counts as read too.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(fixture.panel.requestCount(), 2);
        QCOMPARE(fixture.panel.requests().at(1).path, fixture.devicePathOf(QStringLiteral("/messages/b/read")));
        QTRY_VERIFY(nothingLeft.count() >= 1);
        QVERIFY(!check->messageOpen());
        QVERIFY(!check->showing());

        // A refresh brings the same messages again: none is shown twice in a run.
        QVERIFY(fixture.refresh());
        QTest::qWait(200);
        QVERIFY(!check->messageOpen());
        QCOMPARE(check->shownMessageIds(), (QSet<QString> { QStringLiteral("a/1"), QStringLiteral("b") }));
    }

    void nothingIsShownWhileAnotherScreenIsOnTop()
    {
        PanelFixture fixture;
        QJsonObject configuration = configurationWith({ QStringLiteral("p1") });
        configuration.insert(QStringLiteral("messages"), QJsonArray { message(QStringLiteral("m"), QStringLiteral("Aviso")) });
        fixture.answerConfiguration(configuration);
        QVERIFY(fixture.start());

        QQuickWindow window;
        window.resize(400, 300);
        window.show();
        QQuickItem shell(window.contentItem());
        MessageCheck check;
        check.setShellOnTop(false);
        check.setShell(&shell);
        check.setController(fixture.controller.get());
        fixture.controller->notifyListeners();
        QTest::qWait(300);
        QVERIFY(!check.messageOpen());
        check.setShellOnTop(true);
        QTRY_VERIFY(check.messageOpen());
        QCOMPARE(check.messageTitle(), QStringLiteral("Aviso"));
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
