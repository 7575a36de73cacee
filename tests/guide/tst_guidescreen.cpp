/*
 * Checks the programme guide screen by giving it guides, downloaded over HTTP or built in memory,
 * and comparing the rows, texts and states it then shows. Small builders write XMLTV documents
 * with times relative to the present, so a downloaded guide has its past, present and coming
 * programmes whenever the tests run; tests of exact times set the clock instead. Where rows come
 * from a download, the path gets its answer first, then the screen its playlist entry, and the
 * rows are read once the load has ended. The class shares one HTTP server, so a test sets the
 * answers it needs before loading.
 */
#include "guide/GuideScreen.h"
#include "guide/GuideScreenArchive.h"
#include "guide/GuideSearchIndex.h"
#include "guide/NowNext.h"
#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "support/ScriptedHttpServer.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;

namespace {

// XMLTV time with an explicit zero offset. Converting to UTC first is what makes the fixed "+0000"
// true for an instant in any time zone. Fractions of a second are dropped, so a programme written
// as starting now starts at or slightly before now.
QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// One programme of a test guide. Times are minutes from the moment the document is built: { -10,
// 60 } began ten minutes ago and ends in fifty.
struct Listing
{
    QByteArray channel;
    QByteArray title;
    // Negative for a programme that has already started.
    qint64 fromNowMinutes;
    qint64 lengthMinutes;
    // When empty, the programme gets no desc element at all, rather than an empty one.
    QByteArray description = {};
};

// An XMLTV document with one channel element per distinct channel name, times relative to now.
QByteArray xmltv(const QList<Listing> &listings)
{
    // Read once, so that the listings of one document keep their exact distances: in the sample
    // guide "Notícias" (-10, 60) stops at the very second "Filme da noite" (50) starts.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray channels;
    QByteArray programmes;
    // A channel's place in this list, counted from 1, is its id in the document. Tests that look a
    // channel up by guide id depend on it: the first channel named is "1".
    QList<QByteArray> seen;
    for (const Listing &listing : listings) {
        // Names are compared exactly, so two spellings of a name would become two channels. The
        // size is read after the append, which makes it equal to the indexOf + 1 used for the
        // programmes below.
        if (!seen.contains(listing.channel)) {
            seen.append(listing.channel);
            channels += "<channel id=\"" + QByteArray::number(seen.size()) + "\"><display-name>" + listing.channel
                + "</display-name></channel>";
        }
        const QDateTime start = now.addSecs(listing.fromNowMinutes * 60);
        // Names, titles and descriptions go in unescaped, so a listing must not contain characters
        // such as & or < unless the document is meant to be malformed.
        programmes += "<programme start=\"" + stamp(start) + "\" stop=\""
            + stamp(start.addSecs(listing.lengthMinutes * 60)) + "\" channel=\""
            + QByteArray::number(seen.indexOf(listing.channel) + 1) + "\"><title>" + listing.title + "</title>"
            + (listing.description.isEmpty() ? QByteArray() : "<desc>" + listing.description + "</desc>")
            + "</programme>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>" + channels + programmes + "</tv>";
}

// Deliberately not in the order the screen shows. The word "canal" occurs in the channel name of
// three rows, in two letter cases, and only in the title of the last, so a search for it leaves
// out just "Futebol".
const QList<Listing> sampleGuide = {
    { "Canal Um", "Notícias", -10, 60, "Os títulos do dia." },
    { "Canal Um", "Filme da noite", 50, 120 },
    { "Desporto 2", "Futebol", 0, 90 },
    { "CANAL Kids", "Desenhos", 30, 30 },
    { "Música", "Concerto no canal", 60, 60 },
};

// The rows the model shows at this moment, after filtering, as "channel · title" texts. Comparing
// the whole list checks content, order and count at once.
QStringList headings(GuideProgrammeModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.data(model.index(row), GuideProgrammeModel::HeadingRole).toString());
    return texts;
}

// A live channel found in the guide by `guideId`, or by its title without one; `days` of archive.
CatalogItem channel(const QString &guideId, const QString &title, int days)
{
    CatalogItem::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.title = title;
    fields.kind = QStringLiteral("live");
    fields.epgChannelId = guideId;
    fields.url = QStringLiteral("http://127.0.0.1:9/um.ts");
    // With zero days the archive field is left as it was constructed, which stands for a channel
    // without an archive.
    if (days > 0)
        fields.archive = ArchiveInfo { ArchiveInfo::Form::Shift, days, {} };
    return CatalogItem(fields);
}

// Programmes for the search tests, where only channel and title matter; they share one id and one
// minute of time. The list keeps the order given, so the row numbers a test expects are positions
// in its argument.
GuideProgrammeList programmesOf(const QList<std::pair<QString, QString>> &channelAndTitle)
{
    GuideProgrammeList list;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (const auto &[channel, title] : channelAndTitle)
        list.append(GuideProgramme::make(channel, title, {}, QStringLiteral("id"), start, start.addSecs(60)));
    return list;
}

} // namespace

