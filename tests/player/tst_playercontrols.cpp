// What the viewer does in the player, against a scripted engine: the keyboard table, stepping
// through the list, seeking limits, volume and mute, the picture format, the back action, the
// hide timer, track choices from the sheets and the parental guard.
#include "AwaitTask.h"
#include "ScriptedEngine.h"
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "player/MpvMediaEngine.h"
#include "player/PlayerScreen.h"
#include "player/TimeText.h"
#include "support/ScriptedHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

namespace {

CatalogItem item(const QString &id, const QString &kind, const QString &category = QStringLiteral("Geral"))
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = QStringLiteral("Título ") + id;
    fields.url = QStringLiteral("http://127.0.0.1:9/") + id;
    fields.kind = kind;
    fields.category = category;
    return CatalogItem(fields);
}

// A channel of its own M3U playlist whose guide is at `guide`.
CatalogItem guidedChannel(const QString &id, const QUrl &guide)
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = QStringLiteral("Canal ") + id;
    fields.url = QStringLiteral("http://127.0.0.1:9/") + id;
    fields.kind = QStringLiteral("live");
    fields.epgChannelId = id;
    // The playlist id is made from the channel id ("list-a", "list-b"), so two channels built here
    // belong to different playlists, each with its own guide address.
    fields.playlist = PlaylistEntry { { QStringLiteral("id"), QString(QStringLiteral("list-") + id) },
        { QStringLiteral("type"), QStringLiteral("m3u") }, { QStringLiteral("epgUrl"), guide.toString() } };
    return CatalogItem(fields);
}

// An XMLTV guide with one programme of `channel` on the air now.
QByteArray guideOf(const QString &channel, const QString &title)
{
    // The times are written in UTC with a +0000 offset, so the time zone of the machine does not
    // matter. The programme began 1800 s ago and ends in 1800 s, which keeps it on the air however
    // slowly the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto at = [](const QDateTime &t) -> QString {
        return t.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
    };
    // The arguments go in as they are, with no XML escaping, so a channel or title passed here
    // must not contain characters such as & or <.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv><channel id=\"%1\"><display-name>%1</display-name>"
        "</channel><programme start=\"%2\" stop=\"%3\" channel=\"%1\"><title>%4</title></programme></tv>\n")
        .arg(channel, at(now.addSecs(-1800)), at(now.addSecs(1800)), title)
        .toUtf8();
}

// Lowercase hex of the SHA-256 of the id. The last channel is stored in this form, not as the
// plain id, so lastChannelIsTheLastOneThatPlayed() compares against it.
QString digestOf(const QString &id)
{
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Each call builds new items. A test that passes channels().at(2) together with channels()
// therefore depends on the player finding its place by the item's content, not by object identity.
QList<CatalogItem> channels()
{
    return { item(QStringLiteral("a"), QStringLiteral("live")),
        item(QStringLiteral("b"), QStringLiteral("live")),
        item(QStringLiteral("c"), QStringLiteral("live")) };
}

} // namespace

