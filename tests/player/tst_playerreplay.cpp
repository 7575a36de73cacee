// Past programmes in the live preview, played with the remote under Xvfb on real libmpv frames:
// a channel with an archive lists them before what is on now, each marked when it plays again;
// OK on one plays it seekable in the full controls, and back returns to the channel's preview.
#include "MediaServer.h"
#include "PlaybackFixture.h"
#include "PlayerViewFixture.h"
#include "guide/NowNext.h"
#include "guide/XmltvReader.h"
#include "player/MpvHandle.h"
#include "support/ArrowMoves.h"
#include "support/FocusWalk.h"
#include "support/RecordingHttpServer.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace PlayerView;

namespace {

constexpr int programmeSeconds = 8; // as long as live.ts, which the archive serves

QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

QByteArray programme(const char *channel, const QDateTime &start, const QDateTime &stop, const char *title)
{
    return "<programme start=\"" + stamp(start) + "\" stop=\"" + stamp(stop) + "\" channel=\"" + channel
        + "\"><title>" + title + "</title></programme>";
}

// Two days of half-hour programmes of "arquivo" up to 24 hours after `now`, every other title long
// enough to take two lines in a narrow list, or all of them `title`; `extra` more programmes at the end.
QByteArray twoDayGuide(const QDateTime &now, int extra = 0, const QByteArray &sameTitle = {})
{
    const QDateTime first
        = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 1800 * 1800 - 2 * 86400, QTimeZone::utc());
    QByteArray document = "<?xml version=\"1.0\"?><tv>"
                          "<channel id=\"arquivo\"><display-name>Canal Arquivo</display-name></channel>";
    for (int i = 0; first.addSecs(i * 1800) < now.addDays(1).addSecs(extra * 1800); ++i) {
        const QByteArray title = !sameTitle.isEmpty()
            ? sameTitle
            : QByteArray(i % 2 ? "Programa " : "Grande reportagem da tarde com os convidados da semana ")
                + QByteArray::number(i);
        document += programme(
            "arquivo", first.addSecs(i * 1800), first.addSecs((i + 1) * 1800), title.constData());
    }
    return document + "</tv>";
}

// Where `row` of a list view stands below the top of what the list shows, or NaN when it is not made.
qreal rowOffset(QQuickItem *list, int row)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item ? item->mapToItem(list, QPointF(0, 0)).y() : qQNaN();
}

QString stateOf(PlayerScreen &screen)
{
    return QStringLiteral("%1 (%2): playing %3, buffering %4, at %5 of %6 s, error: %7, notice: %8")
        .arg(screen.title(), screen.currentItem().kind())
        .arg(screen.isPlaying())
        .arg(screen.isBuffering())
        .arg(screen.position())
        .arg(screen.duration())
        .arg(screen.errorText(), screen.notice());
}

} // namespace

class TestPlayerReplay : public QObject
{
    Q_OBJECT

    PlaybackFixture m_fixture;
    RecordingHttpServer m_guideServer;
    std::unique_ptr<AppController> m_controller;
    QDateTime m_pastStart;

    // Two channels of an M3U playlist with a guide; the first keeps a day of archive at `source`.
    QList<CatalogItem> channels(
        const QString &source, const QString &guide = QStringLiteral("/epg.xml"), int days = 1) const
    {
        const PlaylistEntry playlist { { QStringLiteral("id"), QStringLiteral("p1") },
            { QStringLiteral("type"), QStringLiteral("m3u") },
            { QStringLiteral("url"), m_guideServer.url(QStringLiteral("/lista.m3u")).toString() },
            { QStringLiteral("epgUrl"), m_guideServer.url(guide).toString() } };
        QList<CatalogItem> list;
        for (const auto &[id, title] :
            { std::pair { "arquivo", "Canal Arquivo" }, std::pair { "simples", "Canal Simples" } }) {
            CatalogItem::Fields fields;
            fields.id = QLatin1String(id);
            fields.title = QLatin1String(title);
            fields.kind = QStringLiteral("live");
            fields.category = QStringLiteral("Nacionais");
            fields.url = m_fixture.media(QStringLiteral("live.ts")) + u'?' + QLatin1String(id);
            fields.epgChannelId = QLatin1String(id);
            fields.playlist = playlist;
            if (fields.id == u"arquivo")
                fields.archive = ArchiveInfo { ArchiveInfo::Form::Default, days, source };
            list.append(CatalogItem(fields));
        }
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QVERIFY2(m_fixture.prepare(), qPrintable(m_fixture.error()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_pastStart = now.addSecs(-900);
        m_guideServer.answer(QStringLiteral("/epg.xml"),
            RecordingHttpServer::Answer::text(
                "<?xml version=\"1.0\"?><tv>"
                "<channel id=\"arquivo\"><display-name>Canal Arquivo</display-name></channel>"
                    + programme("arquivo", now.addDays(-3), now.addDays(-3).addSecs(1800), "Fora do arquivo")
                    + programme(
                        "arquivo", m_pastStart.addSecs(-3600), m_pastStart.addSecs(-1800), "Programa antigo")
                    + programme(
                        "arquivo", m_pastStart, m_pastStart.addSecs(programmeSeconds), "Programa de há pouco")
                    + programme("arquivo", now.addSecs(-60), now.addSecs(1800), "Programa de agora")
                    + programme("arquivo", now.addSecs(1800), now.addSecs(3600), "Programa seguinte")
                    + "</tv>",
                200, "text/xml"));
    }

    void init() { m_controller = m_fixture.makeController(); }
    void cleanup()
    {
        m_controller.reset();
        MpvHandle::waitForShutdowns();
    }
    void cleanupTestCase() { MpvHandle::waitForShutdowns(); }

    // Back from the replay by the back key or by "Voltar": the channel again, in its preview.
    void pastProgrammeFromThePreview_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("back key") << false;
        QTest::newRow("Voltar") << true;
    }

    void pastProgrammeFromThePreview()
    {
        QFETCH(bool, byButton);
        const QString source
            = m_fixture.media(QStringLiteral("live.ts")) + QStringLiteral("?inicio={utc}&fim={utcend}");
        const QList<CatalogItem> list = channels(source);
        PlayerScreen screen(*m_controller, list.at(0), list, silentAudio());
        ScreenWindow window(1280, 720);
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *root = show(window, screen);
        QVERIFY(root);
        QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), qPrintable(stateOf(screen)), 15000);

