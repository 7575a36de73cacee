// The player's view under Xvfb with real libmpv frames: both layouts, keys, the error card and the
// track sheet, with screenshots saved under the build folder ("screenshots").
#include "PlaybackFixture.h"
#include "PlayerViewFixture.h"
#include "player/MpvHandle.h"
#include "player/MpvMediaEngine.h"
#include "player/PlayerScreen.h"
#include "support/ScreenWindow.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>

// Refers to the statically linked QML plugin by name, so that the linker keeps it and its types
// are registered.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace PlayerView;

namespace {

// Sums up the player's state for the message of a wait that timed out. The flags print as 0 or 1,
// and the error text is filled in last so that a percent sign with a digit in it cannot be taken
// for a placeholder.
QString describe(PlayerScreen &screen, const QSignalSpy &started)
{
    return QStringLiteral("tracks %1, playing %2, buffering %3, position %4, started %5, error %6")
        .arg(screen.subtitleTracks()->count())
        .arg(screen.isPlaying())
        .arg(screen.isBuffering())
        .arg(screen.position())
        .arg(started.count())
        .arg(screen.errorText());
}

// All three channels must be below 40: (39, 39, 39) is dark, but a pure red (200, 0, 0) is not.
bool isDark(QRgb pixel)
{
    return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

} // namespace

class TestPlayerView : public QObject
{
    Q_OBJECT

    PlaybackFixture m_fixture;
    // Points into m_fixture, which owns the server; it is set once prepare() has succeeded.
    MediaServer *m_server = nullptr;
    std::unique_ptr<AppController> m_controller;

    QString media(const QString &name) const { return m_fixture.media(name); }

    // The track sheet's positions while it moves, when a test follows them.
    QList<qreal> *m_sheetY = nullptr;

public Q_SLOTS:
    // Has to be a public slot, because Qt Test runs private slots as tests. sender() is the sheet
    // whose "y" changed, and without a list to fill the call does nothing.
    void noteSheetY()
    {
        if (m_sheetY)
            m_sheetY->append(sender()->property("y").toReal());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style must be chosen before any QML that uses Qt Quick Controls is loaded; a later
        // call has no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QVERIFY2(m_fixture.prepare(), qPrintable(m_fixture.error()));
        m_server = &m_fixture.server();
    }

    void init()
    {
        m_controller = m_fixture.makeController();
        // A fixed size, which fullControlsOverARealFrame() reads back on screen as "32 MB".
        m_controller->bufferMegabytes = 32;
    }

    void cleanup() { m_controller.reset(); }

    void cleanupTestCase() { MpvHandle::waitForShutdowns(); }

    void fullControlsOverARealFrame()
    {
        const CatalogItem film = item(QStringLiteral("f"), media(QStringLiteral("film.mp4")),
            QStringLiteral("vod"), QStringLiteral("Filme de Teste"));
        PlayerScreen screen(*m_controller, film, { film }, silentAudio());
        // Declared after the screen and therefore destroyed before it, so the view never outlives
        // the object it shows. The other tests keep the same order.
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        // No test here calls start() itself: showing the view is what sets the playback going.
        QQuickItem *view = show(window, screen);
        QVERIFY(view);
        QCOMPARE(window.window()->visibility(), QWindow::FullScreen);
        // The duration is part of the wait because its text is compared further down without
        // another wait.
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen) && screen.duration() > 9, 10000);
        // The subtitle appears only when playback reaches its time, so the text is polled.
        QTRY_VERIFY_WITH_TIMEOUT(window.find(QStringLiteral("subtitleText"))->property("text").toString()
                == QStringLiteral("Olá legenda"),
            5000);

