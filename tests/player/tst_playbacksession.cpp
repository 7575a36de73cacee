// The attempt logic of a playback session against a scripted engine, with short timers.
#include "AwaitTask.h"
#include "ScriptedEngine.h"
#include "player/PlaybackMessages.h"
#include "player/PlaybackSession.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Plays items through a PlaybackSession whose engine is scripted and whose reports are written
// down as text, so each test can make the engine fail or play at a chosen moment. RecordedActivity
// turns what the session reports into one list of lines in order of arrival, and keeps the
// diagnostic codes in a second list for counting. A test calls playItem, waits until the engine
// has noted the open, triggers the engine's next event and then reads the record, the error text
// and the opened addresses. Retries and the watchdog run on timers, so checks that something does
// not happen wait before they look.
struct RecordedActivity : PlaybackActivity
{
    void startPlayback(const QString &title, const QString &kind) override
    {
        calls.append(QStringLiteral("start ") + title + u' ' + kind);
    }
    void setPlaybackState(const QString &state) override { calls.append(QStringLiteral("state ") + state); }
    void recordDiagnostic(
        const QString &code, const QString &url, int attempt, const QString &playlistId) override
    {
        calls.append(QStringLiteral("diagnostic %1 %2 %3 %4").arg(code, url).arg(attempt).arg(playlistId));
        codes.append(code);
    }
    void stopPlayback() override { calls.append(QStringLiteral("stop")); }
    void rememberLastChannel(const QString &itemId, const QString &playlistId) override
    {
        calls.append(QStringLiteral("remember ") + itemId + u' ' + playlistId);
    }
    // All kinds of call share this list, so its first and last entries tell what the session
    // reported first and last, across starts, states, diagnostics and stops.
    QStringList calls;
    QStringList codes;
};

// A channel of an Xtream account with two servers whose address the player built: four candidates.
CatalogItem xtreamItem(const QString &kind, const QString &id = QStringLiteral("7"))
{
    CatalogItem::Fields fields;
    // With the defaults and kind "live" this is "p1:live:7", the id that later appears in the
    // "remember" lines.
    fields.id = QStringLiteral("p1:") + kind + u':' + id;
    fields.title = QStringLiteral("Canal ") + id;
    fields.kind = kind;
    fields.category = QStringLiteral("Notícias");
    fields.url = QStringLiteral("http://a.test:8080/live/u/p/") + id + QStringLiteral(".ts");
    // The id is a number here but is recorded as text, which is the "1" that ends the "remember"
    // and "diagnostic" lines. The two hosts are what gives the item further addresses to fall back
    // to.
    fields.playlist
        = PlaylistEntry { { QStringLiteral("id"), 1 }, { QStringLiteral("type"), QStringLiteral("xtream") },
              { QStringLiteral("host"), QStringLiteral("http://a.test:8080") },
              { QStringLiteral("hosts"),
                  QJsonArray { QStringLiteral("http://a.test:8080"), QStringLiteral("http://b.test") } },
              { QStringLiteral("_generatedUrl"), true } };
    return CatalogItem(fields);
}

// An item without a playlist and so with a single address: once that has failed there is nowhere
// else to go, which lets a test reach the final error quickly.
CatalogItem singleItem(const QString &kind, const QString &url = QStringLiteral("http://c.test/film.mp4"))
{
    CatalogItem::Fields fields;
    fields.id = QStringLiteral("m3u:") + url;
    fields.title = QStringLiteral("Filme");
    fields.kind = kind;
    fields.url = url;
    return CatalogItem(fields);
}

} // namespace

// Each test builds a fresh Fixture, or its own engine and session, so no timer or recorded line
// carries over from one test to the next.
class TestPlaybackSession : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Engine and activity stand before the session because members are built in this order and
        // destroyed in reverse: the session uses both and must be the first to go.
        ScriptedEngine engine;
        RecordedActivity activity;
        QString subtitlePreference = QStringLiteral("pt-PT");
        QString audioPreference = QStringLiteral("pt");
        // The session asks for the preferences through this function, so a test can change the two
        // strings between items. It captures the address of the Fixture, which therefore must stay
        // where it was built.
        PlaybackSession session { engine, activity,
            [this] {
                return std::pair { subtitlePreference, audioPreference };
            },
            PlaybackTimings { std::chrono::milliseconds(60), std::chrono::milliseconds(300) } };
    };

