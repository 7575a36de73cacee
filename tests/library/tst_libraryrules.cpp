// The library's rules without a screen: visible items, categories, viewer lists, the PIN
// lockout, the expiring-list notice and the choice of playlist.
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "library/ContentProtection.h"
#include "library/ExpiryNotice.h"
#include "library/PlaylistChoice.h"
#include "library/VisibleItems.h"

#include "support/AwaitTask.h"
#include "support/TemporaryProfile.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds one catalogue entry from the fields the rules look at. The address is derived from the id
// and the kind is fixed to live, so two items with the same id also share their address. The adult
// flag is set per item and is independent of the category text.
CatalogItem item(const QString &id, const QString &title, const QString &category, qint64 categoryIndex = 0,
                 bool adult = false)
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = title;
    fields.url = QStringLiteral("http://127.0.0.1/") + id;
    fields.category = category;
    fields.categoryIndex = categoryIndex;
    fields.kind = QStringLiteral("live");
    fields.adult = adult;
    return CatalogItem(fields);
}

// Turns row numbers back into ids in the order they were returned, so a comparison checks the
// sorting as well as the selection.
QStringList ids(const LibraryIndex &index, const std::vector<quint32> &rows)
{
    QStringList result;
    for (const quint32 row : rows)
        result.append(index.id(row));
    return result;
}

// A small catalogue in the provider's order, with an adult category and a flagged episode.
LibraryIndex sampleIndex()
{
    // The titles differ on purpose in case ("Sport TV 1" and "sport tv 2"), in accents and in the
    // blank that ends the title of "f". "c" and "g" are protected through their category alone;
    // "e" is protected through its flag although its category is neutral.
    return LibraryIndex({
        item(QStringLiteral("a"), QStringLiteral("RTP Notícias"), QStringLiteral("Notícias"), 2),
        item(QStringLiteral("b"), QStringLiteral("Sport TV 1"), QStringLiteral("Desporto"), 1),
        item(QStringLiteral("c"), QStringLiteral("Canal Noite"), QStringLiteral("Adultos"), 3),
        item(QStringLiteral("d"), QStringLiteral("sport tv 2"), QStringLiteral("Desporto"), 1),
        item(QStringLiteral("e"), QStringLiteral("Episódio protegido"), QStringLiteral("Notícias"), 2, true),
        item(QStringLiteral("f"), QStringLiteral("CNN Internacional "), QStringLiteral("Notícias"), 2),
        item(QStringLiteral("g"), QStringLiteral("Canal XXX"), QStringLiteral("Adultos"), 3),
    });
}

} // namespace