        QCOMPARE(window.find(QStringLiteral("titleText"))->property("text").toString(),
            QStringLiteral("Filme de Teste"));
        QCOMPARE(
            window.find(QStringLiteral("bufferText"))->property("text").toString(), QStringLiteral("32 MB"));
        QCOMPARE(window.find(QStringLiteral("durationText"))->property("text").toString(),
            QStringLiteral("00:10"));
        QVERIFY(window.find(QStringLiteral("seekRow"))->isVisible());
        QVERIFY(window.find(QStringLiteral("playPauseButton"))->hasActiveFocus());
        QCOMPARE(window.find(QStringLiteral("rewindButton"))->property("tip").toString(),
            QStringLiteral("Recuar 10 segundos"));
        // One arrow press is worth 2.5 points, the step that the rows of volumeIsReadAsItsValue()
        // count with.
        QCOMPARE(window.find(QStringLiteral("volumeSlider"))->property("stepSize").toDouble(), 2.5);
        QCOMPARE(
            window.find(QStringLiteral("volumeText"))->property("text").toString(), QStringLiteral("100%"));
        // A screen reader names the slider "Volume" and reads the volume as its value.
        QAccessibleInterface *volume
            = QAccessible::queryAccessibleInterface(window.find(QStringLiteral("volumeSlider")));
        QVERIFY(volume);
        QCOMPARE(volume->role(), QAccessible::Slider);
        QCOMPARE(volume->text(QAccessible::Name), QStringLiteral("Volume"));
        QVERIFY(volume->valueInterface());
        QCOMPARE(volume->valueInterface()->currentValue().toDouble(), 100.0);
        // Gives the window time to draw a film frame before it is grabbed.
        QTest::qWait(300);
        // One bright pixel in the picture area is taken as the sign that libmpv's frame reached
        // the window and not just the dark background.
        QVERIFY(!isDark(window.window()->grabWindow().pixel(640, 300)));
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-full-controls"))));

        // Space pauses although the play button has the focus; with the controls hidden, the
        // arrows seek.
        QTest::keyClick(window.window(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isPlaying(), 3000);
        // The controls are showing at this point, so the toggle hides them; Right would otherwise
        // move the focus between the buttons.
        screen.toggleControls();
        QVERIFY(!window.find(QStringLiteral("bottomPanel"))->isVisible());
        // Read while paused, so that only the seek can change the position.
        const double before = screen.position();
        QTest::keyClick(window.window(), Qt::Key_Right);
        // The same key press brings the controls back, and does so at once.
        QVERIFY(screen.controlsVisible());
        // The film is about ten seconds long, so the bound is capped: from 2 it asks for at least
        // 7, from 6 it asks for 9 and not 11.
        QTRY_VERIFY_WITH_TIMEOUT(screen.position() >= qMin(before + 5, 9.0), 5000);

        // The window goes back to how it was when the player leaves.
        QSignalSpy closed(view, SIGNAL(closed()));
        // The view only announces that it wants to leave. Whoever holds the stack has to remove
        // it, which the test does itself with pop() below.
        click(window.find(QStringLiteral("backButton")));
        QCOMPARE(closed.count(), 1);
        QObject *stack = window.findObject(QStringLiteral("screenStack"));
        QQmlExpression pop(qmlContext(stack), stack, QStringLiteral("pop()"));
        pop.evaluate();
        // The window's state is restored as a result of the pop and not within it, hence the wait.
        QTRY_VERIFY(window.window()->visibility() != QWindow::FullScreen);
    }

    // A screen reader names the volume slider "Volume" and reads "Volume N por cento" as its
    // value, N the volume the viewer set with the arrows (or the mute button) rounded.
    void volumeIsReadAsItsValue_data()
    {
        // "down" and "up" are numbers of arrow presses on the slider, made in that order; "mute"
        // then clicks the button.
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("up");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("as it starts") << 0 << 0 << false << 100.0 << QStringLiteral("Volume 100 por cento");
        // 100 - 2.5 = 97.5 stays the numeric value, while the spoken text is rounded to 98.
        QTest::newRow("one step down, rounded")
            << 1 << 0 << false << 97.5 << QStringLiteral("Volume 98 por cento");
        // 100 - 3 * 2.5 + 2.5 = 95, which needs no rounding.
        QTest::newRow("three down, one up")
            << 3 << 1 << false << 95.0 << QStringLiteral("Volume 95 por cento");
        // The volume is already at its maximum, so the press must leave it at 100.
        QTest::newRow("up at the top") << 0 << 1 << false << 100.0 << QStringLiteral("Volume 100 por cento");
        // Muting shows as a volume of 0, both in the number and in the speech.
        QTest::newRow("muted") << 0 << 0 << true << 0.0 << QStringLiteral("Volume 0 por cento");
    }

