// The player driven as with a TV remote, under Xvfb with real libmpv frames: only keys sent to the
// window (and a tap on the picture where the viewer would tap). Every control of each layout and
// sheet is reachable by arrows; hidden controls never take a key; the media keys; the subtitles
// keep clear of the control row and show in the live preview.
#include "PlaybackFixture.h"
#include "PlayerViewFixture.h"
#include "player/MpvHandle.h"
#include "support/ArrowMoves.h"
#include "support/FocusWalk.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Items made from the fixture's media form a list, a PlayerScreen opens one of them, and show()
// puts it in a ScreenWindow. After a wait for frames, an error or the first focus, keys go to the
// window, and the checks read both the screen object and the items found by name. Screen and
// window are locals of the test function, while the controller lives for one data row, so the
// screen has to end before cleanup() drops the controller and waits for the engines. The item's
// kind picks the layout: "live" opens in the preview, "vod" in the full controls.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace PlayerView;

namespace {

// A tap on the picture, away from every control: shown controls hide at once.
void tapPicture(ScreenWindow &window)
{
    // The centre is in window coordinates: 640,360 in a 1280 by 720 window. The click is delivered
    // before the call returns, so callers can check the hidden state right after it.
    QTest::mouseClick(window.window(), Qt::LeftButton, {},
        QPoint(window.window()->width() / 2, window.window()->height() / 2));
}

// A key press and release as a remote sends it; also the keys that QTest cannot spell in ASCII.
void remoteKey(QWindow *window, Qt::Key key)
{
    // The text is left empty, so a handler can recognise the key by its code alone. Press and
    // release are both sent because a control may act on either.
    QTest::sendKeyEvent(QTest::Press, window, key, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window, key, QString(), Qt::NoModifier);
}

// What the screen is doing, for failure messages.
QByteArray stateOf(PlayerScreen &screen)
{
    // The flags print as 1 or 0, as in "playing 1, buffering 0, at 4 s". The error text goes in
    // last, so a percent sign in it cannot be taken for a placeholder. Callers use constData()
    // inside the check itself, where the temporary array is still alive.
    return QStringLiteral("playing %1, buffering %2, at %3 s, error: %4")
        .arg(screen.isPlaying())
        .arg(screen.isBuffering())
        .arg(screen.position())
        .arg(screen.errorText())
        .toUtf8();
}

// A popup is not an item itself, so it is looked up as an object and its content item is what a
// focus walk can start from. Gives null when there is no popup of that name.
QQuickItem *popupContent(ScreenWindow &window, const QString &name)
{
    QObject *popup = window.findObject(name);
    return popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data supplies the rows of the one it
// is named after, and init() and cleanup() run around each row.
class TestPlayerRemote : public QObject
{
    Q_OBJECT

    PlaybackFixture m_fixture;
    // Made in init() and reset in cleanup(). Screens are locals of the test function, so they are
    // gone by then even when a failed check returns early.
    std::unique_ptr<AppController> m_controller;

    QString media(const QString &name) const { return m_fixture.media(name); }

    // Three items on the same file, told apart by id. Tests that open "b" have a neighbour on both
    // sides, so a step back gives "a" and a step forward gives "c".
    QList<CatalogItem> films(const QString &file = QStringLiteral("tracks.mkv")) const
    {
        return { item(QStringLiteral("a"), media(file), QStringLiteral("vod"), QStringLiteral("Filme A")),
            item(QStringLiteral("b"), media(file), QStringLiteral("vod"), QStringLiteral("Filme B")),
            item(QStringLiteral("c"), media(file), QStringLiteral("vod"), QStringLiteral("Filme C")) };
    }

    // The kind "live", not the file, is what brings up the preview: the subtitle test passes
    // film.mp4 here to get a live item that has subtitles.
    QList<CatalogItem> channels(const QString &file = QStringLiteral("live.ts")) const
    {
        return { item(QStringLiteral("a"), media(file), QStringLiteral("live"), QStringLiteral("Canal A")),
            item(QStringLiteral("b"), media(file), QStringLiteral("live"), QStringLiteral("Canal B")),
            item(QStringLiteral("c"), media(file), QStringLiteral("live"), QStringLiteral("Canal C")) };
    }

    // Moves the focus to the control named `name` with arrow keys and presses Enter on it.
    bool pressByKeys(ScreenWindow &window, const QString &name)
    {
        // False means that the control was not found or that the arrows did not get to it. Enter
        // goes to the window, so it acts on whatever has the focus, which is why the move has to
        // succeed first.
        QQuickItem *target = window.find(name);
        if (!target || !ArrowMoves::moveFocusTo(window.window(), target))
            return false;
        QTest::keyClick(window.window(), Qt::Key_Return);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be set before the first QML that uses Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // A failure here makes Qt Test skip the test functions, so they can rely on the media and
        // the server.
        QVERIFY2(m_fixture.prepare(), qPrintable(m_fixture.error()));
    }

    void init() { m_controller = m_fixture.makeController(); }
    void cleanup()
    {
        // The row's screen and window are already destroyed here. The controller goes before the
        // wait, so that an engine ending with it is waited for too.
        m_controller.reset();
        // The next row starts with the server free of the last engine's connections.
        MpvHandle::waitForShutdowns();
    }
    void cleanupTestCase() { MpvHandle::waitForShutdowns(); }

    // From the focus a screen opens with, the arrows alone reach every control it shows.
    void everyControlReachableByArrows_data()
    {
        // The test takes the name apart: a start of "live" or "preview" picks channels, "error"
        // picks an address that is refused, and an end of "sheet" opens a track sheet. A new row
        // has to follow this pattern.
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QSize>("size");
        const QSize wide(1280, 720);
        // Upright: the control row wraps onto a second line.
        const QSize narrow(540, 960);
        QTest::newRow("film, full controls") << "film" << wide;
        QTest::newRow("film, full controls, narrow") << "film" << narrow;
        QTest::newRow("live channel, full controls") << "live full" << wide;
        QTest::newRow("live channel, full controls, narrow") << "live full" << narrow;
        QTest::newRow("live preview") << "preview" << wide;
        QTest::newRow("live preview, narrow") << "preview" << narrow;
        QTest::newRow("live preview with an error") << "preview error" << wide;
        QTest::newRow("live preview with an error, narrow") << "preview error" << narrow;
        QTest::newRow("error card, full controls") << "error card" << wide;
        QTest::newRow("error card, full controls, narrow") << "error card" << narrow;
        QTest::newRow("subtitle sheet") << "subtitle sheet" << wide;
        QTest::newRow("subtitle sheet, narrow") << "subtitle sheet" << narrow;
        QTest::newRow("audio sheet") << "audio sheet" << wide;
        QTest::newRow("audio sheet, narrow") << "audio sheet" << narrow;
    }

    void everyControlReachableByArrows()
    {
        QFETCH(QString, screenName);
        QFETCH(QSize, size);
        // "live full", "preview" and "preview error" give channels; "film", "error card" and the
        // two sheets give films.
        const bool live = screenName.startsWith(u"live") || screenName.startsWith(u"preview");
        QList<CatalogItem> list = live ? channels() : films();
        if (screenName.endsWith(u"error") || screenName == u"error card") {
            // Just the opened item is replaced, and it keeps its kind, so the layout stays that of
            // the row while its neighbours remain playable.
            const QString refused = m_fixture.server().url(QStringLiteral("/status/403/live.ts"));
            list[1] = item(QStringLiteral("b"), refused, list[1].kind(), QStringLiteral("Recusado"));
        }
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window(size.width(), size.height());
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *root = show(window, screen);
        QVERIFY(root);
        // If the window had another size, a narrow row could pass without its wrapped layout being
        // walked.
        QCOMPARE(window.window()->size(), size);
        // A refused item never draws frames, so these rows wait for the error instead.
        if (screenName.contains(u"error"))
            QTRY_VERIFY_WITH_TIMEOUT(screen.hasError(), 15000);
        else
            QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), stateOf(screen).constData(), 15000);
        // A channel opens in the preview; its full controls are reached as a viewer would, through
        // the button.
        if (screenName == u"live full")
            QVERIFY(pressByKeys(window, QStringLiteral("fullScreenButton")));
        if (screenName.endsWith(u"sheet")) {
            const bool subtitles = screenName.startsWith(u"subtitle");
            QVERIFY(pressByKeys(
                window, subtitles ? QStringLiteral("subtitlesButton") : QStringLiteral("audioButton")));
            // The popup reports itself opened once its opening transition has ended, so its
            // controls are in place from here on.
            QTRY_VERIFY(window.findObject(QStringLiteral("trackSheet"))->property("opened").toBool());
            // With a sheet open, the walk covers the sheet's content instead of the player behind
            // it.
            root = popupContent(window, QStringLiteral("trackSheet"));
            // The focus has to land by itself on the sheet's first choice, because the walk starts
            // from the focused control.
            QTRY_VERIFY(ArrowMoves::focusedControl(window.window())
                == window.find(subtitles ? QStringLiteral("subtitlesOff") : QStringLiteral("audioTrack0")));
        }
        // Lets layout and focus changes that are still pending settle before the walk reads
        // positions.
        QTest::qWait(100);
        QQuickItem *start = ArrowMoves::focusedControl(window.window());
        QVERIFY2(start && start->isVisible(), qPrintable(describeItem(start)));
        const FocusWalk walk = walkArrows(window.window(), root);
        // Two failures are caught here: a control the arrows never get to, and focus that lands
        // outside the expected controls.
        QVERIFY2(walk.unreached().isEmpty() && walk.strayFocus.isEmpty(), qPrintable(walk.report()));
        QVERIFY2(walk.deadEnds().isEmpty(), qPrintable(walk.report()));
        // Guards against an empty pass: a walk that found no controls would have nothing unreached
        // and no dead ends.
        QVERIFY(walk.focusable.size() >= 3);
        QVERIFY(!screen.isClosed());
    }

