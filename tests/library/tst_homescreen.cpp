// The home screen's behaviour without its view: playlist choice, overlapping loads, the resume of
// the last channel, the expiring-list notice, categories behind the PIN and the PIN dialog.
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "library/HomeScreen.h"
#include "player/PlayerScreen.h"
#include "player/ScriptedEngine.h"

#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Builds a playlist text with one entry for each title and group pair. Addresses count from 1 in
// list order: with the default prefix the second channel gets ch2.ts, and tests refer to channels
// by these addresses. Nothing is escaped, so a group must not contain a double quote.
QByteArray m3u(const QList<std::pair<QString, QString>> &channels, const QString &prefix = QStringLiteral("ch"))
{
    QByteArray text = "#EXTM3U\n";
    int number = 0;
    for (const auto &[title, group] : channels) {
        text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + title.toUtf8() + "\n";
        text += "http://127.0.0.1:9/" + prefix.toUtf8() + QByteArray::number(++number) + ".ts\n";
    }
    return text;
}

// The name is built from the id: "a" becomes "Lista a", the text the expiry notices are expected
// to quote. The entry is a plain map, so tests add further keys such as "expires" to it.
PlaylistEntry m3uEntry(const QString &id, const QUrl &url)
{
    return PlaylistEntry { { QStringLiteral("id"), id },
                           { QStringLiteral("name"), QString(QStringLiteral("Lista ") + id) },
                           { QStringLiteral("type"), QStringLiteral("m3u") },
                           { QStringLiteral("url"), url.toString() } };
}

// Lower-case hex SHA-256 of the UTF-8 text. The controller's lastChannelId holds a channel in this
// form, so a test that wants a resume passes the channel's address through here.
QString digest(const QString &id)
{
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Reduces items to their titles in the same order, so a comparison checks order as well as
// content.
QStringList titles(const QList<CatalogItem> &items)
{
    QStringList result;
    for (const CatalogItem &item : items)
        result.append(item.title());
    return result;
}

} // namespace

// Runs the home screen against a local HTTP server and a real controller, with no window. Each
// test fills the controller's fields first, then calls setController() and start(), because
// start() picks the playlist and begins loading from what it finds there.
class HomeScreenTest : public QObject
{
    Q_OBJECT

private:
    // Created once and kept for all tests, unlike the server and the controller, which init()
    // makes anew.
    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<AppController> m_controller;