    void volumeIsReadAsItsValue()
    {
        QFETCH(int, down);
        QFETCH(int, up);
        QFETCH(bool, mute);
        QFETCH(double, volume);
        QFETCH(QString, spoken);
        // Makes Qt behave as if a screen reader were connected, so that accessibility updates are
        // sent.
        QAccessible::setActive(true);
        // Runs on every way out, including a failed check that returns early. As it is declared
        // before the screen and the window, it switches accessibility off only after both are
        // gone.
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        const CatalogItem film = item(QStringLiteral("v"), media(QStringLiteral("film.mp4")),
            QStringLiteral("vod"), QStringLiteral("Filme de Teste"));
        PlayerScreen screen(*m_controller, film, { film }, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen), 10000);
        QQuickItem *slider = window.find(QStringLiteral("volumeSlider"));
        QVERIFY(slider);

        // From the play button the arrows pass the rewind and previous buttons to the slider,
        // whose own arrows then move the volume.
        QTRY_VERIFY(window.find(QStringLiteral("playPauseButton"))->hasActiveFocus());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window.window(), Qt::Key_Left);
        // The focus must have arrived before the next presses: on a button the arrows would move
        // the focus and not the volume.
        QTRY_VERIFY(slider->hasActiveFocus());
        for (int i = 0; i < down; ++i)
            QTest::keyClick(window.window(), Qt::Key_Left);
        for (int i = 0; i < up; ++i)
            QTest::keyClick(window.window(), Qt::Key_Right);
        if (mute)
            click(window.find(QStringLiteral("muteButton")));
        // The screen's own value is checked first, so a failure further down points to the
        // accessibility side.
        QTRY_COMPARE(screen.volume(), volume);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(accessible);
        // The spoken text follows the volume through the view and may lag behind it, hence the
        // wait.
        QTRY_COMPARE(accessible->text(QAccessible::Value), spoken);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Volume"));
        QCOMPARE(accessible->role(), QAccessible::Slider);
        QVERIFY(accessible->valueInterface());
        QCOMPARE(accessible->valueInterface()->currentValue().toDouble(), volume);
        QCOMPARE(accessible->valueInterface()->maximumValue().toDouble(), 100.0);
        // Clicking the mute button may take the focus away from the slider, so the muted row is
        // excused.
        QVERIFY(accessible->state().focused || mute);
        // It sits in the window's tree where a screen reader walking it finds it.
        QAccessibleInterface *parent = accessible->parent();
        QVERIFY(parent);
        // Checks the link in both directions: the slider names a parent, and that parent lists the
        // slider among its children.
        QVERIFY(parent->indexOfChild(accessible) >= 0);
    }

    void livePreviewOverARealFrame()
    {
        // Three channels with the middle one playing, so that the row expected below is 1 and
        // cannot be mistaken for a default of 0.
        const QList<CatalogItem> list { item(QStringLiteral("1"), media(QStringLiteral("red.ts")),
                                            QStringLiteral("live"), QStringLiteral("Canal Vermelho")),
            item(QStringLiteral("2"), media(QStringLiteral("live.ts")), QStringLiteral("live"),
                QStringLiteral("Canal de Teste")),
            item(QStringLiteral("3"), media(QStringLiteral("live.m3u8")), QStringLiteral("live"),
                QStringLiteral("Canal HLS")) };
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen), 10000);
        QVERIFY(window.find(QStringLiteral("livePreview")));
        QCOMPARE(window.find(QStringLiteral("previewChannels"))->property("count").toInt(), 3);
        QCOMPARE(window.find(QStringLiteral("previewChannels"))->property("currentIndex").toInt(), 1);
        // The items carry no guide data, so the notice has to take the place of the programmes.
        QTRY_VERIFY(window.find(QStringLiteral("noGuide"))->isVisible());
        QCOMPARE(window.find(QStringLiteral("noGuide"))->property("text").toString(),
            QStringLiteral("Sem programação para este canal"));
        QTest::qWait(300);
        QQuickItem *preview = window.find(QStringLiteral("picturePreview"));
        // The centre is taken in the window's coordinates, since the preview fills only a part of
        // the window. It can serve as a pixel position as long as one scene unit is one image
        // pixel.
        const QPointF centre = preview->mapToScene(QPointF(preview->width() / 2, preview->height() / 2));
        QVERIFY(!isDark(window.window()->grabWindow().pixel(centre.toPoint())));
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-live-preview"))));

        // A channel of the list plays; "Ecrã inteiro" goes full screen; Escape comes back.
        screen.playRow(0);
        // The title and the marked row change with the call itself, before the new stream has
        // delivered anything.
        QCOMPARE(screen.title(), QStringLiteral("Canal Vermelho"));
        QCOMPARE(screen.channels()->currentRow(), 0);
        click(window.find(QStringLiteral("fullScreenButton")));
        // The layouts replace each other, so the items of the new one have to be waited for after
        // each switch.
        QTRY_VERIFY(window.find(QStringLiteral("fullControls")));
        QVERIFY(!window.find(QStringLiteral("rewindButton"))->isVisible()); // live: no seek buttons
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QTRY_VERIFY(window.find(QStringLiteral("livePreview")));
        // Escape in full screen only goes back one layout; it must not close the player.
        QVERIFY(!screen.isClosed());
    }

    // A live channel that every address refuses: the preview shows the message and "Tentar
    // novamente" as one block in the middle of the picture.
    void previewErrorIsCentredOverThePicture()
    {
        // The server answers this path with 403, so the failure comes from a real HTTP refusal.
        const CatalogItem refused
            = item(QStringLiteral("r"), m_server->url(QStringLiteral("/status/403/live.ts")),
                QStringLiteral("live"), QStringLiteral("Canal Recusado"));
        PlayerScreen screen(*m_controller, refused, { refused }, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen.hasError(), 15000);
        QQuickItem *text = window.find(QStringLiteral("previewErrorText"));
        QQuickItem *retry = window.find(QStringLiteral("previewRetryButton"));
        QTRY_VERIFY(text && text->isVisible() && retry->isVisible());
        QTest::qWait(100); // the layout settles
        // Only the beginning is compared, because the screen adds a closing sentence to the
        // message.
        QVERIFY(
            text->property("text").toString().startsWith(QStringLiteral("O fornecedor recusou o acesso.")));
        const QRectF picture = sceneRect(window.find(QStringLiteral("picturePreview")));
        // The smallest rectangle around both items. With the text at 300 to 340 and the button at
        // 356 to 396, the block's centre is 348, although neither item is centred there itself.
        const QRectF block = sceneRect(text).united(sceneRect(retry));
        // Two pixels of tolerance absorb the rounding of the layout; a failure prints both
        // centres.
        QVERIFY2(qAbs(block.center().y() - picture.center().y()) <= 2,
            qPrintable(
                QStringLiteral("block %1, picture %2").arg(block.center().y()).arg(picture.center().y())));
        QVERIFY(qAbs(block.center().x() - picture.center().x()) <= 2);
        // Being centred is not enough: a block taller or wider than the picture could be centred
        // and still stick out.
        QVERIFY(picture.contains(block));
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-preview-error"))));
    }

    // The channel list stays where the viewer scrolled it when the preview comes back from full
    // screen (the layout is built anew), instead of centring the playing channel again.
    void channelListKeepsItsPlaceAcrossFullScreen()
    {
        // Forty rows are far more than fit, so the list has room to scroll well away from the
        // playing channel. All of them use the same stream, as only the list matters here.
        QList<CatalogItem> list;
        for (int i = 0; i < 40; ++i)
            list.append(item(QString::number(i), media(QStringLiteral("live.ts")), QStringLiteral("live"),
                QStringLiteral("Canal %1").arg(i)));
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        QQuickItem *channels = window.find(QStringLiteral("previewChannels"));
        // The keys go to whatever has the focus, so pressing Down earlier could miss the list.
        QTRY_VERIFY(channels && channels->hasActiveFocus());
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(window.window(), Qt::Key_Down);
        // The cursor starts on the playing row: 1 + 25 = 26.
        QTRY_COMPARE(channels->property("currentIndex").toInt(), 26);
        // The list follows the keyboard cursor at its own pace: wait until it stands still.
        QTRY_VERIFY_WITH_TIMEOUT(channels->property("contentY").toReal() > 200, 10000);
        // No reading can equal -1 after the wait above, so at least two readings are compared.
        qreal scrolled = -1;
        // At most 50 pauses of 200 ms, about ten seconds; it ends earlier, as soon as two readings
        // in a row are equal.
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(200);
            const qreal now = channels->property("contentY").toReal();
            if (now == scrolled)
                break;
            scrolled = now;
        }

        click(window.find(QStringLiteral("fullScreenButton")));
        QTRY_VERIFY(window.find(QStringLiteral("fullControls")));
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QTRY_VERIFY(window.find(QStringLiteral("livePreview")));
        // The old pointer belongs to the layout that full screen replaced, so the list has to be
        // looked up again.
        channels = window.find(QStringLiteral("previewChannels"));
        QVERIFY(channels);
        // Leaves time for a late scroll to the playing channel, which would otherwise go
        // unnoticed.
        QTest::qWait(300);
        // Centring row 1 again would bring the list back near its top, far more than one unit from
        // the place noted.
        QVERIFY2(qAbs(channels->property("contentY").toReal() - scrolled) < 1,
            qPrintable(QStringLiteral("%1 after, %2 before")
                           .arg(channels->property("contentY").toReal())
                           .arg(scrolled)));
    }

    void errorCardAfterEveryAddressFailed()
    {
        // The two films fail with different statuses, 403 and 404, and so with different messages.
        // That is how the second failure is told from the first.
        const QList<CatalogItem> list { item(QStringLiteral("x"),
                                            m_server->url(QStringLiteral("/status/403/film.mp4")),
                                            QStringLiteral("vod"), QStringLiteral("Filme Recusado")),
            item(QStringLiteral("y"), m_server->url(QStringLiteral("/status/404/film.mp4")),
                QStringLiteral("vod"), QStringLiteral("Filme Perdido")) };
        PlayerScreen screen(*m_controller, list.at(0), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = show(window, screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen.hasError(), 10000);
        QTRY_VERIFY(window.find(QStringLiteral("errorCard"))->isVisible());
        QVERIFY(window.find(QStringLiteral("retryButton"))->isVisible());
        // The error card takes the place of the lower controls, while the top bar stays so that
        // the viewer can still leave.
        QVERIFY(!window.find(QStringLiteral("bottomPanel"))->isVisible());
        QVERIFY(window.find(QStringLiteral("topBar"))->isVisible());
        QVERIFY(!window.find(QStringLiteral("loadingIndicator"))->isVisible());
        QVERIFY(window.find(QStringLiteral("errorText"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("O fornecedor recusou o acesso.")));
        // After the failure nothing plays, so the screen may sleep again.
        QVERIFY(!screen.holdsWakeLock());
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-error-card"))));
        // Page Down still works under the card: the next film is tried, and fails in its turn.
        QTest::keyClick(window.window(), Qt::Key_PageDown);
        // The item changes within the key press; its title on screen may follow a moment later.
        QCOMPARE(screen.currentItem().id(), QStringLiteral("y"));
        QTRY_COMPARE(window.find(QStringLiteral("titleText"))->property("text").toString(),
            QStringLiteral("Filme Perdido"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.hasError(), 10000);
        // Polled as well, so that the first film's message cannot settle the check.
        QTRY_VERIFY(window.find(QStringLiteral("errorText"))
                        ->property("text")
                        .toString()
                        .startsWith(QStringLiteral("O fornecedor devolveu um erro HTTP.")));
        // "Voltar" of a film leaves.
        QSignalSpy closed(view, SIGNAL(closed()));
        click(window.find(QStringLiteral("errorBackButton")));
        QCOMPARE(closed.count(), 1);
    }

    void trackSheetOverAFilm()
    {
        const CatalogItem film = item(QStringLiteral("t"), media(QStringLiteral("tracks.mkv")),
            QStringLiteral("vod"), QStringLiteral("Filme com Faixas"));
        PlayerScreen screen(*m_controller, film, { film }, silentAudio());
        // Connected before the view is shown, so the signal cannot come too early to be counted.
        QSignalSpy started(&screen, &PlayerScreen::itemStarted);
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        // The item counts as started (history written, controls shown with their timer) only
        // after its first attempt: a loaded machine gets there after the frames already play.
        QTRY_VERIFY2_WITH_TIMEOUT(
            screen.subtitleTracks()->count() == 3 && playsFrames(screen) && started.count() == 1,
            qPrintable(describe(screen, started)), 20000);
        // The sheet rises from the bottom edge to a quarter of the height, and sinks back.
        QObject *sheet = window.findObject(QStringLiteral("trackSheet"));
        // Looked up as a plain QObject, since a popup is not itself an item in the window.
        QVERIFY(sheet);
        QList<qreal> rise;
        // The sheet's type exists only in QML, so the connection goes by signal and slot names.
        // The handle is kept to undo it later.
        auto tracking = connect(sheet, SIGNAL(yChanged()), this, SLOT(noteSheetY()));
        // Must be set before the click, or the first positions of the rise would be lost.
        m_sheetY = &rise;
        click(window.find(QStringLiteral("subtitlesButton")));
        // "opened" turns true only when the opening transition has ended, so the last position
        // noted is the resting place.
        QTRY_VERIFY(sheet->property("opened").toBool());
        const qreal height = window.window()->height();
        // (The sheet takes its resting place once as it is made, before it rises.)
        const qsizetype bottom = rise.indexOf(height);
        // The index is -1 if the sheet never stood at the bottom edge. From there on at least
        // three positions are needed: the start, one on the way and the end, which a sheet that
        // simply jumped would not give.
        QVERIFY2(bottom >= 0 && rise.size() - bottom >= 3, qPrintable(QString::number(rise.size())));
        // In a window 720 high the sheet rests at 180.
        QCOMPARE(rise.last(), height * 0.25);
        // Read backwards and without the entries before "bottom", the positions must not decrease.
        // For 180, 720, 500, 180 with bottom at 1 it compares 180, 500, 720, so the sheet never
        // dipped while rising.
        QVERIFY(std::is_sorted(rise.rbegin(), rise.rend() - bottom));
        // The controls must not hide under an open sheet.
        QVERIFY(!screen.hideTimerActive());
        QTRY_VERIFY(window.find(QStringLiteral("subtitlesOff"))->hasActiveFocus());
        QCOMPARE(window.find(QStringLiteral("subtitleTracks"))->property("count").toInt(), 3);
        QTest::qWait(200);
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-track-sheet"))));
        // A size is stored and closes the sheet; the controls come back with their timer.
        QSignalSpy stored(&screen, &PlayerScreen::subtitleSizeStored);
        // Emptied so that the list holds only the way down.
        rise.clear();
        screen.setSubtitleSize(44);
        // The size is stored asynchronously, so the signal is waited for; exactly one is expected.
        QTRY_COMPARE(stored.count(), 1);
        // "visible" turns false only after the closing transition, so the last position is the
        // bottom edge.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(rise.size() >= 2);
        // Sinking means that y grows, so this time the list is sorted from front to back.
        QVERIFY(std::is_sorted(rise.begin(), rise.end()));
        QCOMPARE(rise.last(), height);
        // The list is a local that is destroyed before the window, so the sheet must stop
        // reporting to it while both still exist.
        disconnect(tracking);
        m_sheetY = nullptr;
        QVERIFY(screen.hideTimerActive());
        // The new size must also reach the text drawn over the film, in pixels.
        QCOMPARE(
            window.find(QStringLiteral("subtitleText"))->property("font").value<QFont>().pixelSize(), 44);
    }

    // Protected content locked while the track sheet is open: the sheet closes, the page replaces
    // the player and the screen may sleep.
    void lockingClosesTheTrackSheet()
    {
        // Unlocked first, so that the item may play at all before it is locked again.
        m_controller->adultUnlocked = true;
        const CatalogItem film = item(QStringLiteral("p"), media(QStringLiteral("tracks.mkv")),
            QStringLiteral("vod"), QStringLiteral("Filme Protegido"));
        // The item made above has no category of its own choosing, so its values are copied into
        // new fields with the category that counts as protected.
        CatalogItem::Fields fields;
        fields.id = film.id();
        fields.title = film.title();
        fields.url = film.url();
        fields.kind = film.kind();
        fields.category = QStringLiteral("Adultos");
        const CatalogItem adult(fields);
        PlayerScreen screen(*m_controller, adult, { adult }, silentAudio());
        QSignalSpy started(&screen, &PlayerScreen::itemStarted);
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        show(window, screen);
        QTRY_VERIFY2_WITH_TIMEOUT(
            playsFrames(screen) && started.count() == 1, qPrintable(describe(screen, started)), 20000);
        // Shows that the lock is held during playback, without which its release below would prove
        // nothing.
        QVERIFY(screen.holdsWakeLock());
        click(window.find(QStringLiteral("audioButton")));
        QObject *sheet = window.findObject(QStringLiteral("trackSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());

        m_controller->lock();
        // Blocking takes effect within lock(), while the sheet still needs its transition to
        // disappear.
        QVERIFY(screen.isBlocked());
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QQuickItem *page = window.find(QStringLiteral("protectedPage"));
        QTRY_VERIFY(page->isVisible());
        QTest::qWait(300); // the engine's last reports come in
        // Checked after the pause, so that a late report from the engine cannot have taken the
        // wake lock again unnoticed.
        QVERIFY(!screen.holdsWakeLock());

        // The page is the whole screen: the title bar, the text, and nothing of the player.
        QCOMPARE(sceneRect(page), QRectF(QPointF(0, 0), window.window()->size()));
        const QImage image = window.window()->grabWindow();
        qInfo("screenshot: %s", qPrintable(window.saveScreenshot(QStringLiteral("player-protected-page"))));
        const QRectF text = sceneRect(window.find(QStringLiteral("protectedText")));
        const QRectF header = sceneRect(window.find(QStringLiteral("protectedHeader")));
        QVERIFY(qAbs(text.center().x() - image.width() / 2.0) <= 2);
        // The text is centred in the area below the title bar and not in the window: with a bar
        // ending at 56 and a height of 720, the centre is at 388.
        QVERIFY(qAbs(text.center().y() - (header.bottom() + image.height()) / 2.0) <= 2);
        // Counts the samples that do not have the page's background colour.
        int foreign = 0;
        // Samples a grid of one point every 16 pixels, about 3600 points for 1280 by 720. That
        // finds a panel or a piece of the film without reading each pixel, though something
        // narrower than the grid can slip through.
        for (int y = 4; y < image.height(); y += 16) {
            for (int x = 4; x < image.width(); x += 16) {
                // The title bar and the text have colours of their own. The four extra pixels
                // around the text cover its softened edges.
                if (header.contains(x, y) || text.adjusted(-4, -4, 4, 4).contains(x, y))
                    continue;
                // The comparison is exact, so even a faint trace of the player shining through the
                // page counts.
                if (QColor(image.pixel(x, y)) != QColor(0x0B, 0x11, 0x1C))
                    ++foreign;
            }
        }
        QCOMPARE(foreign, 0);
    }
};

// Creates a full GUI application, which the windows, key presses and grabbed images of these tests
// need.
QTEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
