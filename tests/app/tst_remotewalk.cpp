// The whole program driven as a viewer with a remote drives it: the real shell against a test
// panel, and nothing but keys sent to the window. Each step checks what the viewer would see (the
// focused control, the screen on top) and what the panel received.
#include "MediaServer.h"
#include "RemoteCatalogue.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "app/ModalLayer.h"
#include "app/ScreenStack.h"
#include "app/SecureStore.h"
#include "library/HomeScreen.h"
#include "player/PlayerScreen.h"
#include "support/ShellFixture.h"
#include "support/TemporaryProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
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

    void press(Qt::Key key, int times = 1) { m_shell->press(key, times); }

    void type(const QString &digits)
    {
        for (const QChar c : digits)
            QTest::keyClick(m_shell->window(), c.toLatin1());
    }

    QStringList pressUntil(Qt::Key key, const QString &name, int limit)
    {
        return m_shell->pressUntil(key, name, limit);
    }
    bool waitFocus(const QString &name, int ms = 5000) { return m_shell->waitFocus(name, ms); }
    QString topName() const { return m_shell->topName(); }

    int gridIndex() const
    {
        QQuickItem *grid = m_shell->find(QStringLiteral("library-grid-live"));
        return grid ? grid->property("currentIndex").toInt() : -2;
    }

    // From the grid's first column: Left to the categories, Down twice to "Desporto", OK; true
    // when it is the chosen category.
    bool chooseSportsByKeys()
    {
        press(Qt::Key_Left);
        if (m_shell->focusedName() != u"categorySidebar")
            return false;
        press(Qt::Key_Down, 2);
        press(Qt::Key_Return);
        return m_shell->home()->selectedCategory() == u"Desporto";
    }

    // The player on top of the shell, or null.
    PlayerScreen *player() const
    {
        QObject *top = m_shell->topView();
        return top && top->objectName() == u"playerScreenView"
            ? top->property("screen").value<PlayerScreen *>()
            : nullptr;
    }

    // Waits until `title` plays frames in the player.
    bool waitPlaying(const QString &title, int ms = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                PlayerScreen *screen = player();
                return screen && screen->title() == title && screen->isPlaying() && !screen->isBuffering()
                    && screen->position() > 0.5;
            },
            ms);
    }

    QString playerState() const
    {
        PlayerScreen *screen = player();
        return screen ? QStringLiteral("%1: playing %2, buffering %3, at %4 s, error: %5")
                            .arg(screen->title())
                            .arg(screen->isPlaying())
                            .arg(screen->isBuffering())
                            .arg(screen->position())
                            .arg(screen->errorText())
                      : QStringLiteral("no player");
    }

    // The last activity report the panel received, or an empty object.
    QJsonObject lastActivity() const
    {
        const auto reports = m_shell->requestsEndingWith(QStringLiteral("/activity"));
        return reports.isEmpty() ? QJsonObject() : reports.last().json();
    }

    bool waitActivity(const QString &state, const QString &title, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const QJsonObject report = lastActivity();
                return report.value(QStringLiteral("state")).toString() == state
                    && report.value(QStringLiteral("title")).toString() == title;
            },
            ms);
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
        QVERIFY2(chooseSportsByKeys(), qPrintable(shell.focusedName()));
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

    // A channel watched with keys alone, on real frames: it opens in the preview; another channel
    // there; full screen; the next one there; the controls hide by themselves; OK shows them and
    // playback goes on; Back to the preview, Back home on the tile that was opened. The panel
    // hears what plays.
    void aChannelIsWatchedByKeysAlone()
    {
        TestMedia media;
        QVERIFY2(media.isReady(), qPrintable(media.error()));
        // Longer than the walk, so that no channel ends while it is watched.
        QVERIFY2(media.addLiveStream(QStringLiteral("long.ts"), 90), qPrintable(media.error()));
        MediaServer streams(media.folder());
        m_shell = std::make_unique<ShellFixture>();
        ShellFixture &shell = *m_shell;
        shell.servePlaylist(
            QStringLiteral("a"), remoteTestPlaylist(streams.url(QStringLiteral("/media/long.ts"))));
        shell.configuration = QJsonObject { { QStringLiteral("playlists"),
            QJsonArray { shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a")) } } };
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));

        // 1. "Desporto" by arrows, its second tile by OK: the preview, its channel list focused.
        QVERIFY2(QTest::qWaitFor([&] { return gridIndex() == 0; }, 5000),
            qPrintable(QString::number(gridIndex())));
        QVERIFY2(chooseSportsByKeys(), qPrintable(shell.focusedName()));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(gridIndex(), 1);
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return player() != nullptr; }, 5000));
        QVERIFY(!shell.layer()->homeOnTop());
        QVERIFY(shell.find(QStringLiteral("livePreview")));
        QVERIFY(waitFocus(QStringLiteral("previewChannels")));
        QVERIFY2(waitPlaying(QStringLiteral("Desporto Dois")), qPrintable(playerState()));
        QVERIFY2(waitActivity(QStringLiteral("playing"), QStringLiteral("Desporto Dois")),
            QJsonDocument(lastActivity()).toJson().constData());
        // The category's name stands level with the header's buttons.
        QQuickItem *category = shell.find(QStringLiteral("previewCategory"));
        QVERIFY(category);
        const int alignment = category->property("verticalAlignment").toInt();
        const qreal free = category->height() - category->property("contentHeight").toReal();
        const qreal nameMiddle = category->mapToScene(QPointF(0, category->height() / 2)).y()
            + (alignment == Qt::AlignTop ? -free / 2 : alignment == Qt::AlignBottom ? free / 2 : 0);
        QQuickItem *back = shell.find(QStringLiteral("previewBackButton"));
        const qreal buttonsMiddle = back->mapToScene(QPointF(0, back->height() / 2)).y();
        QVERIFY2(qAbs(nameMiddle - buttonsMiddle) <= 2,
            qPrintable(QStringLiteral("name at %1, buttons at %2").arg(nameMiddle).arg(buttonsMiddle)));

        // 2. Up in the list and OK: the other sports channel.
        QQuickItem *channels = shell.find(QStringLiteral("previewChannels"));
        QCOMPARE(channels->property("currentIndex").toInt(), 1);
        press(Qt::Key_Up);
        QCOMPARE(channels->property("currentIndex").toInt(), 0);
        press(Qt::Key_Return);
        QVERIFY2(waitPlaying(QStringLiteral("Desporto Um")), qPrintable(playerState()));
        QVERIFY(waitActivity(QStringLiteral("playing"), QStringLiteral("Desporto Um")));

        // 3. Up to the header, right to "Ecrã inteiro", OK: full screen with its controls, the
        //    focus on play/pause.
        press(Qt::Key_Up);
        const QStringList header = pressUntil(Qt::Key_Right, QStringLiteral("fullScreenButton"), 5);
        QVERIFY2(shell.focusedName() == u"fullScreenButton", qPrintable(header.join(u',')));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return shell.find(QStringLiteral("fullControls")) != nullptr; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("playPauseButton")));
        QPointer<PlayerScreen> screen = player();
        QVERIFY(screen->controlsVisible());

        // 4. Right to "Seguinte", OK: the next channel (the list wraps) plays in full screen.
        pressUntil(Qt::Key_Right, QStringLiteral("nextButton"), 4);
        QCOMPARE(shell.focusedName(), QStringLiteral("nextButton"));
        press(Qt::Key_Return);
        QVERIFY2(waitPlaying(QStringLiteral("Desporto Dois")), qPrintable(playerState()));
        QVERIFY(waitActivity(QStringLiteral("playing"), QStringLiteral("Desporto Dois")));

        // 5. Left alone, the controls hide and no hidden button keeps the focus.
        QVERIFY(QTest::qWaitFor(
            [&] { return !screen->controlsVisible(); }, int(PlayerScreen::hideDelay.count()) + 5000));
        QVERIFY(!shell.find(QStringLiteral("bottomPanel"))->isVisible());
        QCOMPARE(shell.focusedName(), QStringLiteral("fullControls"));

        // 6. OK shows the controls on the button last used; playback goes on and the panel hears
        //    of no pause.
        const double position = screen->position();
        press(Qt::Key_Return);
        QVERIFY(screen->controlsVisible());
        QVERIFY(shell.find(QStringLiteral("bottomPanel"))->isVisible());
        QVERIFY(waitFocus(QStringLiteral("nextButton")));
        QVERIFY2(QTest::qWaitFor([&] { return screen->position() > position + 1; }, 5000),
            qPrintable(playerState()));
        QVERIFY(screen->isPlaying());
        QCOMPARE(screen->title(), QStringLiteral("Desporto Dois"));
        QTest::qWait(1000); // a report of a pause would have been sent by now
        QCOMPARE(lastActivity().value(QStringLiteral("state")).toString(), QStringLiteral("playing"));

        // 7. Back: the preview again, the same channel playing, the list focused.
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.find(QStringLiteral("livePreview")) != nullptr; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("previewChannels")));
        QVERIFY(screen && !screen->isClosed());
        QCOMPARE(screen->title(), QStringLiteral("Desporto Dois"));
        QVERIFY(screen->isPlaying());

        // 8. Back: home, on the tile that was opened; the panel hears that nothing plays.
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.screens()->depth() == 0; }, 5000));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        QCOMPARE(gridIndex(), 1);
        QVERIFY(shell.layer()->homeOnTop());
        QVERIFY(waitActivity(QStringLiteral("idle"), QString()));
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
        entry.insert(
            QStringLiteral("expires"), QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::ISODate));
        shell.configuration = QJsonObject { { QStringLiteral("playlists"), QJsonArray { entry } } };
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
