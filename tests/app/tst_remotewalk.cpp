// The whole program driven as a viewer with a remote drives it: the real shell against a test
// panel, and nothing but keys sent to the window. Each step checks what the viewer would see (the
// focused control, the screen on top) and what the panel received.
#include "RemoteCatalogue.h"
#include "app/AppController.h"
#include "app/ModalLayer.h"
#include "app/ScreenStack.h"
#include "app/SecureStore.h"
#include "library/HomeScreen.h"
#include "support/ShellFixture.h"
#include "support/TemporaryProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

class RemoteWalkTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<ShellFixture> m_shell;

    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(m_shell->window(), key);
    }

    void type(const QString &digits)
    {
        for (const QChar c : digits)
            QTest::keyClick(m_shell->window(), c.toLatin1());
    }

    // Presses `key` until `name` has the focus, at most `limit` times; the names passed on the way.
    QStringList pressUntil(Qt::Key key, const QString &name, int limit)
    {
        QStringList path;
        for (int i = 0; i < limit && m_shell->focusedName() != name; ++i) {
            press(key);
            QTest::qWait(20);
            path.append(m_shell->focusedName());
        }
        return path;
    }

    bool waitFocus(const QString &name, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return m_shell->focusedName() == name; }, ms);
    }

    QString topName() const
    {
        QObject *top = m_shell->topView();
        return top ? top->objectName() : QString();
    }

    int gridIndex() const
    {
        QQuickItem *grid = m_shell->find(QStringLiteral("library-grid-live"));
        return grid ? grid->property("currentIndex").toInt() : -2;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void cleanup() { m_shell.reset(); }

    void fromTheWelcomeMessageToSettingsAndBack()
    {
        m_shell = std::make_unique<ShellFixture>();
        ShellFixture &shell = *m_shell;
        shell.servePlaylist(QStringLiteral("a"), remoteTestPlaylist());
        shell.configuration = QJsonObject {
            { QStringLiteral("playlists"),
                QJsonArray { shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a")) } },
            { QStringLiteral("messages"),
                QJsonArray { panelMessage(QStringLiteral("m1"), QStringLiteral("Olá")) } }
        };
        QVERIFY2(shell.start(), qPrintable(shell.errors));

        // 1. The welcome message is on top with the focus on "Entendido"; Enter dismisses it and
        //    the panel hears it was read.
        QVERIFY2(waitFocus(QStringLiteral("understoodButton")),
            qPrintable(shell.focusedName() + u" under " + shell.layer()->covers().join(u',')));
        QVERIFY(!shell.layer()->homeOnTop());
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&] { return !shell.requestsEndingWith(QStringLiteral("/messages/m1/read")).isEmpty(); }, 5000));
        QCOMPARE(
            shell.requestsEndingWith(QStringLiteral("/messages/m1/read")).first().method, QByteArray("POST"));

        // 2. Home on top, the first tile focused.
        QVERIFY(QTest::qWaitFor(
            [&] { return shell.layer()->homeOnTop() && shell.home()->contentState() == u"grid"; }, 10000));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        QCOMPARE(gridIndex(), 0);

        // 3. Left from the first column reaches the categories; Down and OK choose "Desporto";
        //    Right goes back to its tiles.
        press(Qt::Key_Left);
        QCOMPARE(shell.focusedName(), QStringLiteral("categorySidebar"));
        press(Qt::Key_Down, 2);
        press(Qt::Key_Return);
        QCOMPARE(shell.home()->selectedCategory(), QStringLiteral("Desporto"));
        press(Qt::Key_Right);
        QCOMPARE(shell.focusedName(), QStringLiteral("library-grid-live"));
        QCOMPARE(shell.home()->visibleItems().size(), 2);

        // 4. The second tile opens with OK: the player is on top and the home screen covered.
        press(Qt::Key_Right);
        QCOMPARE(gridIndex(), 1);
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return topName() == u"playerScreenView"; }, 5000));
        QVERIFY(!shell.layer()->homeOnTop());
        QCOMPARE(shell.controller().history.value(0), QStringLiteral("http://127.0.0.1:9/desporto-dois.ts"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !shell.requestsEndingWith(QStringLiteral("/activity")).isEmpty(); }, 5000));

        // 5. Back from the live preview leaves the player: home again, on the tile that was opened.
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.screens()->depth() == 0; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        QCOMPARE(gridIndex(), 1);
        QVERIFY(shell.layer()->homeOnTop());

        // 6. Up from the first row reaches the search, then up through the header to the app bar
        //    and right to "Definições"; OK opens the settings on their first row.
        press(Qt::Key_Up);
        QCOMPARE(shell.focusedName(), QStringLiteral("library-search"));
        const QStringList upwards = pressUntil(Qt::Key_Up, QStringLiteral("refreshButton"), 6);
        QVERIFY2(shell.focusedName() == u"refreshButton", qPrintable(upwards.join(u',')));
        QVERIFY2(upwards.contains(QStringLiteral("section-live")), qPrintable(upwards.join(u',')));
        pressUntil(Qt::Key_Right, QStringLiteral("settingsButton"), 3);
        QCOMPARE(shell.focusedName(), QStringLiteral("settingsButton"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return topName() == u"settingsScreenView"; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("choice-0")));

        // 7. Down to "Controlo parental"; OK opens the PIN change; the PIN is changed by keys alone.
        const QStringList down = pressUntil(Qt::Key_Down, QStringLiteral("parentalEntry"), 12);
        QVERIFY2(shell.focusedName() == u"parentalEntry", qPrintable(down.join(u',')));
        press(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("pinField-PIN atual")));
        type(QStringLiteral("0000"));
        press(Qt::Key_Down);
        QCOMPARE(shell.focusedName(), QStringLiteral("pinField-Novo PIN"));
        type(QStringLiteral("2468"));
        press(Qt::Key_Down);
        QCOMPARE(shell.focusedName(), QStringLiteral("pinField-Confirmar novo PIN"));
        type(QStringLiteral("2468"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return shell.controller().parentalPin == u"2468"; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("parentalEntry")));

        // 8. The panel now offers an update: "Verificar atualizações" asks it (a refresh without
        //    registration) and opens the update screen; Back returns to the entry.
        shell.configuration.insert(QStringLiteral("update"), updateOffer());
        const int registrations = int(shell.requestsEndingWith(QStringLiteral("/register")).size());
        const int fetches = int(shell.requestsEndingWith(QStringLiteral("/config")).size());
        pressUntil(Qt::Key_Down, QStringLiteral("updateEntry"), 6);
        QCOMPARE(shell.focusedName(), QStringLiteral("updateEntry"));
        press(Qt::Key_Return);
        QVERIFY(
            QTest::qWaitFor([&] { return shell.find(QStringLiteral("updateScreenView")) != nullptr; }, 5000));
        QCOMPARE(shell.requestsEndingWith(QStringLiteral("/config")).size(), fetches + 1);
        QCOMPARE(shell.requestsEndingWith(QStringLiteral("/register")).size(), registrations);
        QVERIFY(QTest::qWaitFor(
            [&] { return shell.focusedName() == u"updateAction"; }, 10000)); // the download failed
        press(Qt::Key_Escape);
        QVERIFY(waitFocus(QStringLiteral("updateEntry")));
        QCOMPARE(topName(), QStringLiteral("settingsScreenView"));

        // 9. Back home. The offer held back while the settings were open comes now, with the focus
        //    on "Atualizar agora"; Back answers "Mais tarde" and the focus is back on "Definições", where
        //    the viewer left the home screen; the grid kept its place.
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.screens()->depth() == 0; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("updateNow")));
        QVERIFY(!shell.layer()->homeOnTop());
        press(Qt::Key_Escape);
        QVERIFY2(waitFocus(QStringLiteral("settingsButton")),
            qPrintable(shell.focusedName() + u" under " + shell.layer()->covers().join(u',')));
        QCOMPARE(gridIndex(), 1);
        QVERIFY(shell.layer()->homeOnTop());
    }

    // A new PIN that cannot be stored: the dialog stays open and says so, the old PIN still
    // holds, and Back then closes it.
    void aFailedPinSaveIsShown()
    {
        m_shell = std::make_unique<ShellFixture>();
        ShellFixture &shell = *m_shell;
        shell.servePlaylist(QStringLiteral("a"), remoteTestPlaylist());
        shell.configuration = QJsonObject { { QStringLiteral("playlists"),
            QJsonArray { shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a")) } } };
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        // The secrets file cannot be written where a folder stands in its place.
        const QString secrets = SecureStore::defaultFallbackFile();
        QFile::remove(secrets);
        QVERIFY(QDir().mkpath(secrets));

        pressUntil(Qt::Key_Up, QStringLiteral("refreshButton"), 6);
        pressUntil(Qt::Key_Right, QStringLiteral("settingsButton"), 3);
        press(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("choice-0")));
        pressUntil(Qt::Key_Down, QStringLiteral("parentalEntry"), 12);
        press(Qt::Key_Return);
        QVERIFY(waitFocus(QStringLiteral("pinField-PIN atual")));
        type(QStringLiteral("0000"));
        press(Qt::Key_Down);
        type(QStringLiteral("1357"));
        press(Qt::Key_Down);
        type(QStringLiteral("1357"));
        press(Qt::Key_Return);

        // The settings' own PIN dialog (the home screen has another, for adult categories).
        QObject *dialog
            = qobject_cast<QQuickItem *>(shell.topView())->findChild<QObject *>(QStringLiteral("pinDialog"));
        QVERIFY(dialog);
        QObject *error = dialog->property("contentItem")
                             .value<QQuickItem *>()
                             ->findChild<QObject *>(QStringLiteral("pinError"));
        QVERIFY(error);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return error->property("text").toString()
                             == u"Não foi possível guardar o PIN. Tenta novamente.";
                     },
                     5000),
            qPrintable(error->property("text").toString()));
        QVERIFY(error->property("visible").toBool());
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(shell.controller().parentalPin, QStringLiteral("0000"));
        QVERIFY(!shell.layer()->homeOnTop());

        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 5000));
        QVERIFY(waitFocus(QStringLiteral("parentalEntry")));
        QVERIFY(QDir(secrets).removeRecursively());
    }

    // The expiry notice: Up to "Pedir dados de pagamento", OK sends the request; the button is
    // disabled meanwhile and the keys go on to "Entendido", whose Back closes the notice.
    void thePaymentNoticeIsLeftByKeysAfterARequest()
    {
        m_shell = std::make_unique<ShellFixture>();
        ShellFixture &shell = *m_shell;
        shell.servePlaylist(QStringLiteral("a"), remoteTestPlaylist());
        QJsonObject entry = shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a"));
        entry.insert(QStringLiteral("expires"), QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODate));
        shell.configuration
            = QJsonObject { { QStringLiteral("playlists"), QJsonArray { entry } } };
        shell.panel.answer(QStringLiteral("/api/device/0A%3A1B%3A2C%3A3D%3A4E%3A5F/payment-request"),
            RecordingHttpServer::Answer::json(QJsonObject { { QStringLiteral("answered"), QJsonValue() } }));
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        QVERIFY(waitFocus(QStringLiteral("paymentUnderstood")));

        press(Qt::Key_Up);
        QCOMPARE(shell.focusedName(), QStringLiteral("paymentRequestButton"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&] { return !shell.requestsEndingWith(QStringLiteral("/payment-request")).isEmpty(); }, 5000));
        QVERIFY(waitFocus(QStringLiteral("paymentUnderstood")));
        QVERIFY(QTest::qWaitFor(
            [&] { return !shell.find(QStringLiteral("paymentRequestButton"))->isEnabled(); }, 5000));
        QCOMPARE(shell.focusedName(), QStringLiteral("paymentUnderstood"));

        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.layer()->homeOnTop(); }, 5000));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
    }
};

QTEST_MAIN(RemoteWalkTest)
#include "tst_remotewalk.moc"