// The test slots build their own index or controller, so none depends on the order in which they
// run. What they share is the profile made at the start.
class LibraryRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Created before a test opens a preference store and kept in a member, so it lives as long
        // as the test object instead of ending with this function.
        m_profile = std::make_unique<TemporaryProfile>();
    }

    // A category takes the index of the first item that names it, and equal indexes keep the order
    // of appearance. Here Filmes gets 5, Zeta and Alfa both get 1 and XXX gets 3, which gives
    // Zeta, Alfa, XXX, Filmes. Zeta ahead of Alfa shows that a tie is not broken alphabetically,
    // and Filmes in last place shows that the later 0 was ignored.
    void categoryListFollowsFirstIndexThenFirstAppearance()
    {
        const LibraryIndex index({
            item(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("Filmes"), 5),
            item(QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("Zeta"), 1),
            item(QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("Alfa"), 1),
            // A later item of a known category with another index changes nothing.
            item(QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("Filmes"), 0),
            item(QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("XXX"), 3),
        });
        QCOMPARE(index.categoryList(), QStringList({ QStringLiteral("Todos"), QStringLiteral("Zeta"),
                                                     QStringLiteral("Alfa"), QStringLiteral("XXX"),
                                                     QStringLiteral("Filmes") }));
        QCOMPARE(LibraryIndex().categoryList(), QStringList { QStringLiteral("Todos") });
    }

    // The rows run against sampleIndex() with the favourites and history that visibleRows() sets
    // up; the expected ids are in the order in which they must be shown.
    void visibleRows_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QStringList>("expected");

        // Decodes the literals as UTF-8. An empty list means that nothing may be visible, which is
        // a valid result and not an error.
        const auto list = [](std::initializer_list<const char *> values) {
            QStringList result;
            for (const char *value : values)
                result.append(QString::fromUtf8(value));
            return result;
        };
        // Of the seven items, "c" and "g" drop out through their category and "e" through its
        // flag.
        QTest::newRow("all, protected hidden") << "Todos" << "" << "all" << false << list({ "a", "b", "d", "f" });
        QTest::newRow("all, unlocked still hides under Todos") << "Todos" << "" << "all" << true
                                                               << list({ "a", "b", "d", "f" });
        QTest::newRow("category exact") << "Desporto" << "" << "all" << false << list({ "b", "d" });
        QTest::newRow("category is case-sensitive") << "desporto" << "" << "all" << false << list({});
        QTest::newRow("adult category locked") << "Adultos" << "" << "all" << false << list({});
        QTest::newRow("adult category unlocked") << "Adultos" << "" << "all" << true << list({ "c", "g" });
        // "e" belongs to Notícias but is flagged, so it stays hidden there even after the PIN has
        // been accepted.
        QTest::newRow("flagged item never in a neutral category") << "Notícias" << "" << "all" << true
                                                                  << list({ "a", "f" });
        QTest::newRow("search ignores case") << "Todos" << "SPORT" << "all" << false << list({ "b", "d" });
        // Case is folded but accents are not, so "noticias" misses "RTP Notícias" while "NOTÍCIAS"
        // in the next row finds it.
        QTest::newRow("search keeps accents") << "Todos" << "noticias" << "all" << false << list({});
        QTest::newRow("search with accent") << "Todos" << "NOTÍCIAS" << "all" << false << list({ "a" });
        // The search text is used untrimmed. It matches "f" because that title itself ends with a
        // blank; a title trimmed on loading would break this row.
        QTest::newRow("trailing blank is searched") << "Todos" << "internacional " << "all" << false
                                                    << list({ "f" });
        // The blank after "tv" is found inside both titles, in front of the digits 1 and 2, so
        // both sports channels remain.
        QTest::newRow("trailing blank excludes") << "Todos" << "tv " << "all" << false << list({ "b", "d" });
        // Both conditions have to hold: the category leaves "b" and "d", and the search for "2"
        // then leaves "d".
        QTest::newRow("search and category") << "Desporto" << "2" << "all" << false << list({ "d" });
        QTest::newRow("unknown category") << "Cinema" << "" << "all" << false << list({});
        // The favourites are stored as f, g, b but appear as b, f, because the catalogue decides
        // the order. "g" is missing as a protected item, and "gone" matches no item.
        QTest::newRow("favorites in loaded order") << "Todos" << "" << "favorites" << false << list({ "b", "f" });
        QTest::newRow("adult favourite hidden while locked") << "Adultos" << "" << "favorites" << false
                                                             << list({});
        // "c" is in the same category and unlocked as well, but it is not a favourite, so "g"
        // stands alone.
        QTest::newRow("adult favourite shown in its category") << "Adultos" << "" << "favorites" << true
                                                               << list({ "g" });
        // Here the history decides the order, not the catalogue. From d, zzz, a, c, b the unknown
        // "zzz" and the protected "c" are skipped, which leaves d, a, b.
        QTest::newRow("history by recency") << "Todos" << "" << "history" << false << list({ "d", "a", "b" });
        QTest::newRow("history with search") << "Todos" << "sport" << "history" << false << list({ "d", "b" });
    }

    void visibleRows()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QString, filter);
        QFETCH(bool, unlocked);
        QFETCH(QStringList, expected);

        const LibraryIndex index = sampleIndex();
        // Favourites in insertion order f, g, b (the grid shows them in loaded order).
        const OrderedStringSet favorites(
            QStringList { QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("b"), QStringLiteral("gone") });
        // Most recent first. "zzz" has no item in the index and must be passed over without
        // leaving a gap.
        const QStringList history { QStringLiteral("d"), QStringLiteral("zzz"), QStringLiteral("a"),
                                    QStringLiteral("c"), QStringLiteral("b") };
        VisibleQuery query;
        query.category = category;
        query.search = search;
        query.filter = filter;
        query.adultUnlocked = unlocked;
        // The query holds plain pointers to the two local lists, so they must stay alive until
        // visibleRows() has returned.
        query.favorites = &favorites;
        query.history = &history;
        QCOMPARE(ids(index, visibleRows(index, query)), expected);
    }

    void duplicateIdsShowEveryCopy()
    {
        // Two entries of an M3U list with the same address share one id.
        const LibraryIndex index({ item(QStringLiteral("u"), QStringLiteral("One"), QStringLiteral("A")),
                                   item(QStringLiteral("v"), QStringLiteral("Two"), QStringLiteral("A")),
                                   item(QStringLiteral("u"), QStringLiteral("Three"), QStringLiteral("B")) });
        const OrderedStringSet favorites(QStringList { QStringLiteral("u") });
        const QStringList history { QStringLiteral("v"), QStringLiteral("u") };
        VisibleQuery query;
        query.favorites = &favorites;
        query.history = &history;
        query.filter = QStringLiteral("favorites");
        // Row numbers are compared instead of ids, because rows 0 and 2 share the id "u" and ids
        // could not tell the copies apart.
        QCOMPARE(visibleRows(index, query), (std::vector<quint32> { 0, 2 }));
        query.filter = QStringLiteral("history");
        // "v" is the more recent entry, so row 1 comes first; the single history entry "u" then
        // expands to both of its rows in loaded order.
        QCOMPARE(visibleRows(index, query), (std::vector<quint32> { 1, 0, 2 }));
    }

    // Either the category text or the item's flag is enough to protect an item. The text is
    // matched by whole words: "Adultoss" has one letter too many and stays neutral, while in
    // "éxxxé" the accented letters count as word boundaries, so the "xxx" between them is
    // recognised.
    void protection_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("adultFlag");
        QTest::addColumn<bool>("expected");
        QTest::newRow("adult category") << "Canais 18+" << false << true;
        QTest::newRow("neutral") << "Filmes" << false << false;
        QTest::newRow("flag on neutral") << "Filmes" << true << true;
        QTest::newRow("near miss") << "Adultoss" << false << false;
        QTest::newRow("accent separates") << "éxxxé" << false << true;
    }

    void protection()
    {
        QFETCH(QString, category);
        QFETCH(bool, adultFlag);
        QFETCH(bool, expected);
        QCOMPARE(isProtected(item(QStringLiteral("x"), QStringLiteral("t"), category, 0, adultFlag)), expected);
    }

    // Follows both viewer lists through the controller and compares them with what the preference
    // store holds afterwards. Favourites keep the order of insertion and notify listeners; the
    // history keeps the most recent first, without duplicates and with a limit of 100.
    void viewerLists()
    {
        AppController controller;
        controller.prefs = std::make_unique<PreferenceStore>();
        // The store is loaded before the first change, since the lists are written to it and read
        // back below.
        QVERIFY(awaitTask(controller.prefs->load()).ok());
        int notifications = 0;
        controller.addListener(this, [&] { ++notifications; });

        QVERIFY(awaitTask(controller.toggleFavorite(QStringLiteral("x"))).ok());
        QVERIFY(awaitTask(controller.toggleFavorite(QStringLiteral("y"))).ok());
        QVERIFY(awaitTask(controller.toggleFavorite(QStringLiteral("x"))).ok());
        QVERIFY(awaitTask(controller.toggleFavorite(QStringLiteral("x"))).ok());
        // "x" is added, removed and added again, so it loses its first place and ends up behind
        // "y".
        QCOMPARE(controller.favorites.values(), QStringList({ QStringLiteral("y"), QStringLiteral("x") }));
        QCOMPARE(notifications, 4);
        QCOMPARE(controller.prefs->getStringList(QStringLiteral("favorites")), controller.favorites.values());

        // Records "0" to "100", one more than the list can hold, so the last of these calls pushes
        // out the oldest entry.
        for (int i = 0; i < 101; ++i)
            QVERIFY(awaitTask(controller.recordHistory(QString::number(i))).ok());
        // "50" is already in the list, so it moves to the front instead of being added. The size
        // stays at 100, "100" slips to second place and no further entry is lost at the end.
        QVERIFY(awaitTask(controller.recordHistory(QStringLiteral("50"))).ok());
        QCOMPARE(controller.history.size(), 100);
        QCOMPARE(controller.history.first(), QStringLiteral("50"));
        QCOMPARE(controller.history.at(1), QStringLiteral("100"));
        QCOMPARE(controller.history.last(), QStringLiteral("1")); // "0" was pushed out
        QCOMPARE(controller.history.count(QStringLiteral("50")), 1);
        QCOMPARE(notifications, 4); // the history never notifies
        QCOMPARE(controller.prefs->getStringList(QStringLiteral("history")), controller.history);
    }

    // The time is passed to checkPin() as an argument, so the whole timeline runs against a fixed
    // start and nothing has to wait for a real minute.
    void pinLockoutTimeline()
    {
        AppController controller;
        controller.parentalPin = QStringLiteral("1234");
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());

        // Four wrong, then right: the count starts again.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!controller.checkPin(QStringLiteral("0000"), start));
        QCOMPARE(controller.pinFailures, 4);
        QVERIFY(controller.checkPin(QStringLiteral("1234"), start));
        QCOMPARE(controller.pinFailures, 0);

        // Five wrong: locked for a minute, the right PIN refused and nothing counted.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!controller.checkPin(QStringLiteral("9999"), start));
        // The fifth failure sets the end of the lockout to 60 seconds after that entry and puts
        // the counter back to zero in the same step.
        QCOMPARE(controller.pinLockedUntil, start.addSecs(60));
        QCOMPARE(controller.pinFailures, 0);
        // One second before the end, even the right PIN is refused. The wrong one that follows
        // leaves the counter at zero, so guessing during the lockout does not prolong it.
        QVERIFY(!controller.checkPin(QStringLiteral("1234"), start.addSecs(59)));
        QVERIFY(!controller.checkPin(QStringLiteral("0000"), start.addSecs(59)));
        QCOMPARE(controller.pinFailures, 0);

        // After the minute a wrong entry counts from zero and the old time stays until a success.
        QVERIFY(!controller.checkPin(QStringLiteral("0000"), start.addSecs(60)));
        QCOMPARE(controller.pinFailures, 1);
        QCOMPARE(controller.pinLockedUntil, start.addSecs(60));
        QVERIFY(controller.checkPin(QStringLiteral("1234"), start.addSecs(61)));
        QVERIFY(!controller.pinLockedUntil.has_value());

        // A new series of five starts a new lockout.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!controller.checkPin(QStringLiteral("1"), start.addSecs(100)));
        // The success at 61 seconds cleared the old time and the counter, so it again takes five
        // failures; the new end is 100 + 60 = 160 seconds after the start.
        QCOMPARE(controller.pinLockedUntil, start.addSecs(160));
    }

    // A refused PIN must change nothing, while an accepted one is stored, locks the adult items
    // again and notifies once.
    void setPinStoresAndLocks()
    {
        AppController controller;
        controller.adultUnlocked = true;
        int notifications = 0;
        controller.addListener(this, [&] { ++notifications; });
        const auto refused = awaitTask(controller.setPin(QStringLiteral("12a4")));
        QCOMPARE(refused.failure, QStringLiteral("Usa quatro algarismos."));
        // The failed call returns a message for the viewer and leaves the unlocked state as it
        // was.
        QVERIFY(controller.adultUnlocked);

        QVERIFY(awaitTask(controller.setPin(QStringLiteral("4321"))).ok());
        QCOMPARE(controller.parentalPin, QStringLiteral("4321"));
        QVERIFY(!controller.adultUnlocked);
        // The count covers both calls, so this also shows that the refused PIN did not notify.
        QCOMPARE(notifications, 1);
        // Read back from the secure store, because the controller's own field alone would not
        // prove that the PIN was saved.
        const auto stored = awaitTask(controller.secureStore().read(QStringLiteral("orvo_parental_pin")));
        QCOMPARE(stored.value, std::optional<QString>(QStringLiteral("4321")));

        controller.lock(); // already locked: nothing happens
        QCOMPARE(notifications, 1);
    }

    // A PIN is exactly four ASCII digits, kept as text so that leading zeros as in "0042" count.
    // The Arabic-Indic row matters because Qt regards those characters as digits too, so a check
    // with QChar::isDigit() would let them through.
    void pinText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four digits") << "0042" << true;
        QTest::newRow("three") << "123" << false;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("letter") << "12b4" << false;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤") << false;
        QTest::newRow("blank") << "12 4" << false;
    }

    void pinText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isPinText(text), valid);
    }

    // The notice is due from five days before the end onwards, with no limit in the past. Days are
    // rounded up: five days are 432000000 ms and give 5, one day and one second gives 2, and
    // thirty seconds still give 1.
    void expiryNotice_data()
    {
        QTest::addColumn<qint64>("remainingMs");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString ending = QStringLiteral("A tua lista está a terminar");
        QTest::newRow("exactly five days") << qint64(432000000) << true << ending
                                           << QStringLiteral("A lista “Casa” termina dentro de 5 dia(s).");
        QTest::newRow("five days and a second") << qint64(432001000) << false << QString() << QString();
        QTest::newRow("one day and a second") << qint64(86401000) << true << ending
                                              << QStringLiteral("A lista “Casa” termina dentro de 2 dia(s).");
        QTest::newRow("thirty seconds") << qint64(30000) << true << ending
                                        << QStringLiteral("A lista “Casa” termina dentro de 1 dia(s).");
        // 999 ms become 0 whole seconds, and with 0 seconds left the list already counts as over,
        // so the text changes although the time has not quite run out.
        QTest::newRow("under a second is over") << qint64(999) << true << QStringLiteral("A tua lista terminou")
                                                << QStringLiteral("A lista “Casa” terminou. Pede os dados de pagamento para renovar.");
        QTest::newRow("long past") << qint64(-90000000000) << true << QStringLiteral("A tua lista terminou")
                                   << QStringLiteral("A lista “Casa” terminou. Pede os dados de pagamento para renovar.");
    }

    void expiryNotice()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(bool, due);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QCOMPARE(ExpiryNotice::isDue(remainingMs), due);
        // The remaining columns are empty for a notice that is not due, so there is no text to
        // compare.
        if (!due)
            return;
        // isDue() takes milliseconds but forRemaining() takes seconds. The integer division drops
        // the fraction, which is what turns 999 into 0.
        const ExpiryNotice notice = ExpiryNotice::forRemaining(remainingMs / 1000, QStringLiteral("Casa"));
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.text, text);
    }

    // The second argument wins if its id is in the list, then the third, then the first entry; an
    // empty list gives no choice at all.
    void playlistReselection()
    {
        const auto entry = [](const QJsonValue &id) {
            return PlaylistEntry { { QStringLiteral("id"), id }, { QStringLiteral("name"), QStringLiteral("n") } };
        };
        // The middle id is a JSON number on purpose. It must still be found by the text "7", since
        // the wanted ids are passed as strings.
        const QList<PlaylistEntry> lists { entry(QStringLiteral("a")), entry(7), entry(QStringLiteral("c")) };
        const std::optional<QString> none;
        QCOMPARE(reselectPlaylist(lists, QStringLiteral("c"), QStringLiteral("7")), QStringLiteral("c"));
        QCOMPARE(reselectPlaylist(lists, QStringLiteral("gone"), QStringLiteral("7")), QStringLiteral("7"));
        QCOMPARE(reselectPlaylist(lists, none, QStringLiteral("gone")), QStringLiteral("a"));
        QCOMPARE(reselectPlaylist({}, QStringLiteral("a"), QStringLiteral("a")), none);
        // The lookup goes by text, but the entry found keeps its id as the number it was given as.
        QCOMPARE(playlistWithId(lists, QStringLiteral("7"))->value(QStringLiteral("id")).toInt(), 7);

        // Any change of any field changes the signature; member order does not.
        QList<PlaylistEntry> changed = lists;
        // The list is a copy, so adding a field to its second entry leaves the original untouched
        // for the comparison.
        changed[1].insert(QStringLiteral("password"), QStringLiteral("x"));
        QVERIFY(playlistsSignature(changed) != playlistsSignature(lists));
        QCOMPARE(playlistsSignature(lists), playlistsSignature(QList<PlaylistEntry>(lists)));
        // An empty list and a list with one empty entry must differ, so the number of entries has
        // to show in the signature.
        QVERIFY(playlistsSignature({}) != playlistsSignature({ PlaylistEntry() }));
    }

private:
    std::unique_ptr<TemporaryProfile> m_profile;
};

// Starts a QCoreApplication without a GUI; the tests need an event loop for their tasks but no
// display.
QTEST_GUILESS_MAIN(LibraryRulesTest)
#include "tst_libraryrules.moc"