        // 1. The past of the archive's day, oldest first and marked, then now and next.
        PreviewProgrammeModel *programmes = screen.programmes();
        QTRY_COMPARE_WITH_TIMEOUT(programmes->count(), 4, 10000);
        QCOMPARE(programmes->pastCount(), 2);
        QCOMPARE(programmes->replayableCount(), 2);
        const auto line = [&](int row) {
            return programmes->data(programmes->index(row), PreviewProgrammeModel::TextRole).toString();
        };
        QVERIFY2(line(0).contains(u"Programa antigo") && line(0).endsWith(u" · Rever"), qPrintable(line(0)));
        QVERIFY2(
            line(1).contains(u"Programa de há pouco") && line(1).endsWith(u" · Rever"), qPrintable(line(1)));
        QVERIFY2(line(2).endsWith(u" · Programa de agora"), qPrintable(line(2)));
        QVERIFY(programmes->data(programmes->index(2), PreviewProgrammeModel::OnNowRole).toBool());
        QTRY_VERIFY(window.find(QStringLiteral("previewReplayMark")));
        window.saveScreenshot(QStringLiteral("player-preview-archive"));

        // 2. Every control, the programmes included, is reached by arrows and leads back.
        QQuickItem *guideList = window.find(QStringLiteral("previewGuide"));
        QTRY_VERIFY(guideList->isVisible() && guideList->activeFocusOnTab());
        QTest::qWait(100);
        const FocusWalk walk = walkArrows(window.window(), root);
        QVERIFY2(walk.unreached().isEmpty() && walk.strayFocus.isEmpty(), qPrintable(walk.report()));
        QVERIFY2(walk.deadEnds().isEmpty(), qPrintable(walk.report()));

        // 3. Arrows to the programmes (the cursor on what is on now), Up to the past programme, OK.
        QVERIFY(ArrowMoves::moveFocusTo(window.window(), guideList));
        for (int i = 0; i < 4 && guideList->property("currentIndex").toInt() > 1; ++i)
            QTest::keyClick(window.window(), Qt::Key_Up);
        for (int i = 0; i < 4 && guideList->property("currentIndex").toInt() < 1; ++i)
            QTest::keyClick(window.window(), Qt::Key_Down);
        QCOMPARE(guideList->property("currentIndex").toInt(), 1);
        QVERIFY(guideList->hasActiveFocus());
        m_fixture.server().clearRequests();
        QTest::keyClick(window.window(), Qt::Key_Return);