class TestGuideScreen : public QObject
{
    Q_OBJECT

    RecordingHttpServer m_server;

    // The guide address is stated in the entry itself, so a test can point the screen at its own
    // path on the shared server, and an answer left on one path does not reach a test using
    // another.
    PlaylistEntry entryWithGuide(const QString &path = QStringLiteral("/epg.xml")) const
    {
        return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p1") },
                               { QStringLiteral("type"), QStringLiteral("m3u") },
                               { QStringLiteral("url"), m_server.url(QStringLiteral("/list.m3u")).toString() },
                               { QStringLiteral("epgUrl"), m_server.url(path).toString() } };
    }

    // Runs one load to its end. A task that ends well does not mean that a guide arrived: the
    // tests of a failed download go through here too, and read the failure from the screen's
    // content and error text. A QVERIFY that fails here returns from this helper only; the calling
    // test is marked as failed but runs on.
    static void load(GuideScreen &screen)
    {
        QVERIFY(awaitTask(screen.load(), 30s).ok());
    }

private Q_SLOTS:
    // The rows expected are positions in the list built by searchIndex(), which runs once for each
    // line here. For "canal", rows 0, 1 and 3 match by channel and row 4 by its title.
    void searchIndex_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qsizetype>>("rows");

        QTest::newRow("empty query shows all") << QString() << QList<qsizetype> { 0, 1, 2, 3, 4 };
        QTest::newRow("channel names and titles in any case")
            << QStringLiteral("canal") << QList<qsizetype> { 0, 1, 3, 4 };
        QTest::newRow("upper-case query") << QStringLiteral("NOTÍCIAS") << QList<qsizetype> { 0 };
        // The match runs over the end of the channel name into the title: "canal um" and
        // "notícias" are searched as one text with a space between them.
        QTest::newRow("channel, space and title together") << QStringLiteral("um notícias") << QList<qsizetype> { 0 };
        // Row 0 ends in "notícias" and row 1 begins with "canal", so a text that merely joined the
        // rows with spaces would give a false hit here.
        QTest::newRow("no hit across two programmes") << QStringLiteral("notícias canal") << QList<qsizetype> {};
        // Row 1 ends in "noite" and row 2 begins with "desporto". A line break typed into the
        // query must not bridge the two rows either.
        QTest::newRow("end of one row and start of the next") << QStringLiteral("noite\ndesporto")
                                                              << QList<qsizetype> {};
        QTest::newRow("a whole row") << QStringLiteral("música concerto no canal") << QList<qsizetype> { 4 };
        QTest::newRow("nothing") << QStringLiteral("xyz") << QList<qsizetype> {};
    }

    void searchIndex()
    {
        QFETCH(QString, query);
        QFETCH(QList<qsizetype>, rows);
        const GuideSearchIndex index(programmesOf({ { QStringLiteral("Canal Um"), QStringLiteral("Notícias") },
                                                    { QStringLiteral("Canal Um"), QStringLiteral("Filme da noite") },
                                                    { QStringLiteral("Desporto 2"), QStringLiteral("Futebol") },
                                                    { QStringLiteral("CANAL Kids"), QStringLiteral("Desenhos") },
                                                    { QStringLiteral("Música"), QStringLiteral("Concerto no canal") } }));
        QCOMPARE(index.match(query), rows);
    }

    void searchIndexKeepsRowsApartWhenLowerCaseGrows()
    {
        // "İ" becomes two characters in lower case: the rows after it must still be found.
        const GuideSearchIndex index(programmesOf({ { QStringLiteral("İstanbul TV"), QStringLiteral("İİİ") },
                                                    { QStringLiteral("Canal"), QStringLiteral("Jornal") } }));
        QCOMPARE(index.match(QStringLiteral("canal jornal")), QList<qsizetype> { 1 });
        QCOMPARE(index.match(QStringLiteral("tv")), QList<qsizetype> { 0 });
        // An index built from no programmes answers a query with no rows.
        QCOMPARE(GuideSearchIndex().match(QStringLiteral("a")), QList<qsizetype> {});
    }

    // Both edges are exclusive: at 20:00:00.000 and at 21:00:00.000 the programme is not on the
    // air, while one millisecond inside either edge it is. The times text carries its "A decorrer"
    // mark in exactly the same cases.
    void onAirAtTheExactEdges_data()
    {
        QTest::addColumn<QTime>("seenAt");
        QTest::addColumn<bool>("onAir");
        QTest::addColumn<QString>("times");

        QTest::newRow("half-way") << QTime(20, 30) << true << QStringLiteral("20:00 – 21:00 · A decorrer");
        QTest::newRow("at the start") << QTime(20, 0) << false << QStringLiteral("20:00 – 21:00");
        QTest::newRow("just after the start") << QTime(20, 0, 0, 1) << true
                                              << QStringLiteral("20:00 – 21:00 · A decorrer");
        QTest::newRow("just before the end") << QTime(20, 59, 59, 999) << true
                                             << QStringLiteral("20:00 – 21:00 · A decorrer");
        QTest::newRow("at the end") << QTime(21, 0) << false << QStringLiteral("20:00 – 21:00");
        QTest::newRow("later") << QTime(22, 0) << false << QStringLiteral("20:00 – 21:00");
    }

    void onAirAtTheExactEdges()
    {
        QFETCH(QTime, seenAt);
        QFETCH(bool, onAir);
        QFETCH(QString, times);
        const QDate day(2026, 5, 1);
        GuideProgrammeModel model;
        // The clock reads both variables by reference, so they are declared before the model and
        // outlive it.
        model.setClock([&] { return QDateTime(day, seenAt); });
        model.show({ GuideProgramme::make(QStringLiteral("Canal Um"), QStringLiteral("Jornal"), {}, QStringLiteral("c1"),
                                          QDateTime(day, QTime(20, 0)), QDateTime(day, QTime(21, 0))) },
                   { 0 });
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, GuideProgrammeModel::OnAirRole).toBool(), onAir);
        QCOMPARE(model.data(row, GuideProgrammeModel::TimesRole).toString(), times);
        QCOMPARE(model.data(row, GuideProgrammeModel::HeadingRole).toString(), QStringLiteral("Canal Um · Jornal"));
    }

    // The clock is set on the screen but read through the model's marks, so this also checks that
    // the screen hands it on. Opening and closing a programme must each announce changed data
    // once, since otherwise a view would keep showing a mark that time has overtaken.
    void marksFollowTheClockOnEveryRedraw()
    {
        const QDate day(2026, 5, 1);
        QDateTime now(day, QTime(20, 30));
        GuideScreen screen;
        screen.setClock([&] { return now; });
        GuideProgrammeModel &model = *screen.programmes();
        model.show({ GuideProgramme::make(QStringLiteral("Canal"), QStringLiteral("Jornal"), QStringLiteral("Texto"),
                                          QStringLiteral("c"), QDateTime(day, QTime(20, 0)), QDateTime(day, QTime(21, 0))) },
                   { 0 });
        QVERIFY(model.data(model.index(0), GuideProgrammeModel::OnAirRole).toBool());

        QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
        // Exactly the end of the programme, which no longer counts as on the air.
        now = QDateTime(day, QTime(21, 0));
        screen.openProgramme(0);
        QCOMPARE(redraws.size(), 1);
        QVERIFY(!model.data(model.index(0), GuideProgrammeModel::OnAirRole).toBool());
        screen.closeProgramme();
        QCOMPARE(redraws.size(), 2);
    }

    // The past programmes of a channel stay before its present ones only when the playlist's live
    // channel for it keeps an archive reaching back to them (the channel found by its guide id,
    // else by its name); those the archive holds carry the replay mark.
    void pastProgrammesOfChannelsWithAnArchive_data()
    {
        // Five cases against the guide served below. One day of archive reaches "Manhã" (6 hours
        // ago) and "Tarde" (3 hours ago) but not "Anteontem" (36 hours ago); two days reach all
        // three.
        QTest::addColumn<QString>("guideId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("replayable");
        const QStringList present { QStringLiteral("Canal Um · Notícias"),
            QStringLiteral("Canal Um · Filme da noite"), QStringLiteral("Desporto 2 · Futebol") };
        const QStringList withPast
            = QStringList { QStringLiteral("Canal Um · Manhã"), QStringLiteral("Canal Um · Tarde") }
            + present;
        QTest::newRow("found by guide id") << "1"
                                           << "Outro nome" << 1 << withPast << 2;
        QTest::newRow("found by name, any letter case") << ""
                                                        << "CANAL UM" << 1 << withPast << 2;
        // The name would match, but the channel has a guide id and the document has no channel
        // "9". A guide id that is present decides alone, with no falling back to the name.
        QTest::newRow("a guide id of another channel") << "9"
                                                       << "Canal Um" << 1 << present << 0;
        QTest::newRow("no archive") << "1"
                                    << "Canal Um" << 0 << present << 0;
        QTest::newRow("two days reach the day before yesterday")
            << "1"
            << "Canal Um" << 2
            << QStringList { QStringLiteral("Canal Um · Anteontem"), QStringLiteral("Canal Um · Manhã"),
                   QStringLiteral("Canal Um · Tarde") }
                + present
            << 3;
    }

    void pastProgrammesOfChannelsWithAnArchive()
    {
        QFETCH(QString, guideId);
        QFETCH(QString, title);
        QFETCH(int, days);
        QFETCH(QStringList, headings);
        QFETCH(int, replayable);
        // "Canal Um" is the first channel, so its id is "1". "Já acabou" ended an hour ago on a
        // channel without a live item in the playlist, so it appears in none of the expected
        // lists.
        m_server.answer(QStringLiteral("/past.xml"),
            Answer::text(xmltv({ { "Canal Um", "Anteontem", -36 * 60, 60 },
                             { "Canal Um", "Manhã", -6 * 60, 60 }, { "Canal Um", "Tarde", -3 * 60, 60 },
                             { "Canal Um", "Notícias", -10, 60 }, { "Canal Um", "Filme da noite", 50, 120 },
                             { "Desporto 2", "Já acabou", -120, 60 }, { "Desporto 2", "Futebol", 0, 90 } }),
                200, "text/xml"));
        GuideScreen screen;
        screen.setPlaylist(entryWithGuide(QStringLiteral("/past.xml")));
        // Given before the load, so that the archive is known when the guide's past programmes are
        // kept or dropped.
        screen.setLiveItems({ channel(guideId, title, days) });
        load(screen);
        GuideProgrammeModel &model = *screen.programmes();
        // The leading :: is needed because the fetched variable of the same name hides the helper
        // function.
        QCOMPARE(::headings(model), headings);
        int marked = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString times = model.data(model.index(row), GuideProgrammeModel::TimesRole).toString();
            const bool past = model.data(model.index(row), GuideProgrammeModel::PastRole).toBool();
            // Three sources must agree on each row: the model's own answer, the end of the times
            // text and the role that a view reads.
            QCOMPARE(model.isReplayable(row), times.endsWith(u" · Rever"));
            QCOMPARE(model.data(model.index(row), GuideProgrammeModel::ReplayableRole).toBool(),
                model.isReplayable(row));
            // A past programme names its day.
            QVERIFY2(!past
                    || QRegularExpression(QStringLiteral("^(Hoje|Ontem|\\d\\d/\\d\\d) · \\d\\d:\\d\\d – "))
                           .match(times)
                           .hasMatch(),
                qPrintable(times));
            marked += model.isReplayable(row) ? 1 : 0;
        }
        QCOMPARE(marked, replayable);

        // OK on a past programme with nowhere to play it (no player stack): a short message, no
        // dialog; on a present one, its dialog.
        if (replayable > 0) {
            // With a past listed, row 0 is a past programme that the archive holds.
            screen.activate(0);
            QCOMPARE(screen.message(), QStringLiteral("Este programa não está disponível para rever."));
            QVERIFY(!screen.isProgrammeOpen());
        }
        // The last row is "Desporto 2 · Futebol" in all the cases, which is on the air.
        screen.activate(int(headings.size()) - 1);
        QVERIFY(screen.isProgrammeOpen());
    }

    // The guide screen finds a programme's archived channel by the now/next lines' own rule.
    void archiveChannelsMatchAsTheNowNextLines_data()
    {
        QTest::addColumn<QString>("guideId");
        QTest::addColumn<QString>("title");
        QTest::newRow("a guide id") << "canal-um"
                                    << "Canal Um";
        QTest::newRow("a guide id under another name") << "canal-um"
                                                       << "Outro";
        QTest::newRow("a name") << ""
                                << "Canal Um";
        QTest::newRow("a name in capitals") << ""
                                            << "CANAL ÚM";
    }

    // Compares two routes to the same decision, without stating which pairs ought to match: the
    // screen's lookup of a channel for a programme, and the match used for the now/next lines. A
    // change to one rule alone fails here.
    void archiveChannelsMatchAsTheNowNextLines()
    {
        QFETCH(QString, guideId);
        QFETCH(QString, title);
        // One day of archive, so that the lookup has a channel to offer.
        const CatalogItem item = channel(guideId, title, 1);
        const GuideArchiveChannels channels({ item });
        const ChannelMatch match(item);
        const QDateTime at = QDateTime::currentDateTimeUtc();
        int found = 0;
        // Names and ids that differ in letter case, accent, spacing or a trailing blank, where two
        // separate rules would most easily drift apart.
        for (const auto &[name, id] : { std::pair { "canal um", "canal-um" },
                 std::pair { "Canal Um", "Canal-Um" }, std::pair { "CANAL UM", "" },
                 std::pair { "canal úm", "outro" }, std::pair { "CanalUm", "canal-um " },
                 std::pair { "Outro", "canal-um" }, std::pair { "outro", "" } }) {
            const GuideProgramme programme = GuideProgramme::make(
                QString::fromUtf8(name), QStringLiteral("P"), {}, QString::fromUtf8(id), at, at.addSecs(60));
            QCOMPARE(channels.channelOf(programme).has_value(), match.matches(programme));
            found += match.matches(programme) ? 1 : 0;
        }
        // Guards against an empty success: two rules that never matched anything would also agree
        // on every pair.
        QVERIFY(found > 0);
    }

    void loadsShowsAndFilters()
    {
        m_server.answer(QStringLiteral("/epg.xml"), Answer::text(xmltv(sampleGuide), 200, "text/xml"));
        GuideScreen screen;
        // A screen counts as loading before it has a playlist or a load has begun, so the empty
        // state is not shown first.
        QVERIFY(screen.isLoading());
        QCOMPARE(screen.content(), GuideScreen::Content::Loading);
        screen.setPlaylist(entryWithGuide());
        load(screen);
        QVERIFY(!screen.isLoading());
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(screen.content(), GuideScreen::Content::List);
        // In the guide's order: by channel name, then start.
        QCOMPARE(headings(*screen.programmes()),
                 (QStringList { QStringLiteral("CANAL Kids · Desenhos"), QStringLiteral("Canal Um · Notícias"),
                                QStringLiteral("Canal Um · Filme da noite"), QStringLiteral("Desporto 2 · Futebol"),
                                QStringLiteral("Música · Concerto no canal") }));
        // Row 1 is "Notícias", which began ten minutes ago and lasts an hour.
        QVERIFY(screen.programmes()->data(screen.programmes()->index(1), GuideProgrammeModel::OnAirRole).toBool());

        screen.setQuery(QStringLiteral("canal"));
        QCOMPARE(headings(*screen.programmes()).size(), 4);
        screen.setQuery(QStringLiteral("um notícias"));
        QCOMPARE(headings(*screen.programmes()), QStringList { QStringLiteral("Canal Um · Notícias") });
        screen.setQuery(QStringLiteral("nada disto"));
        QCOMPARE(screen.content(), GuideScreen::Content::Empty);

        // A refresh keeps the query.
        m_server.answer(QStringLiteral("/epg.xml"),
                        Answer::text(xmltv({ { "Canal Três", "Nada disto", 0, 30 } }), 200, "text/xml"));
        load(screen);
        QCOMPARE(screen.query(), QStringLiteral("nada disto"));
        QCOMPARE(headings(*screen.programmes()), QStringList { QStringLiteral("Canal Três · Nada disto") });
    }

    void withoutAGuideSourceTheUnavailableText()
    {
        // The list's header names no guide either, so with epgUrl removed below there is no source
        // left to load from.
        m_server.answer(QStringLiteral("/list.m3u"), Answer::text("#EXTM3U\n#EXTINF:-1,Canal\nhttp://x/1.ts\n"));
        GuideScreen screen;
        PlaylistEntry entry = entryWithGuide();
        entry.remove(QStringLiteral("epgUrl"));
        screen.setPlaylist(entry);
        load(screen);
        QCOMPARE(screen.content(), GuideScreen::Content::Error);
        QCOMPARE(screen.errorText(),
                 QStringLiteral("O guia do fornecedor não está disponível neste momento. Tenta atualizar a lista."));
        QVERIFY(!screen.isLoading());
    }

    // One programme ended 23 hours ago and the other starts in 25 hours. No live items are set, so
    // no archive keeps the past one. The download itself succeeded, which is why the screen must
    // be empty without an error.
    void aGuideOutsideTheWindowIsAnEmptyPeriod()
    {
        m_server.answer(QStringLiteral("/old.xml"),
                        Answer::text(xmltv({ { "Canal", "Ontem", -24 * 60, 60 }, { "Canal", "Depois", 25 * 60, 60 } }),
                                     200, "text/xml"));
        GuideScreen screen;
        screen.setPlaylist(entryWithGuide(QStringLiteral("/old.xml")));
        load(screen);
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(screen.content(), GuideScreen::Content::Empty);
        QCOMPARE(QString::fromUtf8(GuideScreen::emptyText), QStringLiteral("Sem programação disponível neste período."));
    }

    // Three ways to fail: an error status with a body, a document that breaks off inside a tag,
    // and bytes that are not XML though the status is 200.
    void aFailedRefreshHidesTheListUntilTheNextSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status 404") << 404 << QByteArray("no");
        QTest::newRow("malformed document") << 200 << QByteArray("<tv><programme");
        QTest::newRow("not XML at all") << 200 << QByteArray("\x1f\x8b broken gzip");
    }

    void aFailedRefreshHidesTheListUntilTheNextSuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server.answer(QStringLiteral("/epg.xml"), Answer::text(xmltv(sampleGuide), 200, "text/xml"));
        GuideScreen screen;
        screen.setPlaylist(entryWithGuide());
        load(screen);
        QCOMPARE(screen.content(), GuideScreen::Content::List);

        m_server.answer(QStringLiteral("/epg.xml"), Answer::text(body, status, "text/xml"));
        QSignalSpy loading(&screen, &GuideScreen::loadingChanged);
        load(screen);
        QCOMPARE(loading.size(), 2); // on, then off
        QCOMPARE(screen.content(), GuideScreen::Content::Error);
        QVERIFY(!screen.errorText().isEmpty());
        // The search field keeps working behind the message.
        screen.setQuery(QStringLiteral("canal"));
        QCOMPARE(screen.content(), GuideScreen::Content::Error);

        m_server.answer(QStringLiteral("/epg.xml"),
                        Answer::text(xmltv({ { "Canal Novo", "Estreia", 0, 30 } }), 200, "text/xml"));
        load(screen);
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(screen.content(), GuideScreen::Content::List);
        QCOMPARE(headings(*screen.programmes()), QStringList { QStringLiteral("Canal Novo · Estreia") });
    }

    // The details are the channel, the times and, after a blank line, the description with its own
    // line breaks kept. Without a description the text ends at the times, with no blank line left
    // over.
    void programmeDialogText()
    {
        const QDate day(2026, 5, 1);
        const auto make = [&](const QString &description) {
            return GuideProgramme::make(QStringLiteral("Canal Um"), QStringLiteral("Jornal"), description,
                                        QStringLiteral("c"), QDateTime(day, QTime(20, 0)), QDateTime(day, QTime(21, 15)));
        };
        QCOMPARE(GuideScreen::programmeDetails(make(QStringLiteral("As notícias.\nE o tempo."))),
                 QStringLiteral("Canal Um\n20:00 – 21:15\n\nAs notícias.\nE o tempo."));
        QCOMPARE(GuideScreen::programmeDetails(make({})), QStringLiteral("Canal Um\n20:00 – 21:15"));

        GuideScreen screen;
        screen.programmes()->show({ make({}) }, { 0 });
        QSignalSpy changes(&screen, &GuideScreen::programmeChanged);
        screen.openProgramme(5); // no such row
        QVERIFY(!screen.isProgrammeOpen());
        screen.openProgramme(0);
        QVERIFY(screen.isProgrammeOpen());
        QCOMPARE(screen.programmeTitle(), QStringLiteral("Jornal"));
        QCOMPARE(screen.programmeText(), QStringLiteral("Canal Um\n20:00 – 21:15"));
        screen.closeProgramme();
        QVERIFY(!screen.isProgrammeOpen());
        // One signal for opening and one for closing; the request for a row that does not exist
        // announced nothing.
        QCOMPARE(changes.size(), 2);
    }

    void aNewerLoadAbandonsTheOlder()
    {
        ScriptedHttpServer server;
        // The first answer takes about a second to arrive; the second comes at once.
        const QByteArray older = xmltv({ { "Canal Um", "Antigo", 0, 60 } });
        // A piece is a tenth of the document rounded up by one byte, so it is never zero and at
        // most ten pieces are sent: 300 bytes go as ten pieces of up to 31.
        server.route("/epg.xml", ScriptedHttpServer::trickle(older, int(older.size() / 10) + 1, 100ms));
        GuideScreen screen;
        PlaylistEntry entry = entryWithGuide();
        entry.insert(QStringLiteral("epgUrl"), server.url(QStringLiteral("/epg.xml")).toString());
        screen.setPlaylist(entry);
        screen.reload();
        // The first request must have reached the server before the route changes, or the older
        // load would receive the newer answer and there would be nothing to abandon.
        QTRY_COMPARE(server.requestCount(), 1);

        server.route("/epg.xml", ScriptedHttpServer::answer(200, xmltv({ { "Canal Um", "Novo", 0, 60 } })));
        screen.reload(); // "Atualizar EPG"
        QTRY_COMPARE(server.abandonedAnswers(), 1); // the older download was aborted
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(headings(*screen.programmes()), QStringList { QStringLiteral("Canal Um · Novo") });

        // Well after the older answer would have ended, nothing of it has landed.
        QTest::qWait(1500);
        QCOMPARE(headings(*screen.programmes()), QStringList { QStringLiteral("Canal Um · Novo") });
        QVERIFY(!screen.isLoading());
        QCOMPARE(server.requestCount(), 2);
    }

    void closingWhileLoadingTouchesNothing()
    {
        m_server.answer(QStringLiteral("/slow.xml"), Answer::silence());
        // Created with new so that the test can destroy it in the middle of a load.
        auto *screen = new GuideScreen;
        screen->setPlaylist(entryWithGuide(QStringLiteral("/slow.xml")));
        screen->reload();
        // Makes sure the download is under way; deleting the screen earlier might abort nothing.
        QTRY_COMPARE(m_server.requestsTo(QStringLiteral("/slow.xml")).size(), 1);
        delete screen; // aborts the download; the load ends without touching the screen
        // Lets the event loop deliver whatever the aborted load still had queued. There is nothing
        // left to compare: the test passes if no such callback uses the deleted screen and
        // crashes.
        QTest::qWait(50);
    }
};

// The screen and its model are driven directly, without a window, so an application object without
// a GUI is enough; its event loop serves the network and the timers. The moc include that follows
// is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestGuideScreen)
#include "tst_guidescreen.moc"
