/*
 * Exercises SecureStore while its values live in a file: a round trip between two store objects,
 * the permissions on the file, and content that cannot be used. The permission and damage tests
 * write the file by hand before they construct a store, so the store meets it as something already
 * there.
 */
#include "Completed.h"
#include "app/SecureStore.h"
#include "support/TemporaryProfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

// Without a session bus no keychain answers: the values live in the owner-only file of the
// profile's config folder.
class TestSecureStore : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;

private Q_SLOTS:
    // Runs before each test and each data row, so no test sees values or permissions left by the
    // one before.
    void init() { QFile::remove(SecureStore::defaultFallbackFile()); }

    void fallsBackToAnOwnerOnlyFileBesideThePreferences()
    {
        QCOMPARE(SecureStore::defaultFallbackFile(),
            m_profile.configFolder() + QStringLiteral("/Orvo/OrvoPlayer.secrets"));
        SecureStore store;
        QCOMPARE(completed(store.read(QStringLiteral("orvo_parental_pin"))), std::nullopt);
        QVERIFY(store.usesFallbackFile());
        completed(store.write(QStringLiteral("orvo_parental_pin"), QStringLiteral("1234")));
        completed(
            store.write(QStringLiteral("orvo_connection_endpoint"), QStringLiteral("https://p.example")));
        // Qt also reports the current user's own rights as ReadUser and WriteUser; these are
        // masked out. Any group, other or execute bit would still break the equality.
        QCOMPARE(QFile::permissions(store.fallbackFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A second object has to find the values outside the first one.
        SecureStore later;
        QCOMPARE(completed(later.read(QStringLiteral("orvo_parental_pin"))), QStringLiteral("1234"));
        QCOMPARE(completed(later.read(QStringLiteral("orvo_connection_endpoint"))),
            QStringLiteral("https://p.example"));
    }

    void aFileOthersCouldReadIsClosedToThem()
    {
        // QFile::open creates no folders, and this test may run alone.
        QDir().mkpath(m_profile.configFolder() + QStringLiteral("/Orvo"));
        QFile file(SecureStore::defaultFallbackFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"orvo_parental_pin":"4321"})");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        SecureStore store;
        // The read must still deliver the value, and by itself take the extra read bits away;
        // nothing is written through the store here.
        QCOMPARE(completed(store.read(QStringLiteral("orvo_parental_pin"))), QStringLiteral("4321"));
        QCOMPARE(QFile::permissions(file.fileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }

    void aDamagedFileIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Cut off after the colon, so parsing fails; the next two rows parse but have the wrong
        // shape, an array at the top and a number as the value.
        QTest::newRow("not json") << QByteArray("{\"orvo_parental_pin\":");
        QTest::newRow("not an object") << QByteArray("[\"1234\"]");
        QTest::newRow("value not text") << QByteArray("{\"orvo_parental_pin\":1234}");
    }

    void aDamagedFileIsAFailure()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(m_profile.configFolder() + QStringLiteral("/Orvo"));
        QFile file(SecureStore::defaultFallbackFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        SecureStore store;
        // A missing file reads as nullopt in the first test; a damaged one must instead be told
        // apart as a failed task.
        QVERIFY(!awaitTask(store.read(QStringLiteral("orvo_parental_pin"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_securestore.moc"