        // 4. The programme plays from its start in the full controls, seekable, as long as it is.
        QTRY_VERIFY2(screen.isReplay(), qPrintable(stateOf(screen)));
        QVERIFY(screen.fullControls());
        QTRY_VERIFY(window.find(QStringLiteral("fullControls")));
        QCOMPARE(screen.title(), QStringLiteral("Programa de há pouco"));
        QCOMPARE(screen.category(), QStringLiteral("Canal Arquivo"));
        QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), qPrintable(stateOf(screen)), 15000);
        QVERIFY(screen.isSeekable());
        QVERIFY2(qAbs(screen.duration() - programmeSeconds) < 1.5, qPrintable(stateOf(screen)));
        QStringList asked;
        for (const MediaServer::Request &request : m_fixture.server().requests())
            asked.append(request.path);
        const QString expected = QStringLiteral("/media/live.ts?inicio=%1&fim=%2")
                                     .arg(m_pastStart.toSecsSinceEpoch())
                                     .arg(m_pastStart.toSecsSinceEpoch() + programmeSeconds);
        QVERIFY2(asked.contains(expected), qPrintable(asked.join(u' ')));
        QVERIFY(screen.guideLines().isEmpty());

        // 5. Back: the channel plays again in its preview, where the replay was chosen.
        if (byButton) {
            QVERIFY(ArrowMoves::moveFocusTo(window.window(), window.find(QStringLiteral("backButton"))));
            QTest::keyClick(window.window(), Qt::Key_Return);
        } else {
            QTest::keyClick(window.window(), Qt::Key_Escape);
        }
        QTRY_VERIFY2(!screen.isReplay(), qPrintable(stateOf(screen)));
        QVERIFY(!screen.isClosed());
        QCOMPARE(screen.currentItem().id(), list.at(0).id());
        QVERIFY(!screen.fullControls());
        QTRY_VERIFY(window.find(QStringLiteral("livePreview")));
        QTRY_VERIFY2_WITH_TIMEOUT(playsFrames(screen), qPrintable(stateOf(screen)), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(programmes->pastCount(), 2, 10000);
        // The recall key still knows no channel before this one: the replay was none.
        QVERIFY(!screen.hasPreviousItem());
    }

    // The preview of a channel with two days of archive opens on what is on now, at the top of the
    // programmes, in the wide and the narrow window alike; the reload of the lines keeps it there,
    // and keeps where the viewer has moved the cursor.
    void presentProgrammeOnTopOfTheArchive_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QByteArray>("title"); // every programme's, or titles of one and two lines
        QTest::newRow("wide") << QSize(1280, 720) << QByteArray();
        QTest::newRow("narrow") << QSize(540, 960) << QByteArray();
        QTest::newRow("narrow, rows of two lines") << QSize(540, 960) << QByteArray("Jornal da Manhã");
    }

    void presentProgrammeOnTopOfTheArchive()
    {
        QFETCH(QSize, windowSize);
        QFETCH(QByteArray, title);
        const QString guide = QStringLiteral("/epg-dois-dias.xml");
        m_guideServer.clearRequests();
        const QByteArray document = twoDayGuide(QDateTime::currentDateTimeUtc(), 0, title);
        // The guide arrives once the preview is drawn and playing, as a large one does.
        RecordingHttpServer::Answer late = RecordingHttpServer::Answer::text(document, 200, "text/xml");
        late.delay = std::chrono::milliseconds(1500);
        m_guideServer.answer(guide, late);
        const QList<CatalogItem> list
            = channels(m_fixture.media(QStringLiteral("live.ts")) + QStringLiteral("?{utc}"), guide, 2);
        // The lines as the 24-hour guide gives them.
        const auto linesOf = [&](const QByteArray &text) {
            return channelGuideLines(
                parseXmltv(text, TextEncoding::Utf8, QDateTime::currentDateTimeUtc()), list.at(0));
        };
        PlayerScreen::Options options = silentAudio();
        options.timings.guideRefresh = std::chrono::milliseconds(4000);
        PlayerScreen screen(*m_controller, list.at(0), list, std::move(options));
        ScreenWindow window(windowSize.width(), windowSize.height());
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        PreviewProgrammeModel *programmes = screen.programmes();
        QQuickItem *guideList = window.find(QStringLiteral("previewGuide"));
        QVERIFY(guideList);
        // Where the present row stood in each frame drawn with the programmes in sight.
        QList<qreal> drawn;
        const QMetaObject::Connection frames
            = connect(window.window(), &QQuickWindow::frameSwapped, guideList, [&] {
                  if (guideList->isVisible() && programmes->pastCount() > 0)
                      drawn.append(rowOffset(guideList, programmes->pastCount()));
              });
        QTRY_VERIFY_WITH_TIMEOUT(programmes->pastCount() > 90 && !screen.guideLoading(), 10000);
        QTRY_VERIFY(guideList->isVisible());
        const auto reloaded = [&](int times) {
            const int before = int(m_guideServer.requestsTo(guide).size());
            return [=, &screen, this] {
                return m_guideServer.requestsTo(guide).size() >= before + times && !screen.guideLoading();
            };
        };

        // 1. On opening, what is on now stands at the top of the list, and stays there. The lines
        // and the past came from one download of the guide, the lines as the 24-hour guide gives them.
        const int present = programmes->pastCount();
        QTest::qWait(1000);
        disconnect(frames);
        QVERIFY(!drawn.isEmpty());
        QStringList places;
        for (qreal offset : std::as_const(drawn))
            places.append(QString::number(offset));
        QVERIFY2(std::all_of(drawn.cbegin(), drawn.cend(), [](qreal offset) { return qAbs(offset) < 1; }),
            qPrintable(u"the present row below the top, frame by frame: "_qs + places.join(u' ')));
        QCOMPARE(m_guideServer.requestsTo(guide).size(), 1);
        QCOMPARE(screen.guideLines(), linesOf(document));
        QCOMPARE(guideList->property("currentIndex").toInt(), present);
        QVERIFY2(qAbs(rowOffset(guideList, present)) < 1,
            qPrintable(QString::number(rowOffset(guideList, present))));
        window.saveScreenshot(QStringLiteral("player-preview-archive-%1")
                                  .arg(QString::fromUtf8(QTest::currentDataTag()).section(u',', 0, 0)
                                      + (title.isEmpty() ? QString() : QStringLiteral("-same-title"))));

        // 2. The lines reload with one more programme at the end: the present is still on top.
        const QByteArray longer = twoDayGuide(QDateTime::currentDateTimeUtc(), 1, title);
        m_guideServer.answer(guide, RecordingHttpServer::Answer::text(longer, 200, "text/xml"));
        const auto firstReload = reloaded(1);
        QTRY_VERIFY_WITH_TIMEOUT(firstReload(), 10000);
        QTest::qWait(1000);
        QCOMPARE(m_guideServer.requestsTo(guide).size(), 2);
        QCOMPARE(screen.guideLines(), linesOf(longer));
        QCOMPARE(programmes->pastCount(), present);
        QCOMPARE(guideList->property("currentIndex").toInt(), present);
        QVERIFY2(qAbs(rowOffset(guideList, present)) < 1,
            qPrintable(QString::number(rowOffset(guideList, present))));

        // 3. The viewer moves up into the past; a reload leaves the cursor and the list where they are.
        QVERIFY(ArrowMoves::moveFocusTo(window.window(), guideList));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window.window(), Qt::Key_Up);
        QCOMPARE(guideList->property("currentIndex").toInt(), present - 5);
        QTest::qWait(300);
        const qreal moved = rowOffset(guideList, present - 5);
        QVERIFY2(moved >= 0 && moved < guideList->height(), qPrintable(QString::number(moved)));
        m_guideServer.answer(guide,
            RecordingHttpServer::Answer::text(
                twoDayGuide(QDateTime::currentDateTimeUtc(), 2, title), 200, "text/xml"));
        const auto secondReload = reloaded(1);
        QTRY_VERIFY_WITH_TIMEOUT(secondReload(), 10000);
        QTest::qWait(1000);
        QCOMPARE(guideList->property("currentIndex").toInt(), present - 5);
        QVERIFY2(qAbs(rowOffset(guideList, present - 5) - moved) < 1,
            qPrintable(QStringLiteral("%1 → %2").arg(moved).arg(rowOffset(guideList, present - 5))));
        QVERIFY(guideList->hasActiveFocus());
    }

    // The channel without an archive lists what is on now only, and its list takes no focus; an
    // archive that cannot be read keeps the present lines and says so briefly.
    void channelWithoutAPastOrWithAnUnreadableOne()
    {
        const QList<CatalogItem> list = channels(QStringLiteral("http://127.0.0.1:9/{utc}.ts"));
        PlayerScreen screen(*m_controller, list.at(1), list, silentAudio());
        ScreenWindow window(1280, 720);
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !screen.guideLoading() && playsFrames(screen), qPrintable(stateOf(screen)), 15000);
        QCOMPARE(screen.programmes()->pastCount(), 0);
        QVERIFY(!window.find(QStringLiteral("previewGuide"))->activeFocusOnTab());

        // A guide that is no longer there: the archive's past cannot be read.
        m_guideServer.answerOnce(QStringLiteral("/epg.xml"), RecordingHttpServer::Answer::withStatus(200));
        m_guideServer.answerOnce(QStringLiteral("/epg.xml"), RecordingHttpServer::Answer::withStatus(404));
        QTRY_VERIFY(window.find(QStringLiteral("previewChannels"))->hasActiveFocus());
        QTest::keyClick(window.window(), Qt::Key_Up);
        QTest::keyClick(window.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(screen.currentItem().id(), list.at(0).id(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.notice(),
            QStringLiteral("Não foi possível carregar os programas anteriores deste canal."), 10000);
        QVERIFY(window.find(QStringLiteral("playerNotice"))->isVisible());
        QVERIFY(!screen.isClosed());
    }
};

QTEST_MAIN(TestPlayerReplay)
#include "tst_playerreplay.moc"
