/*
 * Checks SecureStore when a keychain answers: values stay out of the fallback file, are shared
 * between store objects, and move out of an existing file when they are rewritten. Both tests use
 * the same folder and the same secret service, but different keys.
 */
#include "Completed.h"
#include "app/SecureStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Against a real secret service on a private session bus (with-secret-service.sh starts one).
class TestSecureStoreKeychain : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One path for both tests. Qt Test runs them in the order declared, which matters: the first
    // asserts that this file does not exist, the second creates it.
    QString fallback() const { return m_dir.filePath(QStringLiteral("OrvoPlayer.secrets")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps Qt Test from running the test functions, so none of them
        // runs without a bus.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("run under with-secret-service.sh");
    }

    void keepsValuesInTheKeychain()
    {
        SecureStore store(fallback());
        QCOMPARE(completed(store.read(QStringLiteral("orvo_identity"))), std::nullopt);
        completed(
            store.write(QStringLiteral("orvo_identity"), QStringLiteral("{\"mac\":\"02:00:00:00:00:01\"}")));
        QVERIFY(!store.usesFallbackFile());
        QVERIFY(!QFile::exists(fallback()));

        SecureStore later(fallback());
        QCOMPARE(completed(later.read(QStringLiteral("orvo_identity"))),
            QStringLiteral("{\"mac\":\"02:00:00:00:00:01\"}"));
        completed(later.write(QStringLiteral("orvo_identity"), QStringLiteral("replaced")));
        // The first object has already written this key, so it must not answer with its own
        // earlier value once another object has replaced it.
        QCOMPARE(completed(store.read(QStringLiteral("orvo_identity"))), QStringLiteral("replaced"));
    }

    void valuesLeftInTheFallbackFileAreReadThenMovedOut()
    {
        QFile file(fallback());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(
            QJsonObject { { QStringLiteral("orvo_parental_pin"), QStringLiteral("2468") },
                { QStringLiteral("orvo_connection_endpoint"), QStringLiteral("https://p.example") } })
                       .toJson());
        file.close();

        SecureStore store(fallback());
        // Nothing has written this key to the keychain here, so the value comes from the file.
        QCOMPARE(completed(store.read(QStringLiteral("orvo_parental_pin"))), QStringLiteral("2468"));
        completed(store.write(QStringLiteral("orvo_parental_pin"), QStringLiteral("1357")));
        QCOMPARE(completed(store.read(QStringLiteral("orvo_parental_pin"))), QStringLiteral("1357"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject left = QJsonDocument::fromJson(file.readAll()).object();
        // Only the key that was written leaves the file; the endpoint, never rewritten, must
        // survive there or it would be lost.
        QVERIFY(!left.contains(QStringLiteral("orvo_parental_pin")));
        QCOMPARE(left.value(QStringLiteral("orvo_connection_endpoint")).toString(),
            QStringLiteral("https://p.example"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStoreKeychain)
#include "tst_securestore_keychain.moc"
