/*
 * Checks that typed settings survive the trip through PreferenceStore and its INI file. init()
 * empties the file before each case. A case then fills it through the store's setters, or as
 * literal text through writeRaw(), and reads it back with the typed getters. Literal text has to
 * be written before loadedStore() is called, because a store that has loaded does not take up
 * later changes to the file.
 */
#include "Completed.h"
#include "app/PreferenceStore.h"
#include "net/Failure.h"
#include "support/TemporaryProfile.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QTest>

// Every case starts from an empty preferences file of the test's own profile.
class TestPreferenceStore : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;

    // Replaces the whole file without going through the store, so a case can hold text no setter
    // would write. A failed QVERIFY here leaves only this helper: the failure is recorded but the
    // calling case runs on. The file closes on return, so the text is on disk before the next
    // store opens it.
    void writeRaw(const QByteArray &ini)
    {
        QFile file(m_profile.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }

    std::unique_ptr<PreferenceStore> loadedStore()
    {
        auto store = std::make_unique<PreferenceStore>();
        completed(store->load());
        return store;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and also before each data row, so no row sees
    // the "key" of the row before it.
    void init()
    {
        QSettings settings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
        settings.clear();
        settings.sync();
    }

    void usesTheProgramsOwnFile()
    {
        const auto store = loadedStore();
        QCOMPARE(store->location(), m_profile.settingsFile());
    }

    void valuesKeepTheirTypesAcrossRuns()
    {
        {
            const auto store = loadedStore();
            // A bare comma separates list entries in QSettings' INI format, so this text comes
            // back whole only if the comma is protected.
            completed(store->setString(QStringLiteral("mode"), QStringLiteral("box, or not")));
            completed(store->setBool(QStringLiteral("resumeOnLaunch"), false));
            // This is 2^53 + 1, which a double cannot hold: a detour through double would give
            // back 9007199254740992.
            completed(store->setInt(QStringLiteral("buffer"), 9007199254740993LL));
            completed(store->setDouble(QStringLiteral("playerVolume"), 33.3));
            // Both entries are awkward: one contains the separator, the other is empty and must
            // still count, so the list keeps its length of 2.
            completed(store->setStringList(QStringLiteral("history"), { QStringLiteral("a,b"), QString() }));
            completed(store->setStringList(QStringLiteral("favorites"), {}));
            // QSettings by itself gives a one-entry list back as plain text, so this checks that
            // it stays a list.
            completed(store->setStringList(QStringLiteral("one"), { QStringLiteral("only") }));
            // QSettings uses a leading @ for its own encoded values, so text that starts with one
            // must come back unchanged.
            completed(store->setString(QStringLiteral("lastPlaylistId"), QStringLiteral("@int")));
            // Readable at once, before any reload.
            QCOMPARE(store->getInt(QStringLiteral("buffer")), 9007199254740993LL);
        }
        // A copy under another name is parsed afresh, as by the next run of the program (the
        // running process keeps a cache of the file it wrote).
        const QString copy = m_profile.path() + QStringLiteral("/copy.conf");
        // QFile::copy does not overwrite, so a copy left in place would make the next line fail.
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_profile.settingsFile(), copy));
        PreferenceStore store(std::make_unique<QSettings>(copy, QSettings::IniFormat));
        completed(store.load());
        QCOMPARE(store.getString(QStringLiteral("mode")), QStringLiteral("box, or not"));
        QCOMPARE(store.getBool(QStringLiteral("resumeOnLaunch")), false);
        QCOMPARE(store.getInt(QStringLiteral("buffer")), 9007199254740993LL);
        QCOMPARE(store.getDouble(QStringLiteral("playerVolume")), 33.3);
        QCOMPARE(store.getStringList(QStringLiteral("history")),
            QStringList({ QStringLiteral("a,b"), QString() }));
        QCOMPARE(store.getStringList(QStringLiteral("favorites")), QStringList());
        QCOMPARE(store.getStringList(QStringLiteral("one")), QStringList { QStringLiteral("only") });
        QCOMPARE(store.getString(QStringLiteral("lastPlaylistId")), QStringLiteral("@int"));
        // A missing key is not an error: it yields no value, unlike a value of the wrong type,
        // which throws.
        QCOMPARE(store.getString(QStringLiteral("absent")), std::nullopt);
    }

    void handWrittenTextReadsAsItStands()
    {
        // Neither value carries a type tag, and both are read as text: the colons and slashes of
        // the address and the leading zero of the identifier stay.
        writeRaw("[General]\nserver=https://panel.example:8443/base\n"
                 "lastChannelId=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n");
        const auto store = loadedStore();
        QCOMPARE(
            store->getString(QStringLiteral("server")), QStringLiteral("https://panel.example:8443/base"));
        QCOMPARE(store->getString(QStringLiteral("lastChannelId"))->size(), 64);
    }

    void wrongTypeIsAnError_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("read"); // the getter used on "key"
        QTest::newRow("text read as bool") << QByteArray("key=true\n") << "bool";
        QTest::newRow("text read as int") << QByteArray("key=32\n") << "int";
        QTest::newRow("int read as text") << QByteArray("key=int, 32\n") << "string";
        QTest::newRow("int read as double") << QByteArray("key=int, 32\n") << "double";
        QTest::newRow("bool read as int") << QByteArray("key=bool, true\n") << "int";
        QTest::newRow("list read as text") << QByteArray("key=list, 1, a\n") << "string";
        // The count says 2 but one entry follows, so a shortened list is refused instead of being
        // returned as it is.
        QTest::newRow("list of wrong length") << QByteArray("key=list, 2, a\n") << "list";
        QTest::newRow("list without length") << QByteArray("key=list, a\n") << "list";
        QTest::newRow("bad bool") << QByteArray("key=bool, yes\n") << "bool";
        QTest::newRow("bad int") << QByteArray("key=int, 3x\n") << "int";
        // The comma makes this a list for QSettings too, but its first part, "a", is not a tag the
        // store knows.
        QTest::newRow("untagged list") << QByteArray("key=a, b\n") << "list";
        QTest::newRow("unknown tag") << QByteArray("key=float, 1\n") << "double";
    }

    void wrongTypeIsAnError()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, read);
        writeRaw("[General]\n" + ini);
        // Loading stands outside the check below: a bad value must not stop the store from
        // loading, and only the getter for that key throws.
        const auto store = loadedStore();
        const QString key = QStringLiteral("key");
        QVERIFY_THROWS_EXCEPTION(Failure, [&] {
            if (read == QLatin1String("bool"))
                store->getBool(key);
            else if (read == QLatin1String("int"))
                store->getInt(key);
            else if (read == QLatin1String("double"))
                store->getDouble(key);
            else if (read == QLatin1String("list"))
                store->getStringList(key);
            else
                store->getString(key);
        }());
    }

    void removeIsVisibleAtOnceAndLasts()
    {
        {
            const auto store = loadedStore();
            completed(store->setString(QStringLiteral("server"), QStringLiteral("https://a")));
            completed(store->remove(QStringLiteral("server")));
            QVERIFY(!store->contains(QStringLiteral("server")));
        }
        QVERIFY(!loadedStore()->contains(QStringLiteral("server")));
    }

    void aSecondLoadKeepsTheSameEntries()
    {
        const auto store = loadedStore();
        completed(store->setInt(QStringLiteral("buffer"), 64));
        // The file now says 16 while the store holds 64. The second load() must keep 64, so
        // calling it again cannot undo a value set in between.
        writeRaw("[General]\nbuffer=int, 16\n");
        completed(store->load());
        QCOMPARE(store->getInt(QStringLiteral("buffer")), 64);
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preferencestore.moc"