    // The screen picks each film's audio track in the viewer's language as the film starts,
    // often after the engine has read the whole small file: every film still begins.
    void everyFilmBeginsWhileItsTrackIsChosen()
    {
        const QList<CatalogItem> list = films();
        PlayerScreen screen(*m_controller, list.at(0), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        // Nine films are three rounds of the list, so Page Down on "c" also has to wrap round to
        // "a".
        for (int film = 1; film <= 9; ++film) {
            QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen),
                qPrintable(QStringLiteral("film %1 (%2): ").arg(film).arg(screen.currentItem().id())
                    + QString::fromUtf8(stateOf(screen))),
                15000);
            // Film 1 is index 0, "a"; film 4 gives 3 % 3 = 0, "a" again.
            QCOMPARE(screen.currentItem().id(), list.at((film - 1) % 3).id());
            remoteKey(window.window(), Qt::Key_PageDown);
        }
    }

    // The live preview's channel list keeps the keyboard cursor in sight as Down moves it: on the
    // next frame after every press the focused row lies inside the list.
    void previewListKeepsTheCursorInSight()
    {
        QList<CatalogItem> list;
        // Forty channels leave room for thirty presses: the last one selects row 30 of 0 to 39, so
        // the end of the list is never met. Each id is the row number.
        for (int i = 0; i < 40; ++i)
            list.append(item(QString::number(i), media(QStringLiteral("live.ts")), QStringLiteral("live"),
                QStringLiteral("Canal %1").arg(i)));
        PlayerScreen screen(*m_controller, list.at(0), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QQuickItem *channels = window.find(QStringLiteral("previewChannels"));
        QVERIFY(channels);
        // The list has to take the focus on opening; without it the first Down would go elsewhere
        // and the count of presses would be off.
        QTRY_COMPARE(ArrowMoves::focusedControl(window.window()), channels);
        // Read once, since the list itself stays put while its rows scroll inside it.
        const QRectF visible = sceneRect(channels);
        for (int press = 1; press <= 30; ++press) {
            QTest::keyClick(window.window(), Qt::Key_Down);
            // The spy starts after the key, and update() asks for a frame even if the key changed
            // nothing on screen, so the wait ends with a frame drawn after the press.
            QSignalSpy frame(window.window(), &QQuickWindow::frameSwapped);
            window.window()->update();
            QVERIFY(frame.wait(2000));
            // The list starts on row 0 and a press moves one row, so the index equals the number
            // of presses.
            QCOMPARE(channels->property("currentIndex").toInt(), press);
            // The current item is null when the view has not made that row, which counts as a
            // failure too.
            const auto *row = channels->property("currentItem").value<QQuickItem *>();
            QVERIFY(row && channels->hasActiveFocus());
            const QRectF shown = sceneRect(row);
            QVERIFY2(shown.top() >= visible.top() && shown.bottom() <= visible.bottom(),
                qPrintable(QStringLiteral("row %1 at %2..%3, list shows %4..%5")
                               .arg(press)
                               .arg(shown.top())
                               .arg(shown.bottom())
                               .arg(visible.top())
                               .arg(visible.bottom())));
        }
    }

    // Hidden controls take no key: Enter only shows them again, whatever had the focus, and the
    // arrows seek even when a slider had it.
    void hiddenControlsTakeNoKeys_data()
    {
        // "control" has the focus before hiding, and "byTimer" chooses between waiting for the
        // controls to hide and tapping the picture. "effect" is "shown" when the key may do
        // nothing but bring the controls back, or "back" and "ahead" for a seek.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("byTimer");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("hidden by the timer, Enter")
            << "playPauseButton" << true << int(Qt::Key_Return) << "shown";
        QTest::newRow("Enter, play/pause had the focus")
            << "playPauseButton" << false << int(Qt::Key_Enter) << "shown";
        QTest::newRow("Enter, Voltar had the focus")
            << "backButton" << false << int(Qt::Key_Return) << "shown";
        QTest::newRow("select key, Seguinte had the focus")
            << "nextButton" << false << int(Qt::Key_Select) << "shown";
        QTest::newRow("Left, volume slider had the focus")
            << "volumeSlider" << false << int(Qt::Key_Left) << "back";
        QTest::newRow("Right, volume slider had the focus")
            << "volumeSlider" << false << int(Qt::Key_Right) << "ahead";
        QTest::newRow("Left, seek slider had the focus")
            << "seekSlider" << false << int(Qt::Key_Left) << "back";
        QTest::newRow("Right, seek slider had the focus")
            << "seekSlider" << false << int(Qt::Key_Right) << "ahead";
    }

    void hiddenControlsTakeNoKeys()
    {
        QFETCH(QString, control);
        QFETCH(bool, byTimer);
        QFETCH(int, key);
        QFETCH(QString, effect);
        const QList<CatalogItem> list = films();
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        const bool seeks = effect != u"shown";
        // The seek rows wait for 4 s of film. A slider step of 1 s would then leave at least 3 s,
        // which the later check for less than 2 s tells apart from a real jump back.
        QTRY_VERIFY2_WITH_TIMEOUT(
            playsFrames(screen) && screen.position() >= (seeks ? 4 : 0), stateOf(screen).constData(), 20000);
        QQuickItem *focused = window.find(control);
        // This has to come before the hiding, because the arrows can move to a control only while
        // it shows.
        QVERIFY(ArrowMoves::moveFocusTo(window.window(), focused));
        QVERIFY(focused->hasActiveFocus());
        const double volume = screen.volume();

        if (byTimer) {
            // The limit is the screen's own delay plus 3 s of slack, so it follows a change of
            // hideDelay.
            QTRY_VERIFY_WITH_TIMEOUT(!screen.controlsVisible(), int(PlayerScreen::hideDelay.count()) + 3000);
        } else {
            tapPicture(window);
            // Checked without waiting: a tap hides the controls at once, while a wait could let
            // the timer do it instead.
            QVERIFY(!screen.controlsVisible());
        }
        QVERIFY(!window.find(QStringLiteral("bottomPanel"))->isVisible());
        // A hidden control that kept the focus would still receive the next key.
        QVERIFY(!focused->hasActiveFocus());
        const double before = screen.position();
        remoteKey(window.window(), Qt::Key(key));

        QVERIFY(screen.controlsVisible());
        // Together these checks rule out that the key got through to the old control: Seguinte
        // would change the item, Voltar would close the screen and the volume slider would change
        // the volume.
        QCOMPARE(screen.currentItem().id(), QStringLiteral("b"));
        QVERIFY(!screen.isClosed());
        QCOMPARE(screen.volume(), volume);
        if (effect == u"shown") {
            // The focus comes back to the control that had it, so a second Enter would press that
            // one.
            QTRY_VERIFY(focused->hasActiveFocus());
            // Time for a late pause to show, in case Enter also pressed play/pause.
            QTest::qWait(300);
            QVERIFY(screen.isPlaying());
        } else if (effect == u"back") {
            // Ten seconds back from 4 s or more is the start; a slider step would be 1 s.
            QTRY_VERIFY_WITH_TIMEOUT(screen.position() < 2, 4000);
        } else {
            // Playing on for the 4 s of the wait adds about 4 s, and a slider step 1 s more, so 8
            // s is out of reach without the long jump. Asking for 8 leaves room for a landing
            // short of the full distance.
            QTRY_VERIFY_WITH_TIMEOUT(screen.position() >= before + 8, 4000);
        }
    }

    // The remote's media keys, in both layouts.
    void mediaKeys_data()
    {
        // "effect" is "playing", "paused", "closed" or "item " and an id. The play and pause keys
        // are tried in both states because they set a state, while play/pause switches it.
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("pausedFirst");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("play while paused") << false << true << int(Qt::Key_MediaPlay) << "playing";
        QTest::newRow("play while playing") << false << false << int(Qt::Key_MediaPlay) << "playing";
        QTest::newRow("pause while playing") << false << false << int(Qt::Key_MediaPause) << "paused";
        QTest::newRow("pause while paused") << false << true << int(Qt::Key_MediaPause) << "paused";
        QTest::newRow("play/pause") << false << false << int(Qt::Key_MediaTogglePlayPause) << "paused";
        QTest::newRow("play/pause while paused")
            << false << true << int(Qt::Key_MediaTogglePlayPause) << "playing";
        QTest::newRow("stop") << false << false << int(Qt::Key_MediaStop) << "closed";
        // From "b", channel up goes to the item before it in the list and channel down to the one
        // after.
        QTest::newRow("channel up") << false << false << int(Qt::Key_ChannelUp) << "item a";
        QTest::newRow("channel down") << false << false << int(Qt::Key_ChannelDown) << "item c";
        QTest::newRow("preview: pause") << true << false << int(Qt::Key_MediaPause) << "paused";
        QTest::newRow("preview: play while playing") << true << false << int(Qt::Key_MediaPlay) << "playing";
        QTest::newRow("preview: stop") << true << false << int(Qt::Key_MediaStop) << "closed";
        QTest::newRow("preview: channel up") << true << false << int(Qt::Key_ChannelUp) << "item a";
        QTest::newRow("preview: channel down") << true << false << int(Qt::Key_ChannelDown) << "item c";
    }

    void mediaKeys()
    {
        QFETCH(bool, live);
        QFETCH(bool, pausedFirst);
        QFETCH(int, key);
        QFETCH(QString, effect);
        const QList<CatalogItem> list = live ? channels() : films();
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = show(window, screen);
        QVERIFY(view);
        // Makes sure the row runs in the layout it is meant for, since the kind alone decides it.
        QVERIFY(window.find(live ? QStringLiteral("livePreview") : QStringLiteral("fullControls")));
        QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), stateOf(screen).constData(), 15000);
        if (pausedFirst) {
            // Space pauses here, so the key under test is the first media key the screen gets.
            QTest::keyClick(window.window(), Qt::Key_Space);
            QTRY_VERIFY(!screen.isPlaying());
        }
        // The signal is declared in QML, so there is no C++ member to point to and the spy needs
        // the text form. It has to exist before the key is sent.
        QSignalSpy closed(view, SIGNAL(closed()));

        remoteKey(window.window(), Qt::Key(key));
        if (effect == u"closed") {
            // The signal has to come during the key event itself, and once: a second one would
            // mean that press and release both closed the screen.
            QCOMPARE(closed.count(), 1);
            return;
        }
        QCOMPARE(closed.count(), 0);
        if (effect.startsWith(u"item ")) {
            // "item " is five characters, so "item a" leaves the id "a".
            QCOMPARE(screen.currentItem().id(), effect.mid(5));
            QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), stateOf(screen).constData(), 15000);
            return;
        }
        const bool playing = effect == u"playing";
        // First the wanted state is waited for, then it has to hold: play while playing meets this
        // line at once, so a wrong switch would be seen only by the later check.
        QTRY_COMPARE(screen.isPlaying(), playing);
        // A toggle by mistake would show within this time.
        QTest::qWait(400);
        QCOMPARE(screen.isPlaying(), playing);
        QCOMPARE(screen.currentItem().id(), QStringLiteral("b"));
    }

    // Full screen: the subtitles stay above the control row while it shows and go down when it
    // hides; the live preview shows them over its small picture.
    void subtitlesClearTheControlsAndShowInThePreview()
    {
        {
            // The inner block ends the first screen and its window before the second pair is made.
            const QList<CatalogItem> list = films(QStringLiteral("film.mp4"));
            PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
            ScreenWindow window;
            QVERIFY2(window.isReady(), qPrintable(window.errors()));
            QVERIFY(show(window, screen));
            QQuickItem *box = window.find(QStringLiteral("subtitleBox"));
            // The box shows only while there is a subtitle to draw, so its place is measured once
            // one is up.
            QTRY_VERIFY_WITH_TIMEOUT(box->isVisible() && playsFrames(screen), 10000);
            QVERIFY(screen.controlsVisible());
            const QRectF controls = sceneRect(window.find(QStringLiteral("controlRow")));
            // Scene coordinates grow downwards, so the subtitles are above the controls when their
            // bottom is no greater than the top of the row.
            QVERIFY2(sceneRect(box).bottom() <= controls.top(),
                qPrintable(QStringLiteral("subtitles end at %1, controls start at %2")
                               .arg(sceneRect(box).bottom())
                               .arg(controls.top())));
            window.saveScreenshot(QStringLiteral("player-subtitles-over-controls"));
            tapPicture(window);
            // With the controls gone the box rests 60 above the window's bottom edge: at 660 in a
            // window 720 high. The wait allows for the move down.
            QTRY_COMPARE(sceneRect(box).bottom(), window.window()->height() - 60.0);
        }
        const QList<CatalogItem> list = channels(QStringLiteral("film.mp4"));
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QQuickItem *subtitles = window.find(QStringLiteral("previewSubtitles"));
        QVERIFY(subtitles);
        // The full-screen subtitles have a box of the same name, so the search starts inside the
        // preview's own.
        auto *box = subtitles->findChild<QQuickItem *>(QStringLiteral("subtitleBox"));
        QVERIFY(box);
        QTRY_VERIFY_WITH_TIMEOUT(box->isVisible() && playsFrames(screen), 10000);
        QCOMPARE(box->findChild<QQuickItem *>(QStringLiteral("subtitleText"))->property("text").toString(),
            QStringLiteral("Olá legenda"));
        const QRectF preview = sceneRect(window.find(QStringLiteral("picturePreview")));
        // The whole box has to lie within the small picture, not merely overlap it.
        QVERIFY(preview.contains(sceneRect(box)));
        // Otherwise the same subtitle would be drawn twice, once over the preview and once at full
        // size.
        QVERIFY(!window.find(QStringLiteral("fullSubtitles"))->isVisible());
        window.saveScreenshot(QStringLiteral("player-preview-subtitles"));
    }
};

QTEST_MAIN(TestPlayerRemote)
#include "tst_playerremote.moc"
