// A past programme of a channel's archive, watched from the guide with keys alone: the real shell
// against a test panel that also serves an M3U playlist with a catch-up channel and its guide, and
// real libmpv frames of a stream that ffmpeg made as long as the programme.
#include "MediaServer.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "app/ScreenStack.h"
#include "guide/GuideScreen.h"
#include "library/HomeScreen.h"
#include "player/PlayerScreen.h"
#include "support/ShellFixture.h"
#include "support/TemporaryProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

constexpr int replaySeconds = 40; // the programme and its stream are this long

QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

QByteArray programme(const char *channel, const QDateTime &start, const QDateTime &stop, const char *title)
{
    return "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(stop) + "\" channel=\"" + channel
        + "\"><title>" + title + "</title></programme>";
}

} // namespace

class GuideScreenReplayTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<TestMedia> m_media;
    std::unique_ptr<MediaServer> m_streams;
    std::unique_ptr<ShellFixture> m_shell;

    void press(Qt::Key key, int times = 1) { m_shell->press(key, times); }
    QStringList pressUntil(Qt::Key key, const QString &name, int limit)
    {
        return m_shell->pressUntil(key, name, limit);
    }
    bool waitFocus(const QString &name, int ms = 5000) { return m_shell->waitFocus(name, ms); }
    QString topName() const { return m_shell->topName(); }

    PlayerScreen *player() const
    {
        QObject *top = m_shell->topView();
        return top && top->objectName() == u"playerScreenView"
            ? top->property("screen").value<PlayerScreen *>()
            : nullptr;
    }

    QString playerState() const
    {
        PlayerScreen *screen = player();
        return screen ? QStringLiteral("%1: playing %2, buffering %3, at %4 of %5 s, error: %6")
                            .arg(screen->title())
                            .arg(screen->isPlaying())
                            .arg(screen->isBuffering())
                            .arg(screen->position())
                            .arg(screen->duration())
                            .arg(screen->errorText())
                      : QStringLiteral("no player on top but ") + topName();
    }

    QJsonObject lastActivity() const
    {
        const auto reports = m_shell->requestsEndingWith(QStringLiteral("/activity"));
        return reports.isEmpty() ? QJsonObject() : reports.last().json();
    }

    // The real shell with one M3U playlist: "Canal Arquivo" keeps a day of archive at the test
    // stream server, "Canal Simples" none, and a film; their guide as of `now`.
    void startShell(const QDateTime &now)
    {
        const QDateTime pastStart = now.addSecs(-600);
        const QDateTime pastStop = pastStart.addSecs(replaySeconds);
        const QByteArray guide
            = "<?xml version=\"1.0\"?><tv>"
              "<channel id=\"arquivo\"><display-name>Canal Arquivo</display-name></channel>"
              "<channel id=\"simples\"><display-name>Canal Simples</display-name></channel>"
            + programme("arquivo", pastStart.addSecs(-3600), pastStart.addSecs(-1800), "Programa antigo")
            + programme("arquivo", pastStart, pastStop, "Programa de há pouco")
            + programme("arquivo", now.addSecs(-60), now.addSecs(1800), "Programa de agora")
            + programme("simples", now.addSecs(-1200), now.addSecs(-300), "Já passou")
            + programme("simples", now.addSecs(-300), now.addSecs(1800), "Em direto") + "</tv>";

        m_shell = std::make_unique<ShellFixture>();
        ShellFixture &shell = *m_shell;
        const QString archive = m_streams->url(QStringLiteral("/media/archive.ts?inicio={utc}&fim={utcend}"));
        shell.servePlaylist(QStringLiteral("a"),
            "#EXTM3U\n"
            "#EXTINF:-1 tvg-id=\"arquivo\" catchup=\"default\" catchup-days=\"1\" catchup-source=\""
                + archive.toUtf8()
                + "\" group-title=\"Nacionais\",Canal Arquivo\nhttp://127.0.0.1:9/arquivo.ts\n"
                  "#EXTINF:-1 tvg-id=\"simples\" group-title=\"Nacionais\",Canal Simples\n"
                  "http://127.0.0.1:9/simples.ts\n"
                  "#EXTINF:-1 group-title=\"Filmes\",Um Filme\nhttp://127.0.0.1:9/movie/u/p/1.mp4\n");
        shell.panel.answer(
            QStringLiteral("/epg.xml"), RecordingHttpServer::Answer::text(guide, 200, "text/xml"));
        QJsonObject entry = shell.playlistEntry(QStringLiteral("a"), QStringLiteral("Lista a"));
        entry.insert(QStringLiteral("epgUrl"), shell.panel.url(QStringLiteral("/epg.xml")).toString());
        shell.configuration = QJsonObject { { QStringLiteral("playlists"), QJsonArray { entry } } };
    }

    // Up to the app bar, right to "Guia EPG", OK: the guide screen once its list shows, or null;
    // `path` names where the keys led.
    GuideScreen *openGuideByKeys(QStringList &path)
    {
        path = pressUntil(Qt::Key_Up, QStringLiteral("refreshButton"), 6);
        path += pressUntil(Qt::Key_Right, QStringLiteral("guideButton"), 2);
        if (m_shell->focusedName() != u"guideButton")
            return nullptr;
        press(Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return topName() == u"guideScreenView"; }, 5000))
            return nullptr;
        GuideScreen *screen = m_shell->topView()->property("screen").value<GuideScreen *>();
        const bool listed = screen
            && QTest::qWaitFor([&] { return screen->content() == GuideScreen::Content::List; }, 10000);
        return listed ? screen : nullptr;
    }

    // The headings of the guide's rows.
    static QStringList headingsOf(GuideProgrammeModel *rows)
    {
        QStringList headings;
        for (int row = 0; row < rows->rowCount(); ++row)
            headings.append(rows->data(rows->index(row), GuideProgrammeModel::HeadingRole).toString());
        return headings;
    }

    static QStringList guideWithThePast()
    {
        return { QStringLiteral("Canal Arquivo · Programa antigo"),
            QStringLiteral("Canal Arquivo · Programa de há pouco"),
            QStringLiteral("Canal Arquivo · Programa de agora"),
            QStringLiteral("Canal Simples · Em direto") };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_media = std::make_unique<TestMedia>();
        QVERIFY2(m_media->isReady(), qPrintable(m_media->error()));
        QVERIFY2(m_media->addLiveStream(QStringLiteral("archive.ts"), replaySeconds),
            qPrintable(m_media->error()));
        m_streams = std::make_unique<MediaServer>(m_media->folder());
    }

    void cleanup() { m_shell.reset(); }

    // The archived channel's programme of a few minutes ago is listed before the one on the air,
    // with its replay mark; the channel without an archive shows no past. Down to it and OK: the
    // player plays the archive's address for that programme, from its start, seekable, as long as
    // the programme; Right with the controls hidden seeks; Back returns to the guide on that row.
    void aPastProgrammeIsWatchedFromTheGuide()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime pastStart = now.addSecs(-600);
        const QDateTime pastStop = pastStart.addSecs(replaySeconds);
        startShell(now);
        ShellFixture &shell = *m_shell;
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        QVERIFY(QTest::qWaitFor([&] { return shell.home()->contentState() == u"grid"; }, 10000));

        // 1. Up to the app bar, right to "Guia EPG", OK: the guide, past programmes included.
        press(Qt::Key_Up);
        QStringList path;
        GuideScreen *guideScreen = openGuideByKeys(path);
        QVERIFY2(guideScreen, qPrintable(path.join(u',') + u" → "_qs + topName()));
        GuideProgrammeModel *rows = guideScreen->programmes();
        QCOMPARE(guideScreen->liveItems().size(), 2);
        QCOMPARE(headingsOf(rows), guideWithThePast());
        for (int row : { 0, 1 }) {
            QVERIFY(rows->isReplayable(row));
            QVERIFY2(
                rows->data(rows->index(row), GuideProgrammeModel::TimesRole).toString().endsWith(u" · Rever"),
                qPrintable(rows->data(rows->index(row), GuideProgrammeModel::TimesRole).toString()));
        }
        QVERIFY(!rows->isReplayable(2));
        QVERIFY(shell.find(QStringLiteral("replayIcon")));

        // 2. Down into the list, Down to the programme of a few minutes ago, OK: the player, on
        //    top of the guide, in its full controls.
        QVERIFY(waitFocus(QStringLiteral("searchField")));
        press(Qt::Key_Down);
        QVERIFY(waitFocus(QStringLiteral("programmeList")));
        press(Qt::Key_Down);
        QQuickItem *list = shell.find(QStringLiteral("programmeList"));
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        press(Qt::Key_Return);
        QVERIFY2(QTest::qWaitFor([&] { return player() != nullptr; }, 5000), qPrintable(topName()));
        QPointer<PlayerScreen> screen = player();
        QCOMPARE(shell.screens()->depth(), 2);
        QVERIFY(screen->isReplay());
        QVERIFY(screen->fullControls());
        QVERIFY(shell.find(QStringLiteral("fullControls")));
        QCOMPARE(screen->title(), QStringLiteral("Programa de há pouco"));
        QCOMPARE(screen->category(), QStringLiteral("Canal Arquivo"));

        // 3. It plays the archive's address of that programme, seekable and as long as it.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return screen && screen->isPlaying() && !screen->isBuffering()
                             && screen->position() > 0.5;
                     },
                     15000),
            qPrintable(playerState()));
        QStringList asked;
        for (const MediaServer::Request &request : m_streams->requests())
            asked.append(request.path);
        const QString expected = QStringLiteral("/media/archive.ts?inicio=%1&fim=%2")
                                     .arg(pastStart.toSecsSinceEpoch())
                                     .arg(pastStop.toSecsSinceEpoch());
        QVERIFY2(asked.contains(expected), qPrintable(asked.join(u' ')));
        QVERIFY(screen->isSeekable());
        QVERIFY2(qAbs(screen->duration() - replaySeconds) < 1.5, qPrintable(playerState()));
        QTRY_VERIFY(shell.find(QStringLiteral("seekSlider"))
            && shell.find(QStringLiteral("seekSlider"))->isVisible());

        // The panel hears the channel and the programme, as a live item.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QJsonObject report = lastActivity();
                         return report.value(QStringLiteral("state")).toString() == u"playing"
                             && report.value(QStringLiteral("title")).toString()
                             == u"Canal Arquivo · Programa de há pouco";
                     },
                     5000),
            QJsonDocument(lastActivity()).toJson().constData());
        QCOMPARE(lastActivity().value(QStringLiteral("kind")).toString(), QStringLiteral("live"));

        // 4. Once the controls hide, Right seeks 10 s forward.
        QVERIFY(QTest::qWaitFor([&] { return screen && !screen->controlsVisible(); },
            int(PlayerScreen::hideDelay.count()) + 5000));
        const double before = screen->position();
        press(Qt::Key_Right);
        QVERIFY2(QTest::qWaitFor([&] { return screen && screen->position() >= before + 8; }, 5000),
            qPrintable(playerState()));

        // 5. Back leaves the player: the guide again, the focus on the programme's row.
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return shell.screens()->depth() == 1; }, 5000));
        QCOMPARE(topName(), QStringLiteral("guideScreenView"));
        QVERIFY2(waitFocus(QStringLiteral("programmeList")), qPrintable(shell.focusedName()));
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QVERIFY(shell.controller().lastChannelId.isEmpty());
    }

    // Opened from the films, where no live channel is at hand, the guide finds the playlist's live
    // channels itself: the archived channel's past is listed and marked as from live TV.
    void theGuideOpenedFromAnotherSectionListsThePast()
    {
        startShell(QDateTime::currentDateTimeUtc());
        ShellFixture &shell = *m_shell;
        QVERIFY2(shell.start(), qPrintable(shell.errors));
        QVERIFY(waitFocus(QStringLiteral("library-grid-live")));
        QVERIFY(QTest::qWaitFor([&] { return shell.home()->contentState() == u"grid"; }, 10000));

        // 1. Up to the sections, right to "Filmes", OK: the films.
        const QStringList upwards = pressUntil(Qt::Key_Up, QStringLiteral("section-live"), 6);
        QVERIFY2(shell.focusedName() == u"section-live", qPrintable(upwards.join(u',')));
        pressUntil(Qt::Key_Right, QStringLiteral("section-vod"), 2);
        QCOMPARE(shell.focusedName(), QStringLiteral("section-vod"));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return shell.home()->section() == u"vod"; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return shell.home()->contentState() == u"grid"; }, 10000));
        QCOMPARE(shell.home()->items().size(), 1);

        // 2. Up to the app bar, right to "Guia EPG", OK: the guide, the archive's past included.
        QStringList path;
        GuideScreen *guideScreen = openGuideByKeys(path);
        QVERIFY2(guideScreen, qPrintable(path.join(u',') + u" → "_qs + topName()));
        QCOMPARE(guideScreen->liveItems().size(), 2);
        GuideProgrammeModel *rows = guideScreen->programmes();
        QCOMPARE(headingsOf(rows), guideWithThePast());
        QVERIFY(rows->isReplayable(0) && rows->isReplayable(1));
        QVERIFY(!rows->isReplayable(2));
    }
};

QTEST_MAIN(GuideScreenReplayTest)
#include "tst_guidescreenreplay.moc"