private Q_SLOTS:
    // Live and radio items try their first address a second time (unless the failure rules it
    // out); films and episodes go straight to the next address.
    void fallsBackInOrderThenGivesUp_data()
    {
        QTest::addColumn<QString>("itemKind");
        // The failure is the text the engine prints, and the kind is what the session must make of
        // it: 403 becomes "auth", 404 "http" and a refused connection "network". The kind is both
        // the diagnostic code and the key of the final message.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("secondTry");
        QTest::newRow("live, network")
            << "live" << QStringLiteral("Connection refused") << QStringLiteral("network") << true;
        QTest::newRow("live, auth") << "live" << QStringLiteral("http: HTTP error 403 Forbidden")
                                    << QStringLiteral("auth") << false;
        QTest::newRow("live, http") << "live" << QStringLiteral("http: HTTP error 404 Not Found")
                                    << QStringLiteral("http") << true;
        QTest::newRow("radio, network")
            << "radio" << QStringLiteral("Connection refused") << QStringLiteral("network") << true;
        QTest::newRow("radio, auth") << "radio" << QStringLiteral("http: HTTP error 403 Forbidden")
                                     << QStringLiteral("auth") << false;
        QTest::newRow("film, network")
            << "vod" << QStringLiteral("Connection refused") << QStringLiteral("network") << false;
        QTest::newRow("episode, http") << "series" << QStringLiteral("http: HTTP error 404 Not Found")
                                       << QStringLiteral("http") << false;
    }

    // Builds the expected order of addresses and fails them one by one. With four candidates, a
    // live item whose connection is refused is opened five times, the first address twice and then
    // the other three; after a 403, or for a film, it is opened four times.
    void fallsBackInOrderThenGivesUp()
    {
        QFETCH(QString, itemKind);
        QFETCH(QString, failure);
        QFETCH(QString, kind);
        QFETCH(bool, secondTry);
        Fixture f;
        const CatalogItem item = xtreamItem(itemKind);
        const QStringList candidates = item.alternativeUrls();
        // The last check reads the second candidate, so there must be at least two.
        QVERIFY(candidates.size() >= 2);
        QVERIFY(!awaitTask(f.session.playItem(item)));
        QStringList expected = candidates;
        if (secondTry)
            expected.prepend(candidates.first());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The failure may only be sent once the next open has been made; sent earlier, it
            // would belong to the attempt before and be ignored.
            QTRY_COMPARE(f.engine.opened.size(), i + 1);
            // For live and radio the session tells the engine to treat the end of the stream as a
            // failure; a film or an episode is allowed to end.
            QCOMPARE(f.engine.lastEndIsFailure, itemKind == u"live" || itemKind == u"radio");
            QVERIFY(!f.session.errorText());
            f.engine.fail(failure);
            f.engine.fail(failure); // a second error of the same attempt is ignored
        }
        QTRY_VERIFY(f.session.errorText().has_value());
        QCOMPARE(f.engine.opened, expected);
        QCOMPARE(*f.session.errorText(), playbackMessage(kind) + giveUpText());
        // Two errors were sent per attempt but one is counted: five opens give five codes, not
        // ten.
        QCOMPARE(f.activity.codes.count(kind), expected.size());
        QCOMPARE(f.activity.codes.count(QStringLiteral("loading")), expected.size());
        QCOMPARE(f.activity.calls.last(), QStringLiteral("state error"));
        QVERIFY(f.activity.calls.first().startsWith(QStringLiteral("start ")));
        QVERIFY(f.activity.calls.first().endsWith(u' ' + itemKind));
        // "attempt" is the candidate's position: the second try of the first one is attempt 1 again.
        QCOMPARE(f.activity.calls.count(QStringLiteral("diagnostic %1 %2 1 1").arg(kind, candidates[0])),
            secondTry ? 2 : 1);
        QVERIFY(f.activity.calls.contains(QStringLiteral("diagnostic %1 %2 2 1").arg(kind, candidates[1])));
    }

    // Giving up stops the engine: a stream that would still start behind the message plays
    // nothing, and the activity record keeps the failure.
    void givingUpStopsTheEngine_data()
    {
        QTest::addColumn<QString>("itemKind");
        QTest::addColumn<QString>("failure"); // empty: the start-up watchdog
        QTest::newRow("watchdog") << "live" << QString();
        QTest::newRow("failure line") << "vod" << QStringLiteral("http: HTTP error 403 Forbidden");
    }

    void givingUpStopsTheEngine()
    {
        QFETCH(QString, itemKind);
        QFETCH(QString, failure);
        Fixture f;
        QVERIFY(!awaitTask(f.session.playItem(singleItem(itemKind, QStringLiteral("http://d.test/x")))));
        // Without a failure text the engine stays silent and the session's own watchdog has to
        // give up, which takes longer than a reported failure and so gets a longer limit.
        if (failure.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(f.session.errorText().has_value(), 3000);
        } else {
            f.engine.fail(failure);
            QTRY_VERIFY(f.session.errorText().has_value());
        }
        const int opens = int(f.engine.opened.size());
        // One stop for each open and one more for giving up: the live row ends with 2 opens and 3
        // stops, the film with 1 and 2.
        QCOMPARE(f.engine.stops, opens + 1);
        // A copy taken once the session has given up; the events sent below must leave the record
        // exactly like this.
        const QStringList record = f.activity.calls;
        QCOMPARE(record.last(), QStringLiteral("state error"));
        // The late stream of the last attempt: nothing of it reaches the record.
        f.engine.play(3);
        f.engine.setBuffering(true);
        f.engine.setBuffering(false);
        f.engine.fail(QStringLiteral("Connection reset by peer"));
        // Long enough for a retry or a delayed judgement to show itself; comparing at once would
        // miss it.
        QTest::qWait(200);
        QCOMPARE(f.activity.calls, record);
        QVERIFY(f.session.errorText().has_value());
        QCOMPARE(int(f.engine.opened.size()), opens);
    }

    void filmTriesEachAddressOnceWithoutWatchdog()
    {
        Fixture f;
        QVERIFY(!awaitTask(f.session.playItem(singleItem(QStringLiteral("vod")))));
        QVERIFY(!f.engine.lastEndIsFailure);
        QTest::qWait(500); // longer than the watchdog: a film has none
        QVERIFY(!f.session.errorText());
        // This text fits none of the known kinds, so the message must be the one for "unknown".
        // The film has one address and no second try, hence a single open.
        f.engine.fail(QStringLiteral("Playback failed: loading failed"));
        QTRY_VERIFY(f.session.errorText().has_value());
        QCOMPARE(f.engine.opened.size(), 1);
        QCOMPARE(*f.session.errorText(), playbackMessage(QStringLiteral("unknown")) + giveUpText());
    }

    // The engine is never told to play or fail. The only address runs into the watchdog, gets the
    // second try of a live item and runs into it again: two opens and two "timeout" codes.
    void liveWatchdogCountsAsTimeoutTwice()
    {
        Fixture f;
        QVERIFY(!awaitTask(
            f.session.playItem(singleItem(QStringLiteral("live"), QStringLiteral("http://d.test/x")))));
        QTRY_VERIFY_WITH_TIMEOUT(f.session.errorText().has_value(), 3000);
        QCOMPARE(f.engine.opened.size(), 2);
        QCOMPARE(*f.session.errorText(), playbackMessage(QStringLiteral("timeout")) + giveUpText());
        QCOMPARE(f.activity.codes.count(QStringLiteral("timeout")), 2);
    }

    // With the timings the program uses, a live stream that buffers for a few seconds before its
    // first frames is no failure.
    void slowLiveStartWithDefaultTimings()
    {
        // Built by hand and not with the Fixture, whose short timings are exactly what this test
        // must avoid.
        ScriptedEngine engine;
        RecordedActivity activity;
        PlaybackSession session(engine, activity, [] {
            return std::pair { QStringLiteral("auto"), QStringLiteral("auto") };
        });
        QVERIFY(!awaitTask(
            session.playItem(singleItem(QStringLiteral("live"), QStringLiteral("http://d.test/slow")))));
        // Three seconds of silence, ten times the longer of the Fixture's two timings; with those
        // the stream would have been given up by now.
        QTest::qWait(3000);
        engine.play();
        QTest::qWait(700);
        QCOMPARE(engine.opened.size(), 1);
        QVERIFY(!session.errorText());
        QVERIFY(!activity.codes.contains(QStringLiteral("timeout")));
        QCOMPARE(activity.codes.last(), QStringLiteral("ok"));
        QCOMPARE(activity.calls.last(), QStringLiteral("state playing"));
    }

    void playingLiveChannelIsSoundAndRemembered()
    {
        Fixture f;
        QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("live")))));
        QVERIFY(!f.activity.calls.join(u'|').contains(QLatin1String("remember"))); // not before it plays
        f.engine.play();
        // Longer than both short timings, so a watchdog that kept running after the start would
        // show up as a second open or an error.
        QTest::qWait(500);
        QVERIFY(!f.session.errorText());
        QCOMPARE(f.engine.opened.size(), 1);
        QCOMPARE(f.activity.calls.filter(QStringLiteral("remember")),
            QStringList { QStringLiteral("remember p1:live:7 1") });
        QCOMPARE(f.activity.calls.last(), QStringLiteral("state playing"));
        QCOMPARE(f.activity.codes.last(), QStringLiteral("ok"));
    }

    // Zapping through channels: the engine keeps playing from one to the next and reports no
    // change of "playing"; each channel is remembered when its own stream starts.
    void zappingRemembersEachChannelThatPlays()
    {
        Fixture f;
        for (const char *id : { "1", "2", "3" }) {
            QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("live"), QLatin1String(id)))));
            // Nothing is waited for before the next channel: it must be remembered as soon as its
            // stream starts, or fast zapping would lose it.
            f.engine.play();
        }
        // A channel that never plays is not remembered; nor are films and radio.
        QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("live"), QStringLiteral("4")))));
        f.engine.fail(QStringLiteral("Connection refused"));
        // Lets the session deal with the failure before the next item replaces the channel.
        QTest::qWait(200);
        QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("radio"), QStringLiteral("5")))));
        f.engine.play();
        QVERIFY(!awaitTask(f.session.playItem(singleItem(QStringLiteral("vod")))));
        f.engine.play();
        QCOMPARE(f.activity.calls.filter(QStringLiteral("remember")),
            (QStringList { QStringLiteral("remember p1:live:1 1"), QStringLiteral("remember p1:live:2 1"),
                QStringLiteral("remember p1:live:3 1") }));
    }

    // A past programme of a channel's archive plays like a film: one try per address, no watchdog,
    // the programme's length while the engine knows none (and the engine's once it does), never
    // remembered as the last channel; the panel hears the channel and the programme as "live".
    void replayPlaysLikeAFilmAndIsReportedAsTheChannel()
    {
        Fixture f;
        // Starts from a live channel's fields, so the replay keeps the playlist with its two hosts
        // and has further addresses to try.
        CatalogItem::Fields fields = xtreamItem(QStringLiteral("live")).fields();
        fields.id += QStringLiteral("@1765800000");
        fields.kind = QStringLiteral("replay");
        fields.title = QStringLiteral("Telejornal");
        fields.category = QStringLiteral("Canal 7");
        const CatalogItem replay(fields);
        // The second argument is the programme's length, 1800, used as long as the engine has none
        // of its own.
        QVERIFY(!awaitTask(f.session.playItem(replay, 1800)));
        // The channel comes from the category and the programme from the title, and the kind is
        // reported as "live" although the item's own kind is "replay".
        QCOMPARE(f.activity.calls.first(), QStringLiteral("start Canal 7 · Telejornal live"));
        QVERIFY(!f.engine.lastEndIsFailure);
        QCOMPARE(f.session.duration(), 1800.0);
        // Zero means that the engine does not know the length, so it must not replace the 1800
        // given; the 1795.5 sent later does.
        Q_EMIT f.engine.durationChanged(0);
        QCOMPARE(f.session.duration(), 1800.0);
        f.engine.play();
        QTest::qWait(500); // longer than the watchdog: a replay has none
        QVERIFY(!f.session.errorText());
        Q_EMIT f.engine.durationChanged(1795.5);
        QCOMPARE(f.session.duration(), 1795.5);
        QVERIFY(f.activity.calls.filter(QStringLiteral("remember")).isEmpty());

        // Started again and refused: the next address at once, not the first one a second time.
        QVERIFY(!awaitTask(f.session.playItem(replay, 1800)));
        f.engine.fail(QStringLiteral("Connection refused"));
        // The two calls of playItem account for the first two opens, so the third, at index 2, is
        // the fallback. It must be the second address; a live item would have tried its first one
        // again.
        QTRY_COMPARE(f.engine.opened.size(), 3);
        QCOMPARE(f.engine.opened.at(2), replay.alternativeUrls().at(1));

        // The next item starts without the replay's length.
        QVERIFY(!awaitTask(f.session.playItem(singleItem(QStringLiteral("vod")))));
        // Zero shows that the 1800 of the replay was dropped; kept, it would give the film a wrong
        // length until the engine reports one.
        QCOMPARE(f.session.duration(), 0.0);
    }

    void errorDuringOpenIsJudgedAfterItReturns()
    {
        Fixture f;
        // The engine notes the address when open is called but answers 150 ms later, which leaves
        // a gap in which events arrive while the session is still opening.
        f.engine.openDelayMs = 150;
        auto playing = f.session.playItem(singleItem(QStringLiteral("vod")));
        QTRY_COMPARE(f.engine.opened.size(), 1);
        QVERIFY(f.session.isOpening());
        // Arrives while the open is pending. Judged on the spot it would end the attempt, although
        // the stream starts playing right after it.
        f.engine.fail(QStringLiteral("ffmpeg/video: mpeg4: ac-tex damaged"));
        f.engine.play(2); // it recovers before the judgement
        QVERIFY(!awaitTask(std::move(playing)));
        QTest::qWait(200);
        QVERIFY(!f.session.errorText());
        QCOMPARE(f.engine.opened.size(), 1);
        QCOMPARE(f.activity.codes.last(), QStringLiteral("ok"));
    }

    void refusedOpenRecordsNoDiagnostic()
    {
        Fixture f;
        f.engine.failNextOpen = QStringLiteral("Unsupported address: only network streams are played");
        // The task itself reports no failure: the refusal goes into the session's error text. The
        // record holds the "loading" code alone and no error state, since no stream was ever
        // tried.
        QVERIFY(!awaitTask(
            f.session.playItem(singleItem(QStringLiteral("vod"), QStringLiteral("file:///etc/passwd")))));
        QTRY_VERIFY(f.session.errorText().has_value());
        QCOMPARE(f.activity.codes, QStringList { QStringLiteral("loading") });
        QVERIFY(!f.activity.calls.contains(QStringLiteral("state error")));
    }

    void newerItemSilencesOlderAttempts()
    {
        Fixture f;
        f.engine.openDelayMs = 100;
        auto first = f.session.playItem(xtreamItem(QStringLiteral("live"), QStringLiteral("1")));
        // The second item is asked for while the first still waits for its open, so both addresses
        // get opened. The first task must still finish without a failure, but its outcome no
        // longer counts.
        auto second = f.session.playItem(xtreamItem(QStringLiteral("live"), QStringLiteral("2")));
        QVERIFY(!awaitTask(std::move(second)));
        QVERIFY(!awaitTask(std::move(first)));
        QTest::qWait(100);
        QCOMPARE(f.engine.opened.size(), 2);
        // The first item's queued attempt had begun its open; the second is the one that counts.
        QVERIFY(f.engine.opened.last().endsWith(QLatin1String("/2.ts")));
        QCOMPARE(f.session.currentItem().id(), QStringLiteral("p1:live:2"));
        // The failure must be charged to the second item: being live, it gets its first address a
        // second time, which makes the third open end in "/2.ts" again.
        f.engine.fail(QStringLiteral("Connection refused"));
        QTRY_COMPARE(f.engine.opened.size(), 3);
        QVERIFY(f.engine.opened.last().endsWith(QLatin1String("/2.ts")));
    }

    void blockedSessionRunsNothingMore()
    {
        Fixture f;
        QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("live")))));
        // Blocking stops the session at once, with "stop" as the last call recorded. After that
        // neither a failure nor a new item may lead to an open, so the count stays at the one made
        // before.
        f.session.block(protectedContentMessage());
        QCOMPARE(f.activity.calls.last(), QStringLiteral("stop"));
        f.engine.fail(QStringLiteral("Connection refused"));
        QVERIFY(!awaitTask(f.session.playItem(xtreamItem(QStringLiteral("live"), QStringLiteral("8")))));
        QTest::qWait(200);
        QCOMPARE(f.engine.opened.size(), 1);
    }

    void tracksChosenByPreferenceOncePerItem()
    {
        Fixture f;
        QVERIFY(!awaitTask(f.session.playItem(singleItem(QStringLiteral("vod")))));
        const MediaTrack autoTrack { QStringLiteral("auto"), std::nullopt, std::nullopt };
        const MediaTrack noTrack { QStringLiteral("no"), std::nullopt, std::nullopt };
        const MediaTrackList audio { autoTrack, noTrack,
            { QStringLiteral("1"), std::nullopt, QStringLiteral("eng") },
            { QStringLiteral("2"), std::nullopt, QStringLiteral("por") } };
        // Both tracks are Portuguese and differ in the title only. With the preference "pt-PT" the
        // one titled "Brasil" is passed over and "2" is chosen.
        const MediaTrackList subtitles { autoTrack, noTrack,
            { QStringLiteral("1"), QStringLiteral("Brasil"), QStringLiteral("por") },
            { QStringLiteral("2"), std::nullopt, QStringLiteral("por") } };
        // The audio list arrives before any subtitle track is known. Audio is matched now, "pt"
        // finding the track "por" with id "2", while the subtitle match has to stay open for the
        // next report.
        Q_EMIT f.engine.tracksChanged(audio, {});
        QCOMPARE(f.engine.audioChoices, QStringList { QStringLiteral("2") });
        QCOMPARE(f.engine.subtitleChoices, QStringList {}); // no subtitle tracks yet: engine's choice
        // A choice made by hand. The next report carries the same audio list, and matching it
        // again would switch back to "2"; the choices must stay "2" and then "1".
        f.session.chooseAudioTrack(QStringLiteral("1"));
        Q_EMIT f.engine.tracksChanged(audio, subtitles);
        QCOMPARE(f.engine.audioChoices, (QStringList { QStringLiteral("2"), QStringLiteral("1") }));
        QCOMPARE(f.engine.subtitleChoices, QStringList { QStringLiteral("2") });

        // A new item is matched afresh; "off" switches subtitles off.
        f.subtitlePreference = QStringLiteral("off");
        QVERIFY(!awaitTask(f.session.playItem(singleItem(QStringLiteral("vod")))));
        Q_EMIT f.engine.tracksChanged(audio, subtitles);
        QCOMPARE(f.engine.subtitleChoices.last(), QStringLiteral("no"));
        // The choice of "1" belonged to the item before; the new one is matched by preference
        // again and gets "2".
        QCOMPARE(f.engine.audioChoices.last(), QStringLiteral("2"));
    }
};

// Runs the tests with an event loop but without a display; the session's timers need that loop to
// fire.
QTEST_GUILESS_MAIN(TestPlaybackSession)
#include "tst_playbacksession.moc"
