#include "catalog/CatalogService.h"
#include "catalog/CatchupAddress.h"
#include "guide/ArchiveProgrammes.h"
#include "guide/NowNext.h"
#include "support/AwaitTask.h"
#include "support/DemoServerProcess.h"
#include "support/PlainHttp.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The player's catch-up core against the real demo server: the archive its catalogues announce,
// the past programmes it lists, and the replay addresses the player builds from them, which the
// server must answer with the programme's media.
class TestDemoCatchup : public QObject
{
    Q_OBJECT

private:
    DemoServerProcess m_demo;

    PlaylistEntry xtream() const
    {
        return PlaylistEntry { { u"id"_s, u"demo-xtream"_s }, { u"type"_s, u"xtream"_s },
                               { u"host"_s, m_demo.deadHost() },
                               { u"hosts"_s, QJsonArray { m_demo.deadHost(), m_demo.base() } },
                               { u"username"_s, m_demo.username() }, { u"password"_s, m_demo.password() },
                               // as the demo's own configuration gives it: the first host is down
                               { u"epgUrl"_s, QString(m_demo.base() + u"/xmltv.php?username=demo&password=orvo-demo"_s) } };
    }
    PlaylistEntry m3u() const
    {
        return PlaylistEntry { { u"id"_s, u"demo-m3u"_s }, { u"type"_s, u"m3u"_s },
                               { u"url"_s, QString(m_demo.base() + u"/demo.m3u"_s) } };
    }

    // The one live channel with an archive, from a fresh catalogue of `entry`.
    static CatalogItem archivedChannel(CatalogService &service, const PlaylistEntry &entry)
    {
        const auto loaded = awaitTask(service.loadCatalog(entry, u"live"_s), 60s);
        if (!loaded.ok())
            return {};
        CatalogItem found;
        int count = 0;
        for (const CatalogItem &item : *loaded.value) {
            if (item.archive().isUsable()) {
                found = item;
                ++count;
            }
        }
        return count == 1 ? found : CatalogItem();
    }

    // Lists the channel's past, opens its latest replayable programme and fetches its first bytes.
    void replayTheLatestProgramme(const PlaylistEntry &entry, const QString &addressPattern)
    {
        CatalogService service;
        const CatalogItem channel = archivedChannel(service, entry);
        QCOMPARE(channel.title(), u"Orvo Notícias"_s);
        QCOMPARE(channel.archive().days, 2);

        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto past = awaitTask(archiveProgrammes(service, channel, now), 60s);
        QVERIFY2(past.ok(), qPrintable(past.failure.value_or(QString())));
        QVERIFY2(past.value->size() > 40, qPrintable(QString::number(past.value->size()))); // two days of news
        QVERIFY(past.value->first().programme.start() >= now.addDays(-2));
        QVERIFY(past.value->last().programme.stop() <= now);
        QVERIFY(past.value->last().replayable);
        const GuideProgramme latest = past.value->last().programme;

        const auto opened = awaitTask(openReplay(service, channel, latest), 30s);
        QVERIFY2(opened.ok(), qPrintable(opened.failure.value_or(QString())));
        const QString url = opened.value->url();
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(addressPattern)).match(url).hasMatch(),
                 qPrintable(url));
        QCOMPARE(opened.value->title(), latest.title());

        // The first address the player tries answers with the programme's media, ranges and all.
        const QStringList addresses = opened.value->alternativeUrls();
        QVERIFY(!addresses.isEmpty());
        const PlainHttpAnswer media = plainHttp(QUrl(addresses.first()), "GET", {}, { { "Range", "bytes=0-375" } });
        QCOMPARE(media.status, 206);
        QCOMPARE(media.body.size(), 376);
        QCOMPARE(media.body.at(0), char(0x47));
        QCOMPARE(media.body.at(188), char(0x47));
        service.close();
    }

    // What the guide screen lists for the channel: the playlist's guide read with the archive's days,
    // the channel's programmes found by its guide id, yesterday's among them, in the archive.
    void guideHoldsYesterday(const PlaylistEntry &entry)
    {
        CatalogService service;
        const CatalogItem channel = archivedChannel(service, entry);
        QVERIFY(channel.archive().isUsable());
        const auto guide = awaitTask(service.loadGuide(entry, channel.archive().days), 60s);
        QVERIFY2(guide.ok(), qPrintable(guide.failure.value_or(QString())));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const ChannelMatch match(channel);
        int yesterday = 0;
        for (const GuideProgramme &programme : *guide.value) {
            if (match.matches(programme) && programme.start().date() == now.addDays(-1).date()
                && archiveCovers(channel.archive(), programme.start(), programme.stop(), now))
                ++yesterday;
        }
        QVERIFY2(yesterday >= 20, qPrintable(QString::number(yesterday))); // a day of news
        service.close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.output().join(u'\n')));
    }

    void xtreamReplay()
    {
        // The start is written in the server's zone, which the account answer names.
        replayTheLatestProgramme(xtream(), QRegularExpression::escape(m_demo.base())
                                     + u"/timeshift/demo/orvo-demo/(30|60)/\\d{4}-\\d\\d-\\d\\d:\\d\\d-(00|30)/101\\.ts"_s);
    }

    void guidesHoldYesterday()
    {
        guideHoldsYesterday(xtream());
        guideHoldsYesterday(m3u());
    }

    void m3uReplay()
    {
        replayTheLatestProgramme(m3u(), QRegularExpression::escape(m_demo.base())
                                     + u"/media/live/noticias\\.ts\\?utc=\\d+&lutc=\\d+"_s);
    }
};

QTEST_GUILESS_MAIN(TestDemoCatchup)
#include "tst_democatchup.moc"