// Each test, and each data row, gets a fresh controller and preference store from init(), then
// makes its screens with open(). One temporary profile serves the whole run. The screens are
// locals of the test functions, so they are gone before cleanup() drops the controller they refer
// to, even when a check fails and returns early.
class TestPlayerControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<AppController> m_controller;
    // Not owned: the engine belongs to the screen it was moved into, and the pointer dangles once
    // that screen is destroyed. It is replaced by every open(), so with two screens alive it
    // reaches only the engine of the later one.
    ScriptedEngine *m_engine = nullptr;
    // Counts itemStarted of the screen opened last; like m_engine it is replaced by every open().
    std::unique_ptr<QSignalSpy> m_started;

    // Builds a screen around a new scripted engine and keeps a raw pointer to the engine before
    // ownership moves away. Pass start = false when the engine must be set up before the first
    // attempt, then call start() in the test.
    std::unique_ptr<PlayerScreen> open(
        const CatalogItem &first, const QList<CatalogItem> &list, bool start = true)
    {
        auto engine = std::make_unique<ScriptedEngine>();
        m_engine = engine.get();
        PlayerScreen::Options options;
        options.engine = std::move(engine);
        // Kept below the fixed waits of 50 and 100 ms which later tests use to show that nothing
        // more happens.
        options.timings.evaluation = std::chrono::milliseconds(20);
        auto screen = std::make_unique<PlayerScreen>(*m_controller, first, list, std::move(options));
        // The spy must be attached before start(): a scripted engine may finish the first attempt
        // during that call, and waitStarted() would then miss the signal and time out.
        m_started = std::make_unique<QSignalSpy>(screen.get(), &PlayerScreen::itemStarted);
        if (start)
            screen->start();
        return screen;
    }

    // The first item's first attempt has finished (with a scripted engine it may already have).
    void waitStarted(PlayerScreen &) { QTRY_VERIFY_WITH_TIMEOUT(m_started->count() > 0, 2000); }

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the profile exists before any preference store is
    // loaded.
    void initTestCase() { m_profile = std::make_unique<TemporaryProfile>(); }

    void init()
    {
        m_controller = std::make_unique<AppController>();
        m_controller->prefs = std::make_unique<PreferenceStore>();
        // The awaited result has to convert to false for the load to count as successful. A failed
        // check in init() makes Qt Test skip the test body, so no test runs on preferences that
        // were not loaded.
        QVERIFY(!awaitTask(m_controller->prefs->load()));
    }

    // The spy goes first, then the controller. m_engine is not cleared, so it must not be used
    // again until the next open().
    void cleanup()
    {
        m_started.reset();
        m_controller.reset();
    }

    // The rows fix three rules: fractions are cut off, not rounded (9.9 gives 00:09); hours appear
    // only from 3600 s and without padding; negative input reads as zero. For example 3909 = 3600
    // + 5 * 60 + 9, hence 1:05:09.
    void timeTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("under a minute") << 9.9 << "00:09";
        QTest::newRow("59:59") << 3599.0 << "59:59";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        QTest::newRow("65 min 9 s") << 3909.0 << "1:05:09";
        QTest::newRow("two hours") << 7200.0 << "2:00:00";
        QTest::newRow("negative") << -3.0 << "00:00";
    }

    void timeTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(timeText(seconds), text);
    }

    // With the controls hidden every key of the table acts; Space and the page keys always do.
    void keyboardTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("controlsVisible");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handled");
        // A small vocabulary read by keyboardTable(): "pause", "item x" for the item that must be
        // current, "seek n" for the target in seconds, "shown", "closed", and an empty text for no
        // change. It is separate from "handled", because a key can be accepted and still change
        // nothing.
        QTest::addColumn<QString>("effect");
        QTest::newRow("space, controls shown") << "live" << true << int(Qt::Key_Space) << true << "pause";
        QTest::newRow("media key") << "vod" << false << int(Qt::Key_MediaTogglePlayPause) << true << "pause";
        QTest::newRow("page down, controls shown")
            << "live" << true << int(Qt::Key_PageDown) << true << "item c";
        QTest::newRow("page up") << "vod" << false << int(Qt::Key_PageUp) << true << "item a";
        // While the controls are visible, arrows and Enter are reported as not handled and leave
        // playback alone; the same keys act in the rows with hidden controls.
        QTest::newRow("arrow with controls shown") << "vod" << true << int(Qt::Key_Left) << false << "";
        QTest::newRow("enter with controls shown") << "vod" << true << int(Qt::Key_Return) << false << "";
        // The test plays at 30 s and the step is 10 s, so Left must ask for 20 and Right for 40.
        QTest::newRow("left, hidden") << "vod" << false << int(Qt::Key_Left) << true << "seek 20";
        QTest::newRow("right, hidden, live too")
            << "live" << false << int(Qt::Key_Right) << true << "seek 40";
        // Up and Down change channel only for live items. For a film the same key, two rows below,
        // brings the controls back.
        QTest::newRow("up, hidden, live") << "live" << false << int(Qt::Key_Up) << true << "item a";
        QTest::newRow("down, hidden, live") << "live" << false << int(Qt::Key_Down) << true << "item c";
        QTest::newRow("up, hidden, film") << "vod" << false << int(Qt::Key_Up) << true << "shown";
        QTest::newRow("enter, hidden") << "live" << false << int(Qt::Key_Enter) << true << "shown";
        QTest::newRow("select key, hidden") << "vod" << false << int(Qt::Key_Select) << true << "shown";
        QTest::newRow("other key, hidden") << "vod" << false << int(Qt::Key_A) << false << "";
        // Play is not a toggle: when already playing, the key is accepted but no pause toggle may
        // reach the engine. Pause in the same state does send one.
        QTest::newRow("media play while playing") << "vod" << true << int(Qt::Key_MediaPlay) << true << "";
        QTest::newRow("media pause while playing")
            << "vod" << false << int(Qt::Key_MediaPause) << true << "pause";
        QTest::newRow("media stop") << "live" << true << int(Qt::Key_MediaStop) << true << "closed";
        QTest::newRow("channel up") << "vod" << true << int(Qt::Key_ChannelUp) << true << "item a";
        QTest::newRow("channel down, hidden")
            << "live" << false << int(Qt::Key_ChannelDown) << true << "item c";
    }

    void keyboardTable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, controlsVisible);
        QFETCH(int, key);
        QFETCH(bool, handled);
        QFETCH(QString, effect);
        // The screen opens on the middle of three items, so the previous one (a) and the next one
        // (c) differ and a step in the wrong direction is noticed.
        const QList<CatalogItem> list { item(QStringLiteral("a"), kind), item(QStringLiteral("b"), kind),
            item(QStringLiteral("c"), kind) };
        auto screen = open(list.at(1), list);
        waitStarted(*screen);
        // Gives the seek rows their starting point of 30 s and puts the player in the playing
        // state that the play and pause rows assume.
        m_engine->play(30);
        // A screen opens with its controls visible, so a single toggle hides them. The comparison
        // that follows confirms the starting state before the key is sent.
        if (!controlsVisible)
            screen->toggleControls();
        QCOMPARE(screen->controlsVisible(), controlsVisible);

        QCOMPARE(screen->handleKey(key), handled);
        // Both prefixes, "item " and "seek ", are five characters long, so mid(5) leaves just the
        // id or the number.
        if (effect == u"pause")
            QCOMPARE(m_engine->pauseToggles, 1);
        else if (effect.startsWith(u"item "))
            QCOMPARE(screen->currentItem().id(), effect.mid(5));
        else if (effect.startsWith(u"seek "))
            QCOMPARE(m_engine->seeks, QList<double> { effect.mid(5).toDouble() });
        else if (effect == u"shown")
            QVERIFY(screen->controlsVisible() && screen->hideTimerActive());
        // Checked for every row, so it also proves that no key other than media stop closes the
        // player.
        QCOMPARE(screen->isClosed(), effect == u"closed");
        // For rows without an effect, whether handled or not: no seek, no pause toggle, and still
        // on the item it opened with.
        if (effect.isEmpty()) {
            QVERIFY(m_engine->seeks.isEmpty());
            QCOMPARE(m_engine->pauseToggles, 0);
            QCOMPARE(screen->currentItem().id(), QStringLiteral("b"));
        }
    }

    void switchingWrapsAndNeedsTwoListedItems()
    {
        // Starts on the last item: one step forward from c wraps to a at row 0, and one step back
        // from a wraps to c.
        auto screen = open(channels().at(2), channels());
        screen->switchItem(1);
        QCOMPARE(screen->currentItem().id(), QStringLiteral("a"));
        QCOMPARE(screen->channels()->currentRow(), 0);
        screen->switchItem(-1);
        QCOMPARE(screen->currentItem().id(), QStringLiteral("c"));

        // With a single entry there is nowhere to go, and an item missing from the list has no
        // position to step from (row -1). In both cases switchItem() leaves the current item
        // alone.
        auto single = open(channels().at(0), { channels().at(0) });
        single->switchItem(1);
        QCOMPARE(single->currentItem().id(), QStringLiteral("a"));
        auto unlisted = open(item(QStringLiteral("x"), QStringLiteral("live")), channels());
        unlisted->switchItem(1);
        QCOMPARE(unlisted->currentItem().id(), QStringLiteral("x"));
        QCOMPARE(unlisted->channels()->currentRow(), -1);
    }

    void seekingStaysInsideTheFilm()
    {
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        // Traced with a duration of 100: 4 - 10 = -6 is raised to 0, and 95 + 10 = 105 is lowered
        // to 100. A duration of 0 means no known end, so the same step then goes through as 105.
        // That last step also shows that seekBy() counts from the position last reported, 95, not
        // from the previous target.
        Q_EMIT m_engine->durationChanged(100);
        m_engine->play(4);
        screen->seekBy(-10);
        Q_EMIT m_engine->positionChanged(95);
        screen->seekBy(10);
        Q_EMIT m_engine->durationChanged(0);
        screen->seekBy(10);
        // Seek targets are cut to whole seconds: 42.9 becomes 42.
        screen->seekTo(42.9);
        QCOMPARE(m_engine->seeks, (QList<double> { 0, 100, 105, 42 }));
    }

    void volumeMuteAndRestore()
    {
        // Set before open(), because the screen takes its starting volume from the controller.
        m_controller->playerVolume = 0;
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        QCOMPARE(screen->volume(), 0.0);
        QCOMPARE(screen->restoreVolume(), 100.0); // a stored 0 unmutes to 100
        screen->toggleMute();
        QCOMPARE(screen->volume(), 100.0);
        // Muting remembers the level it replaces, fractions included: 37.5 goes to 0 and comes
        // back as 37.5.
        screen->setVolume(37.5);
        screen->toggleMute();
        QCOMPARE(screen->volume(), 0.0);
        screen->toggleMute();
        QCOMPARE(screen->volume(), 37.5);
        // Values above 100 are limited before they reach the engine, which is why the last volume
        // it received is checked too.
        screen->setVolume(140);
        QCOMPARE(screen->volume(), 100.0);
        QCOMPARE(m_engine->volumes.last(), 100.0);
        // Polled, since the controller may receive the new value later than the screen does.
        QTRY_COMPARE(m_controller->playerVolume, 100.0);
    }

    void fitCyclesAndBufferLabel()
    {
        m_controller->bufferMegabytes = 32;
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        QCOMPARE(screen->bufferText(), QStringLiteral("32 MB"));
        QCOMPARE(screen->fit(), PictureFit::Contain);
        screen->cycleFit();
        QCOMPARE(screen->fit(), PictureFit::Cover);
        // Contain goes to Cover, and two more steps lead back to Contain, so the cycle has three
        // stages.
        screen->cycleFit();
        screen->cycleFit();
        QCOMPARE(screen->fit(), PictureFit::Contain);
    }

    void backOfALiveChannel()
    {
        auto screen = open(channels().at(0), channels());
        QSignalSpy closed(screen.get(), &PlayerScreen::closed);
        QVERIFY(!screen->fullControls()); // live opens in the preview
        screen->enterFullControls();
        QVERIFY(screen->fullControls() && screen->controlsVisible() && !screen->hideTimerActive());
        QVERIFY(!screen->back()); // refused: back to the preview
        QVERIFY(!screen->fullControls());
        QCOMPARE(closed.count(), 0);
        // The result of back() says whether the player was left: false when it only dropped from
        // full controls to the preview, true when it closed. The closed signal comes with the
        // second case only.
        QVERIFY(screen->back());
        QCOMPARE(closed.count(), 1);
        QVERIFY(screen->isClosed());

        // A film has no preview to fall back to: it opens with full controls, and the first back()
        // closes it.
        auto film = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        QVERIFY(film->fullControls());
        QVERIFY(film->back());
    }

    // Back on the error card follows the same split: a live channel in full controls returns to
    // the preview and stays open, a film closes.
    void errorCardBack()
    {
        auto live = open(channels().at(0), channels());
        live->enterFullControls();
        live->errorBack();
        QVERIFY(!live->isClosed() && !live->fullControls());
        auto film = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        film->errorBack();
        QVERIFY(film->isClosed());
    }

    void hideTimerStartsAfterTheFirstAttemptAndSparesErrors()
    {
        // Opened without starting, so that the 50 ms delay is in place before the first attempt.
        // The delay leaves a period in which the attempt is still pending and the timer can be
        // seen to be stopped.
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {}, false);
        m_engine->openDelayMs = 50;
        screen->start();
        QVERIFY(screen->controlsVisible());
        QVERIFY(!screen->hideTimerActive());
        waitStarted(*screen);
        QVERIFY(screen->hideTimerActive());
        // An open track sheet suspends the hide timer so the controls do not vanish beneath it;
        // closing the sheet starts it again.
        screen->trackSheetOpened();
        QVERIFY(!screen->hideTimerActive());
        screen->trackSheetClosed();
        QVERIFY(screen->hideTimerActive());
        screen->toggleControls();
        QVERIFY(!screen->controlsVisible());
        screen->toggleControls();
        QVERIFY(screen->controlsVisible());
    }

    void giveUpShowsTheMessageAndRetryStartsAgain()
    {
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        waitStarted(*screen);
        // The controls are hidden first; otherwise finding them visible after the failure would
        // prove nothing.
        screen->toggleControls();
        m_engine->fail(QStringLiteral("http: HTTP error 403 Forbidden"));
        QTRY_VERIFY(screen->hasError());
        QVERIFY(screen->controlsVisible());
        QVERIFY(!screen->hideTimerActive());
        QVERIFY(!screen->isBuffering());
        // Counted only after the player gave up, because earlier attempts may already have opened
        // streams. Retry must then add one more.
        const int opened = int(m_engine->opened.size());
        screen->retry();
        QTRY_COMPARE(int(m_engine->opened.size()), opened + 1);
        QVERIFY(!screen->hasError());
    }

    void trackChoicesFromTheSheets()
    {
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        const MediaTrackList audio { { QStringLiteral("auto"), {}, {} }, { QStringLiteral("no"), {}, {} },
            { QStringLiteral("1"), QStringLiteral("Original"), QStringLiteral("eng") },
            { QStringLiteral("2"), {}, QStringLiteral("spa") }, { QStringLiteral("3"), {}, {} } };
        const MediaTrackList subtitles { { QStringLiteral("auto"), {}, {} }, { QStringLiteral("no"), {}, {} },
            { QStringLiteral("7"), {}, {} } };
        // Neither list has a French track, so the preference picks no subtitle. The later
        // comparison depends on it: the engine's list of subtitle choices must hold "7" alone.
        m_controller->audioLanguage = QStringLiteral("fr");
        m_controller->subtitleLanguage = QStringLiteral("fr");
        Q_EMIT m_engine->tracksChanged(audio, subtitles);
        TrackListModel &sheet = *screen->audioTracks();
        // Five audio entries give four rows, as "no" is left out of the audio sheet. Labels fall
        // back in order: the track's title, then its language, then "Faixa" with a number. In the
        // subtitle sheet both "auto" and "no" are left out, so three entries give one row.
        QCOMPARE(sheet.count(), 4);
        QCOMPARE(sheet.data(sheet.index(0), TrackListModel::LabelRole).toString(),
            QStringLiteral("Automático / original"));
        QCOMPARE(
            sheet.data(sheet.index(1), TrackListModel::LabelRole).toString(), QStringLiteral("Original"));
        QCOMPARE(sheet.data(sheet.index(2), TrackListModel::LabelRole).toString(), QStringLiteral("spa"));
        QCOMPARE(sheet.data(sheet.index(3), TrackListModel::LabelRole).toString(), QStringLiteral("Faixa 3"));
        TrackListModel &subs = *screen->subtitleTracks();
        QCOMPARE(subs.count(), 1);
        QCOMPARE(subs.data(subs.index(0), TrackListModel::DetailRole).toString(),
            QStringLiteral("Idioma não identificado"));

        screen->chooseSubtitleTrack(QStringLiteral("7"));
        // The preference changes and the tracks are reported again, which is when a stored
        // preference could replace the viewer's choice. The engine must receive no further choice.
        m_controller->subtitleLanguage = QStringLiteral("off");
        Q_EMIT m_engine->tracksChanged(audio, subtitles);
        QCOMPARE(
            m_engine->subtitleChoices, QStringList { QStringLiteral("7") }); // a choice in the sheet is final
        screen->disableSubtitles();
        QCOMPARE(m_engine->subtitleChoices.last(), QStringLiteral("no"));

        QSignalSpy stored(screen.get(), &PlayerScreen::subtitleSizeStored);
        screen->setSubtitleSize(44);
        QTRY_COMPARE(stored.count(), 1);
        QCOMPARE(screen->subtitleSize(), 44.0);
    }

    void lockingProtectedContentBlocksForGood()
    {
        // Unlocked beforehand so that the protected channel starts without asking for a PIN; the
        // test is about locking during playback.
        m_controller->adultUnlocked = true;
        const CatalogItem adult
            = item(QStringLiteral("n"), QStringLiteral("live"), QStringLiteral("Adultos"));
        auto screen = open(adult, { adult, item(QStringLiteral("o"), QStringLiteral("live")) });
        waitStarted(*screen);
        m_engine->play();
        // The checks that follow do not poll: blocking, the idle playback state and the release of
        // the wake lock must all be done when lock() returns.
        m_controller->lock();
        QVERIFY(screen->isBlocked());
        QCOMPARE(screen->errorText(), QString::fromUtf8(PlayerScreen::protectedText));
        QVERIFY(screen->showsProtectedPage());
        QCOMPARE(m_controller->playbackState, QStringLiteral("idle"));
        QVERIFY(!screen->holdsWakeLock());
        // The engine still reports what it was doing: the screen may sleep all the same.
        m_engine->setPosition(7);
        QVERIFY(!screen->holdsWakeLock());
        // Unlocked again: the card without retry, not the page.
        m_controller->adultUnlocked = true;
        // Assigning the flag directly tells nobody, so the listeners are notified by hand to make
        // the screen look at it again.
        m_controller->notifyListeners();
        QVERIFY(!screen->showsProtectedPage());
        // Once blocked, a screen stays so even after unlocking. Neither retry nor a switch to the
        // unprotected neighbour may open a stream; the short wait catches an open that would come
        // late.
        const int opened = int(m_engine->opened.size());
        screen->retry();
        screen->switchItem(1);
        QTest::qWait(50);
        QCOMPARE(int(m_engine->opened.size()), opened);
    }

    // A protected item asks for the PIN before anything plays; refused, nothing starts.
    void protectedItemAsksForThePin()
    {
        m_controller->parentalPin = QStringLiteral("1234");
        const CatalogItem adult
            = item(QStringLiteral("n"), QStringLiteral("live"), QStringLiteral("Adultos"));
        auto refused = open(adult, { adult });
        QTRY_VERIFY(refused->pinDialog()->isOpen());
        QVERIFY(m_engine->opened.isEmpty());
        // Refusing the PIN is not a failed attempt: nothing is opened and itemStarted is never
        // emitted.
        refused->pinDialog()->cancel();
        QTest::qWait(50);
        QVERIFY(m_engine->opened.isEmpty());
        QCOMPARE(m_started->count(), 0);

        // From here m_engine and m_started belong to the second screen, so its list of opened
        // streams begins empty and must end with exactly one URL.
        auto unlocked = open(adult, { adult });
        QTRY_VERIFY(unlocked->pinDialog()->isOpen());
        unlocked->pinDialog()->setPin(QStringLiteral("1234"));
        unlocked->pinDialog()->submit();
        QTRY_COMPARE(m_engine->opened, QStringList { adult.url() });
        // The right PIN unlocks the controller, not just this screen.
        QVERIFY(m_controller->adultUnlocked);
    }

    // Flicking through channels runs one guide load: a newer request aborts the older one's
    // download, and the older result never lands, not even on the channel it was asked for.
    void aNewerGuideRequestAbandonsTheOlder()
    {
        // Declared before the screen, so it outlives it and can still serve or notice dropped
        // connections while the screen is destroyed.
        ScriptedHttpServer server;
        // Both channels share this entry, so every guide request goes to the same address. The
        // answers differ only because the route is replaced between requests.
        const PlaylistEntry playlist { { QStringLiteral("id"), QStringLiteral("p1") },
                                       { QStringLiteral("type"), QStringLiteral("m3u") },
                                       { QStringLiteral("url"), server.url(QStringLiteral("/list.m3u")).toString() },
                                       { QStringLiteral("epgUrl"), server.url(QStringLiteral("/epg.xml")).toString() } };
        QList<CatalogItem> list;
        for (const QString &id : { QStringLiteral("a"), QStringLiteral("b") }) {
            CatalogItem::Fields fields;
            fields.id = id;
            fields.title = QStringLiteral("Canal ") + id;
            fields.url = QStringLiteral("http://127.0.0.1:9/") + id;
            fields.kind = QStringLiteral("live");
            fields.playlist = playlist;
            fields.epgChannelId = id;
            list.append(CatalogItem(fields));
        }
        // One guide covers both channels with the same title, so the title alone tells which
        // download a shown line came from.
        const auto guide = [](const QByteArray &title) -> QByteArray {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QByteArray start = now.addSecs(-600).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            const QByteArray stop = now.addSecs(3000).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            QByteArray programmes;
            for (const char *channel : { "a", "b" })
                programmes += "<programme start=\"" + start + "\" stop=\"" + stop + "\" channel=\"" + channel + "\"><title>"
                    + title + "</title></programme>";
            return "<tv>" + programmes + "</tv>";
        };
        // Drops everything up to the first separator, since the text before it varies with the
        // clock; only the programme title is compared.
        const auto titles = [](const QStringList &lines) {
            QStringList found;
            for (const QString &line : lines)
                found.append(line.section(QStringLiteral(" · "), 1));
            return found;
        };

        // The first answer takes about a second to arrive, the second never comes, the third at once.
        const QByteArray slow = guide("Velho");
        server.route("/epg.xml", ScriptedHttpServer::trickle(slow, int(slow.size() / 10) + 1, std::chrono::milliseconds(100)));
        auto screen = open(list.at(0), list);
        // The request must have arrived before the route is replaced, or the first download would
        // get the second answer. The same wait guards the next change.
        QTRY_COMPARE(server.requestCount(), 1);
        server.route("/epg.xml", ScriptedHttpServer::silence());
        QVERIFY(screen->handleKey(Qt::Key_PageDown));
        QTRY_COMPARE(server.requestCount(), 2);
        server.route("/epg.xml", ScriptedHttpServer::answer(200, guide("Novo")));
        // Returns to channel a, the one the slow answer was requested for. Comparing channels
        // would not be enough to reject that answer; the request itself has to be abandoned.
        QVERIFY(screen->handleKey(Qt::Key_PageUp));
        QTRY_COMPARE(server.requestCount(), 3);

        // Both older downloads must be cut off by the player: the slow one and the one that never
        // answers.
        QTRY_COMPARE(server.abandonedAnswers(), 2);
        QTRY_VERIFY(!screen->guideLoading());
        QCOMPARE(titles(screen->guideLines()), QStringList { QStringLiteral("Novo") });
        // Well after the first answer would have ended, nothing of it has landed.
        QTest::qWait(1500);
        QCOMPARE(titles(screen->guideLines()), QStringList { QStringLiteral("Novo") });
        QVERIFY(!screen->guideLoading());
        // Still three: abandoning a download does not cause it to be requested again.
        QCOMPARE(server.requestCount(), 3);
    }

    // The stream's duration shows a seek row for films and episodes only.
    void durationOfLiveAndRadioStaysZero_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("duration");
        QTest::newRow("live") << "live" << 0.0;
        QTest::newRow("radio") << "radio" << 0.0;
        QTest::newRow("film") << "vod" << 3600.0;
        QTest::newRow("episode") << "series" << 3600.0;
    }

    void durationOfLiveAndRadioStaysZero()
    {
        QFETCH(QString, kind);
        QFETCH(double, duration);
        auto screen = open(item(QStringLiteral("x"), kind), {});
        waitStarted(*screen);
        m_engine->play(5);
        // Every kind is told the same 3600 s. Live and radio must keep 0, and since seeking is
        // offered only with a duration above 0, they are not seekable.
        Q_EMIT m_engine->durationChanged(3600);
        QCOMPARE(screen->duration(), duration);
        QCOMPARE(screen->isSeekable(), duration > 0);
    }

    // The stored buffer setting is read from a file the viewer can edit.
    void bufferSettingIsBounded_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<qint64>("megabytes");
        // Settings are limited to 16 to 128 MB, both ends included: 15 becomes 16 and 129 becomes
        // 128.
        QTest::newRow("negative") << qint64(-64) << qint64(16);
        QTest::newRow("zero") << qint64(0) << qint64(16);
        QTest::newRow("below") << qint64(15) << qint64(16);
        QTest::newRow("lowest") << qint64(16) << qint64(16);
        QTest::newRow("offered") << qint64(64) << qint64(64);
        QTest::newRow("highest") << qint64(128) << qint64(128);
        QTest::newRow("above") << qint64(129) << qint64(128);
        // Too large for 32 bits. Cut down to 32 bits before the limit is applied, 2^40 would turn
        // into 0 and give 16; the expected 128 shows that the full value is compared.
        QTest::newRow("huge") << (qint64(1) << 40) << qint64(128);
    }

    void bufferSettingIsBounded()
    {
        QFETCH(qint64, setting);
        QFETCH(qint64, megabytes);
        m_controller->bufferMegabytes = setting;
        // The engine takes bytes, so 16 MB must arrive as 16777216. The label is checked as well,
        // because it has to show the limited value and not the stored one.
        QCOMPARE(PlayerScreen::engineConfig(*m_controller).cacheBytes, megabytes * 1048576);
        auto screen = open(item(QStringLiteral("f"), QStringLiteral("vod")), {});
        QCOMPARE(screen->bufferText(), QString::number(megabytes) + QStringLiteral(" MB"));
    }

    // Zapping with the page keys: each channel is remembered once its stream plays, as a
    // restart finds it; a channel that never plays is not.
    void lastChannelIsTheLastOneThatPlayed()
    {
        auto screen = open(channels().at(0), channels());
        waitStarted(*screen);
        m_engine->play();
        for (const char *id : { "b", "c" }) {
            QVERIFY(screen->handleKey(Qt::Key_PageDown));
            QCOMPARE(screen->currentItem().id(), QLatin1String(id));
            // The stream must be open before play() is reported, so that the report counts for the
            // new channel and not the one being left.
            QTRY_COMPARE(m_engine->opened.last(), item(QLatin1String(id), QStringLiteral("live")).url());
            m_engine->play();
            QTRY_COMPARE(m_controller->lastChannelId, digestOf(QLatin1String(id)));
        }
        // On to "a", which never starts.
        QVERIFY(screen->handleKey(Qt::Key_PageDown));
        // From c the list wraps round to a. That channel did play at the beginning, but this visit
        // does not, so c must remain the remembered one.
        QCOMPARE(screen->currentItem().id(), QStringLiteral("a"));
        // Four starts: a, b, c and a again. An attempt that has started is not yet a stream that
        // plays, and only the latter is remembered.
        QTRY_COMPARE(m_started->count(), 4);
        QTest::qWait(100);
        // The screen is destroyed first, so anything it might still store at the end is included
        // in what the new store reads.
        screen.reset();

        // A second store on the same profile reads back what was really saved, not what the
        // controller holds in memory.
        PreferenceStore restarted;
        QVERIFY(!awaitTask(restarted.load()));
        QCOMPARE(restarted.getString(QStringLiteral("lastChannelId")).value_or(QString()),
            digestOf(QStringLiteral("c")));
    }

    // A channel's guide that answers late, after the viewer moved on to a channel whose guide
    // fails: its lines never show on the new channel. (Staying on the channel, they do show.)
    void lateGuideStaysWithItsChannel_data()
    {
        QTest::addColumn<bool>("switchAway");
        QTest::newRow("stay") << false;
        QTest::newRow("switch at once") << true;
    }

    void lateGuideStaysWithItsChannel()
    {
        QFETCH(bool, switchAway);
        ScriptedHttpServer guides;
        const QByteArray lateGuide = guideOf(QStringLiteral("a"), QStringLiteral("Programa de A"));
        // The guide is roughly 225 bytes, sent 64 at a time every 60 ms, so it takes about a
        // quarter of a second: long enough for the switch to happen while it is still arriving.
        guides.route("/a.xml", ScriptedHttpServer::trickle(lateGuide, 64, std::chrono::milliseconds(60)));
        guides.route("/b.xml", ScriptedHttpServer::answer(500, "indisponível"));
        const QList<CatalogItem> list { guidedChannel(
                                            QStringLiteral("a"), guides.url(QStringLiteral("/a.xml"))),
            guidedChannel(QStringLiteral("b"), guides.url(QStringLiteral("/b.xml"))) };
        auto screen = open(list.at(0), list);
        QStringList shownOnB;
        // Collects the lines on every change while b is current, so lines that appear briefly and
        // are cleared again are caught as well.
        connect(screen.get(), &PlayerScreen::changed, this, [&] {
            if (screen->currentItem().id() == u"b")
                shownOnB += screen->guideLines();
        });
        if (switchAway) {
            screen->switchItem(1);
            QCOMPARE(screen->currentItem().id(), QStringLiteral("b"));
            // Waits until b's own request has been made and has failed. From then on, any line
            // shown on b could only come from a's guide.
            QTRY_COMPARE(guides.requestCount(), 2);
            QTRY_VERIFY(!screen->guideLoading());
        }
        // A's whole answer has gone out and had time to be read, or the player hung up on it.
        QTRY_VERIFY_WITH_TIMEOUT(guides.bytesWritten() > lateGuide.size() || guides.abandonedAnswers() > 0, 10000);
        QTest::qWait(1000);
        if (switchAway) {
            QCOMPARE(shownOnB, QStringList());
            QCOMPARE(screen->guideLines(), QStringList());
            QVERIFY(!screen->guideLoading());
        } else {
            // The guide has a single programme, hence one line. Only its ending is compared
            // because the beginning depends on the time of the run.
            QCOMPARE(screen->guideLines().size(), 1);
            QVERIFY(screen->guideLines().first().endsWith(QStringLiteral(" · Programa de A")));
        }
    }

    void liveItemWithoutGuideShowsNoLines()
    {
        // These channels have neither a playlist entry nor a guide channel id, so loading must
        // come to an end with nothing to show instead of staying busy.
        auto screen = open(channels().at(0), channels());
        QTRY_VERIFY(!screen->guideLoading());
        QVERIFY(screen->guideLines().isEmpty());
    }
};

// Runs with a QCoreApplication and no GUI: the event loop needed by timers, network and polling
// checks is there, but no display is required.
QTEST_GUILESS_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