    // Runs the event loop until the load ends and returns false on timeout. An open expiry notice
    // keeps loading() true, so such a test must close the dialog before waiting here. If no load
    // has begun it returns true at once.
    bool waitLoaded(HomeScreen &home, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return !home.loading(); }, timeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
    }

    // Sets up two playlists. In /a.m3u the channels are ch1 RTP 1, ch2 SIC, ch3 Canal Noite in the
    // adult group and ch4 Eurosport; /b.m3u holds b1 BBC alone. Many tests below depend on these
    // numbers and on this order.
    void init()
    {
        m_server = std::make_unique<RecordingHttpServer>();
        m_server->answer(QStringLiteral("/a.m3u"),
                         RecordingHttpServer::Answer::text(m3u({ { QStringLiteral("RTP 1"), QStringLiteral("Nacionais") },
                                                                 { QStringLiteral("SIC"), QStringLiteral("Nacionais") },
                                                                 { QStringLiteral("Canal Noite"), QStringLiteral("Adultos") },
                                                                 { QStringLiteral("Eurosport"), QStringLiteral("Desporto") } })));
        m_server->answer(QStringLiteral("/b.m3u"),
                         RecordingHttpServer::Answer::text(m3u({ { QStringLiteral("BBC"), QStringLiteral("Reino Unido") } },
                                                               QStringLiteral("b"))));
        m_controller = std::make_unique<AppController>();
        m_controller->prefs = std::make_unique<PreferenceStore>();
        // The stored preferences are loaded before the test sets its own values, so that loading
        // cannot overwrite them afterwards.
        QVERIFY(awaitTask(m_controller->prefs->load()).ok());
        m_controller->parentalPin = QStringLiteral("1234");
    }

    void cleanup()
    {
        // The controller goes before the server, so nothing of it is left running against a server
        // that no longer exists.
        m_controller.reset();
        m_server.reset();
    }

    void withoutPlaylistsNothingLoads()
    {
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        // The generation counts started loads, so 0 means that none was begun, not merely that
        // none has finished.
        QCOMPARE(home.loadGeneration(), 0);
        QCOMPARE(home.contentState(), QStringLiteral("empty"));
        QCOMPARE(home.emptyTitle(), QStringLiteral("À espera da tua primeira lista"));
        QCOMPARE(home.emptyText(), QStringLiteral("Atribui uma lista a este MAC no painel."));
        QVERIFY(!home.hasPlaylists());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void playlistSignatureDecidesReloads()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))),
                                    m3uEntry(QStringLiteral("b"), m_server->url(QStringLiteral("/b.m3u"))) };
        // The last played playlist wins over the first in the list, so browsing starts at "b".
        m_controller->lastPlaylistId = QStringLiteral("b");
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QCOMPARE(home.selectedPlaylistId(), std::optional<QString>(QStringLiteral("b")));
        QVERIFY(waitLoaded(home));
        QCOMPARE(titles(home.visibleItems()), QStringList { QStringLiteral("BBC") });
        const int generation = home.loadGeneration();

        // A notification that leaves the playlists as they were only redraws.
        m_controller->notifyListeners();
        QCOMPARE(home.loadGeneration(), generation);

        // Any change in any playlist reloads; the selection stays while it is assigned.
        m_controller->playlists[0].insert(QStringLiteral("epgUrl"), QStringLiteral("http://x"));
        m_controller->notifyListeners();
        QCOMPARE(home.loadGeneration(), generation + 1);
        QCOMPARE(home.selectedPlaylistId(), std::optional<QString>(QStringLiteral("b")));
        QVERIFY(waitLoaded(home));

        // The browsed playlist goes away: the last played one is gone too, so the first one.
        m_controller->lastPlaylistId = QStringLiteral("zzz");
        m_controller->playlists.removeLast();
        m_controller->notifyListeners();
        QCOMPARE(home.selectedPlaylistId(), std::optional<QString>(QStringLiteral("a")));
        // The reload starts inside the notification itself, so loading is already true without
        // running the event loop. That is also what makes the wait on the next line meaningful.
        QVERIFY(home.loading());
        QVERIFY(waitLoaded(home));
        QCOMPARE(home.categoryList(), QStringList({ QStringLiteral("Todos"), QStringLiteral("Nacionais"),
                                                    QStringLiteral("Adultos"), QStringLiteral("Desporto") }));
        // The adult channel is hidden under "Todos".
        QCOMPARE(titles(home.visibleItems()),
                 QStringList({ QStringLiteral("RTP 1"), QStringLiteral("SIC"), QStringLiteral("Eurosport") }));

        // Catalogue attempts reach the panel record with the catalogue stage.
        QVERIFY(m_controller->diagnostic.has_value());
        QCOMPARE(m_controller->diagnostic->value(QStringLiteral("stage")).toString(), QStringLiteral("catalog"));
        QCOMPARE(m_controller->diagnostic->value(QStringLiteral("code")).toString(), QStringLiteral("catalog_ok"));
        QCOMPARE(m_controller->diagnostic->value(QStringLiteral("playlist")).toString(), QStringLiteral("a"));
    }

    // Overlaps two loads so that the older one answers first, and checks that the newer one alone
    // decides what is shown.
    void staleLoadIsDiscarded()
    {
        RecordingHttpServer::Answer slow = RecordingHttpServer::Answer::text(
            m3u({ { QStringLiteral("Lento"), QStringLiteral("X") } }, QStringLiteral("s")));
        // Long enough for the other playlist's answer to arrive and be handled while this one is
        // still on its way.
        slow.delay = 600ms;
        m_server->answer(QStringLiteral("/slow.m3u"), slow);
        m_controller->playlists = { m3uEntry(QStringLiteral("fast"), m_server->url(QStringLiteral("/b.m3u"))),
                                    m3uEntry(QStringLiteral("slow"), m_server->url(QStringLiteral("/slow.m3u"))) };
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        // Both are set before the playlist changes, to show below that the change leaves them
        // alone.
        home.setSearchText(QStringLiteral("e"));
        home.setFilter(QStringLiteral("favorites"));
        // The older (fast) load ends while the newer (slow) one runs: it changes nothing.
        home.selectPlaylist(1);
        QVERIFY(QTest::qWaitFor([&] { return m_server->requestsTo(QStringLiteral("/b.m3u")).size() == 1; }, 3000));
        // The request for /b.m3u has been seen by now; this gives its answer time to come back and
        // be dropped. It must stay well under the 600 ms delay, or the slow load could finish
        // first and the next checks would fail.
        QTest::qWait(150);
        QVERIFY(home.loading());
        QVERIFY(home.items().isEmpty());
        QVERIFY(waitLoaded(home));
        // items() is the loaded list before the filter: no favourite is set here, yet "Lento" is
        // in it.
        QCOMPARE(titles(home.items()), QStringList { QStringLiteral("Lento") });
        // Section and playlist changes keep the search text and the filter.
        QCOMPARE(home.searchText(), QStringLiteral("e"));
        QCOMPARE(home.filter(), QStringLiteral("favorites"));

        // A slow load overtaken by a section change never shows.
        home.selectSection(QStringLiteral("vod"));
        home.selectSection(QStringLiteral("live"));
        QVERIFY(waitLoaded(home));
        QCOMPARE(home.section(), QStringLiteral("live"));
    }

    void failedLoadShowsTheError()
    {
        m_server->answer(QStringLiteral("/broken.m3u"), RecordingHttpServer::Answer::withStatus(500));
        m_controller->playlists = { m3uEntry(QStringLiteral("x"), m_server->url(QStringLiteral("/broken.m3u"))) };
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        QCOMPARE(home.contentState(), QStringLiteral("error"));
        QCOMPARE(home.errorText(), HomeScreen::loadFailureText);
        // The record tells the kind of failure: a 500 answer gives "http", whereas a good load
        // gives "catalog_ok".
        QCOMPARE(m_controller->diagnostic->value(QStringLiteral("code")).toString(), QStringLiteral("http"));

        m_server->answer(QStringLiteral("/broken.m3u"),
                         RecordingHttpServer::Answer::text(m3u({ { QStringLiteral("Volta"), QStringLiteral("G") } })));
        // The server now answers the same address with a valid playlist, so retrying is enough to
        // leave the error state.
        home.retry();
        QVERIFY(waitLoaded(home));
        QCOMPARE(home.contentState(), QStringLiteral("grid"));
    }

    // The resume has to wait until the home screen is on top, then happen once. The channel to
    // find is ch2, given as a digest.
    void resumeOpensOnceWhenOnTop()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        m_controller->lastPlaylistId = QStringLiteral("a");
        m_controller->lastChannelId = digest(QStringLiteral("http://127.0.0.1:9/ch2.ts"));
        HomeScreen home;
        home.setController(m_controller.get());
        // Set before start(), so the load finishes while another screen counts as being in front.
        home.setOnTop(false);
        home.start();
        QVERIFY(waitLoaded(home));
        QVERIFY(home.resumePending());
        // That nothing happens can only be shown by waiting for a fixed time. The resume must
        // remain pending and unattempted throughout.
        QTest::qWait(1200);
        QVERIFY(!m_controller->resumeAttempted);
        QVERIFY(m_controller->history.isEmpty());

        home.setOnTop(true);
        QVERIFY(QTest::qWaitFor([&] { return m_controller->resumeAttempted; }, 1500));
        // The attempt is marked before the channel necessarily reaches the history, so the two are
        // waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return !m_controller->history.isEmpty(); }, 1000));
        QCOMPARE(m_controller->history, QStringList { QStringLiteral("http://127.0.0.1:9/ch2.ts") });

        // Later loads never reopen it.
        home.retry();
        QVERIFY(waitLoaded(home));
        QVERIFY(!home.resumePending());
    }

    void manualOpeningPreemptsResume()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        m_controller->lastPlaylistId = QStringLiteral("a");
        m_controller->lastChannelId = digest(QStringLiteral("http://127.0.0.1:9/ch2.ts"));
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        QVERIFY(home.resumePending());
        // Rows count visible items. The locked adult channel ch3 is left out, so row 2 is
        // Eurosport, ch4, and not the third entry of the playlist.
        home.openRow(2); // Eurosport
        QVERIFY(!home.resumePending());
        // Leaves the cancelled resume time to show itself; had it still run, ch2 would be in the
        // history too.
        QTest::qWait(700);
        QCOMPARE(m_controller->history, QStringList { QStringLiteral("http://127.0.0.1:9/ch4.ts") });
    }

    void resumeNeedsLiveSectionAndSetting()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        m_controller->lastPlaylistId = QStringLiteral("a");
        m_controller->lastChannelId = digest(QStringLiteral("http://127.0.0.1:9/ch2.ts"));
        // Everything else matches the tests in which the resume is pending, so this setting alone
        // accounts for the difference.
        m_controller->resumeOnLaunch = false;
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        QVERIFY(!home.resumePending());
    }

    // Follows the notice for a playlist about to end, from its text through a failed and a
    // repeated payment request to its closing.
    void expiringListNotice()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        PlaylistEntry entry = m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u")));
        // One day and one second ahead. The remaining time is rounded up to whole days: 86401 /
        // 86400 is just over 1, so the text says 2.
        entry.insert(QStringLiteral("expires"), now.addSecs(86401).toString(Qt::ISODate));
        m_controller->playlists = { entry, m3uEntry(QStringLiteral("b"), m_server->url(QStringLiteral("/b.m3u"))) };
        m_controller->panelUrl = m_server->url().toString();
        m_controller->deviceMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        m_controller->deviceSecret = QString(64, u'a');
        // The first request fails and later ones get the standing answer, so one test covers both
        // the error and the retry. The colons of the MAC are percent-encoded in the path.
        m_server->answerOnce(QStringLiteral("/api/device/AA%3ABB%3ACC%3ADD%3AEE%3AFF/payment-request"),
                             RecordingHttpServer::Answer::withStatus(500));
        m_server->answer(QStringLiteral("/api/device/AA%3ABB%3ACC%3ADD%3AEE%3AFF/payment-request"),
                         RecordingHttpServer::Answer::json(QJsonObject { { QStringLiteral("answered"), QJsonValue() } }));

        HomeScreen home;
        // The clock is fixed before the load starts, because the load compares the expiry date
        // with it.
        home.setClock([now] { return now; });
        home.setController(m_controller.get());
        home.start();
        PaymentRequestDialog *dialog = home.paymentDialog();
        QVERIFY(QTest::qWaitFor([&] { return dialog->isOpen(); }, 5000));
        QCOMPARE(dialog->title(), QStringLiteral("A tua lista está a terminar"));
        QCOMPARE(dialog->text(), QStringLiteral("A lista “Lista a” termina dentro de 2 dia(s)."));
        // The spinner stays until the notice is closed.
        QVERIFY(home.loading());
        // The playlist is already in place behind the notice. All four channels count, the hidden
        // adult one included, since items() is not filtered.
        QCOMPARE(home.items().size(), 4);

        PaymentRequestButton *button = dialog->button();
        QCOMPARE(button->label(), QStringLiteral("Pedir dados de pagamento"));
        button->press();
        // The button changes within press() itself, before the answer can arrive, and is disabled
        // so that a second press cannot send twice.
        QCOMPARE(button->label(), QStringLiteral("A enviar pedido…"));
        QVERIFY(!button->enabled());
        QVERIFY(QTest::qWaitFor([&] { return !button->sending(); }, 5000));
        QCOMPARE(button->statusText(), QStringLiteral("Não foi possível enviar. Verifica a ligação e tenta novamente."));
        // After a failure the button must be usable again, otherwise the request could not be
        // repeated.
        QVERIFY(button->enabled());
        button->press();
        QVERIFY(QTest::qWaitFor([&] { return button->sent(); }, 5000));
        QCOMPARE(button->label(), QStringLiteral("Pedido registado"));
        QCOMPARE(button->statusText(), QStringLiteral("Pedido registado. A resposta aparecerá nesta aplicação."));
        const auto requests = m_server->requestsTo(QStringLiteral("/api/device/AA%3ABB%3ACC%3ADD%3AEE%3AFF/payment-request"));
        // One request for each press: the failed one and the successful one. The button does not
        // retry by itself.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last().json(), QJsonObject({ { QStringLiteral("playlistId"), QStringLiteral("a") } }));

        // The load waits for the notice, so closing it is what lets loading() become false.
        dialog->close();
        QVERIFY(waitLoaded(home));
        QVERIFY(home.checkedPlaylistIds().contains(QStringLiteral("a")));

        // Back and forth: each playlist's notice at most once.
        home.selectPlaylist(1);
        QVERIFY(waitLoaded(home));
        home.selectPlaylist(0);
        QVERIFY(waitLoaded(home));
        // Coming back to "a" loads it again, but its id is among the checked ones, so the notice
        // stays away.
        QVERIFY(!dialog->isOpen());
    }

    void endedListAndUnreadableDate()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        PlaylistEntry ended = m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u")));
        // A date without a time, far before the fixed clock, gives the text for an ended playlist
        // instead of a count of days.
        ended.insert(QStringLiteral("expires"), QStringLiteral("2001-01-01"));
        PlaylistEntry unreadable = m3uEntry(QStringLiteral("b"), m_server->url(QStringLiteral("/b.m3u")));
        // Not a date. An unreadable value must count as no expiry: the playlist loads normally and
        // no notice opens.
        unreadable.insert(QStringLiteral("expires"), QStringLiteral("amanhã"));
        m_controller->playlists = { ended, unreadable };
        HomeScreen home;
        home.setClock([now] { return now; });
        home.setController(m_controller.get());
        home.start();
        QVERIFY(QTest::qWaitFor([&] { return home.paymentDialog()->isOpen(); }, 5000));
        QCOMPARE(home.paymentDialog()->title(), QStringLiteral("A tua lista terminou"));
        QCOMPARE(home.paymentDialog()->text(),
                 QStringLiteral("A lista “Lista a” terminou. Pede os dados de pagamento para renovar."));
        home.paymentDialog()->close();
        QVERIFY(waitLoaded(home));
        home.selectPlaylist(1);
        QVERIFY(waitLoaded(home));
        QVERIFY(!home.paymentDialog()->isOpen());
    }

    // Walks through the PIN dialog for a protected category: cancelled, wrong PIN, right PIN, and
    // locked again afterwards.
    void adultCategoryAsksForThePin()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        ParentalPinDialog *pin = home.pinDialog();

        // An ordinary category is selected at once and gives the cancel case below something to
        // fall back to.
        home.chooseCategory(QStringLiteral("Desporto"));
        QCOMPARE(home.selectedCategory(), QStringLiteral("Desporto"));
        QVERIFY(!pin->isOpen());

        // Cancelled: the previous category stays.
        home.chooseCategory(QStringLiteral("Adultos"));
        QVERIFY(pin->isOpen());
        QCOMPARE(pin->title(), QStringLiteral("Conteúdo protegido"));
        QCOMPARE(pin->prompt(), QStringLiteral("Introduz o PIN para abrir esta categoria."));
        QCOMPARE(pin->confirmLabel(), QStringLiteral("Desbloquear"));
        pin->cancel();
        QCOMPARE(home.selectedCategory(), QStringLiteral("Desporto"));

        home.chooseCategory(QStringLiteral("Adultos"));
        // The letter is dropped and the four remaining digits are kept, giving 1299, a well-formed
        // but wrong PIN for the next step.
        pin->setPin(QStringLiteral("12x99")); // digits only, at most four
        QCOMPARE(pin->pin(), QStringLiteral("1299"));
        pin->submit();
        QCOMPARE(pin->errorText(), QStringLiteral("PIN incorreto."));
        // A wrong PIN empties the field but keeps the dialog open, so the next try needs no new
        // chooseCategory().
        QVERIFY(pin->pin().isEmpty());
        QVERIFY(pin->isOpen());
        pin->setPin(QStringLiteral("1234"));
        pin->submit();
        QVERIFY(!pin->isOpen());
        QVERIFY(m_controller->adultUnlocked);
        QCOMPARE(home.selectedCategory(), QStringLiteral("Adultos"));
        QCOMPARE(titles(home.visibleItems()), QStringList { QStringLiteral("Canal Noite") });

        // Leaving the foreground locks again and hides the channel.
        m_controller->lock();
        QVERIFY(home.visibleItems().isEmpty());
        QCOMPARE(home.contentState(), QStringLiteral("empty"));
        QCOMPARE(home.emptyTitle(), QStringLiteral("Sem resultados"));
    }

    // The application leaving the foreground in any way locks protected content again, through
    // the application's own state signal: the adult category empties and a protected channel that
    // was playing is blocked. Coming back to the foreground changes nothing.
    void leavingTheForegroundLocks_data()
    {
        QTest::addColumn<Qt::ApplicationState>("state");
        QTest::addColumn<bool>("locks");
        QTest::newRow("inactive") << Qt::ApplicationInactive << true;
        QTest::newRow("hidden") << Qt::ApplicationHidden << true;
        QTest::newRow("suspended") << Qt::ApplicationSuspended << true;
        QTest::newRow("active") << Qt::ApplicationActive << false;
    }

    void leavingTheForegroundLocks()
    {
        QFETCH(Qt::ApplicationState, state);
        QFETCH(bool, locks);
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        // Unlocked beforehand, so the category opens without the dialog.
        m_controller->adultUnlocked = true;
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        home.chooseCategory(QStringLiteral("Adultos"));
        // A copy taken while unlocked. The player is built from it, and home.visibleItems()
        // becomes empty once the lock takes effect.
        const QList<CatalogItem> adult = home.visibleItems();
        QCOMPARE(titles(adult), QStringList { QStringLiteral("Canal Noite") });

        auto engine = std::make_unique<ScriptedEngine>();
        // The options take over the engine and pass it to the player, so this pointer must be
        // taken before the move and used only while the player lives.
        ScriptedEngine *playing = engine.get();
        PlayerScreen::Options options;
        options.engine = std::move(engine);
        PlayerScreen player(*m_controller, adult.first(), adult, std::move(options));
        player.start();
        // The engine is opened some time after start() returns, so the address is waited for
        // before playback is simulated.
        QTRY_COMPARE(playing->opened, QStringList { adult.first().url() });
        playing->play();
        QVERIFY(!player.isBlocked());

        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QVERIFY(application);
        // Emits the signal by hand, since a test cannot rely on the platform to change the state.
        // Its receivers run directly, so the results can be checked right after it.
        Q_EMIT application->applicationStateChanged(state);
        // For the active state locks is false: the content stays unlocked, the player keeps
        // playing and the list keeps its channel. The other three states reverse all four values.
        QCOMPARE(m_controller->adultUnlocked, !locks);
        QCOMPARE(player.isBlocked(), locks);
        QCOMPARE(player.showsProtectedPage(), locks);
        QCOMPARE(home.visibleItems().isEmpty(), locks);
    }

    void openingAProtectedItemSelectsItsCategory()
    {
        m_controller->playlists = { m3uEntry(QStringLiteral("a"), m_server->url(QStringLiteral("/a.m3u"))) };
        m_controller->adultUnlocked = true;
        m_controller->favorites.insert(QStringLiteral("http://127.0.0.1:9/ch3.ts"));
        HomeScreen home;
        home.setController(m_controller.get());
        home.start();
        QVERIFY(waitLoaded(home));
        home.chooseCategory(QStringLiteral("Adultos"));
        QCOMPARE(home.selectedCategory(), QStringLiteral("Adultos")); // unlocked: no PIN asked
        home.openRow(0);
        QVERIFY(!home.pinDialog()->isOpen());
        QVERIFY(QTest::qWaitFor([&] { return !m_controller->history.isEmpty(); }, 2000));
        QCOMPARE(m_controller->history.first(), QStringLiteral("http://127.0.0.1:9/ch3.ts"));
    }

    // Changes the PIN through the dialog alone, without a home screen. The steps build on each
    // other: the failure count and the typed new PIN carry over from one submit to the next.
    void changeModeDialog()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        m_controller->adultUnlocked = true;
        ParentalPinDialog dialog;
        dialog.setController(m_controller.get());
        dialog.setClock([now] { return now; });
        std::optional<bool> result;
        // The coroutine uses the captures of this lambda after it resumes, so the lambda is a
        // named local that lives until the end of the test. A temporary would be gone by then.
        auto asked = [&]() -> QCoro::Task<void> {
            result = co_await dialog.ask(ParentalPinDialog::Mode::Change);
        };
        // Runs up to the co_await before returning, so the dialog is already open in change mode
        // when its texts are read. The result is filled in later.
        asked();
        QCOMPARE(dialog.title(), QStringLiteral("Alterar PIN parental"));
        QCOMPARE(dialog.confirmLabel(), QStringLiteral("Guardar PIN"));
        QVERIFY(dialog.prompt().isEmpty());

        // Also a wrong current PIN, on purpose: the mismatch of the new PINs is reported first,
        // and no failed attempt is counted.
        dialog.setPin(QStringLiteral("0000"));
        dialog.setNewPin(QStringLiteral("5678"));
        dialog.setConfirmPin(QStringLiteral("5679"));
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("O novo PIN e a confirmação devem ter quatro algarismos iguais."));
        QCOMPARE(m_controller->pinFailures, 0); // the current PIN was not checked

        // The new PINs now agree, so the check reaches the current PIN and counts the first
        // failure. Only that field is emptied; the new PIN need not be typed again.
        dialog.setConfirmPin(QStringLiteral("5678"));
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("PIN incorreto."));
        QCOMPARE(m_controller->pinFailures, 1);
        QVERIFY(dialog.pin().isEmpty());
        QCOMPARE(dialog.newPin(), QStringLiteral("5678"));

        // Four more failures make five with the one above, and that brings the lockout message.
        for (int i = 0; i < 4; ++i) {
            dialog.setPin(QStringLiteral("1111"));
            dialog.submit();
        }
        QCOMPARE(dialog.errorText(), QStringLiteral("Demasiadas tentativas. Aguarda um minuto."));
        // The right PIN is refused as well while the lockout lasts, with the same message and not
        // as a wrong PIN.
        dialog.setPin(QStringLiteral("1234"));
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("Demasiadas tentativas. Aguarda um minuto."));

        // Moves the clock past the minute of the lockout instead of waiting for it.
        dialog.setClock([now] { return now.addSecs(61); });
        dialog.setPin(QStringLiteral("1234"));
        dialog.submit();
        // Saving finishes after submit() returns, so the result is waited for before the
        // controller is checked.
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QCOMPARE(*result, true);
        QCOMPARE(m_controller->parentalPin, QStringLiteral("5678"));
        // Changing the PIN also locks protected content again, though it was unlocked at the start
        // of the test.
        QVERIFY(!m_controller->adultUnlocked);
    }

    // Destroys the home screen while a load and a PIN question are both open. Neither may touch
    // the screen afterwards or unlock anything.
    void closingTheScreenDropsPendingWork()
    {
        RecordingHttpServer::Answer slow = RecordingHttpServer::Answer::text(m3u({ { QStringLiteral("L"), QStringLiteral("X") } }));
        slow.delay = 300ms;
        m_server->answer(QStringLiteral("/slow.m3u"), slow);
        m_controller->playlists = { m3uEntry(QStringLiteral("s"), m_server->url(QStringLiteral("/slow.m3u"))) };
        auto home = std::make_unique<HomeScreen>();
        home->setController(m_controller.get());
        home->start();
        // The category need not exist in a loaded playlist: the name alone makes it protected, so
        // the dialog opens while the load is still running.
        home->chooseCategory(QStringLiteral("XXX"));
        QVERIFY(home->pinDialog()->isOpen());
        home.reset();
        // Twice the delay of the answer, so the reply arrives with the screen already gone and a
        // late continuation would have its chance to run.
        QTest::qWait(600);
        QVERIFY(!m_controller->adultUnlocked);
    }
};

// As the test class is declared in this source file, its moc output is included after it.
QTEST_MAIN(HomeScreenTest)
#include "tst_homescreen.moc"
