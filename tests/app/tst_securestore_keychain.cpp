#include "Completed.h"
#include "app/AppController.h"
#include "app/DeviceIdentity.h"
#include "app/SecretsLocation.h"
#include "app/SecureStore.h"
#include "support/FakeDeviceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <qt6keychain/keychain.h>

namespace {

const QString identity = QString::fromLatin1(identityKey);
const QString pinKey = QStringLiteral("orvo_parental_pin");
const DeviceIdentity inKeychain { QStringLiteral("02:00:00:00:00:01"), QString(64, QLatin1Char('1')) };
const DeviceIdentity inFile { QStringLiteral("02:00:00:00:00:02"), QString(64, QLatin1Char('2')) };

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

// Against a real secret service on a private session bus (with-secret-service.sh starts one, with
// a throw-away HOME and config folder).
class TestSecureStoreKeychain : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString fallback() const { return m_dir.filePath(QStringLiteral("OrvoPlayer.secrets")); }

    static QString profileSecrets() { return SecureStore::defaultFallbackFile(); }
    static QString preferencesFile()
    {
        return QSettings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer")).fileName();
    }

    static void forget(const QString &key)
    {
        QKeychain::DeletePasswordJob job(QString::fromLatin1(SecureStore::serviceName));
        job.setAutoDelete(false);
        job.setKey(key);
        QEventLoop loop;
        connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
    }

    static std::optional<QString> keychainValue(const QString &key)
    {
        SecureStore store(SecureStore::Location::Keychain, QStringLiteral("/nonexistent/secrets"));
        const SecureStore::KeychainRead answer = completed(store.readKeychain(key));
        if (answer.state != SecureStore::KeychainState::Answered)
            throw Failure(QStringLiteral("the test keychain did not answer"));
        return answer.value;
    }

    static void writeFileSecrets(const QJsonObject &values)
    {
        QDir().mkpath(QFileInfo(profileSecrets()).absolutePath());
        QFile file(profileSecrets());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(values).toJson());
    }

    static std::unique_ptr<AppController> startedController()
    {
        auto controller = std::make_unique<AppController>(std::make_unique<FakeDeviceChannel>());
        controller->setBuiltInPanelUrl(QString());
        completed(controller->initialize());
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("run under with-secret-service.sh");
    }

    void init()
    {
        for (const QString &key : { identity, pinKey, QStringLiteral("orvo_connection_endpoint") })
            forget(key);
        QSettings all(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
        all.clear();
        all.sync();
        QFile::remove(profileSecrets());
    }

    void keepsValuesInTheKeychain()
    {
        SecureStore store(SecureStore::Location::Keychain, fallback());
        QCOMPARE(completed(store.read(identity)), std::nullopt);
        completed(store.write(identity, QStringLiteral("{\"mac\":\"02:00:00:00:00:01\"}")));
        QVERIFY(!store.usesFallbackFile());
        QVERIFY(!QFile::exists(fallback()));

        SecureStore later(SecureStore::Location::Keychain, fallback());
        QCOMPARE(completed(later.read(identity)), QStringLiteral("{\"mac\":\"02:00:00:00:00:01\"}"));
        completed(later.write(identity, QStringLiteral("replaced")));
        QCOMPARE(completed(store.read(identity)), QStringLiteral("replaced"));
    }

    void valuesLeftInTheFallbackFileAreReadThenMovedOut()
    {
        QFile file(fallback());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(
            QJsonObject { { pinKey, QStringLiteral("2468") },
                { QStringLiteral("orvo_connection_endpoint"), QStringLiteral("https://p.example") } })
                       .toJson());
        file.close();

        SecureStore store(SecureStore::Location::Keychain, fallback());
        QCOMPARE(completed(store.read(pinKey)), QStringLiteral("2468"));
        completed(store.write(pinKey, QStringLiteral("1357")));
        QCOMPARE(completed(store.read(pinKey)), QStringLiteral("1357"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject left = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(!left.contains(pinKey));
        QCOMPARE(left.value(QStringLiteral("orvo_connection_endpoint")).toString(),
            QStringLiteral("https://p.example"));
    }

    // Where a start finds the identity, by what the profile records and what each store holds.
    void identityIsFoundWhereTheProfileKeepsIt_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("keychainHolds");
        QTest::addColumn<bool>("fileHolds");
        QTest::addColumn<QString>("expectedMac"); // empty: a new identity
        QTest::addColumn<bool>("fileAfter");
        QTest::newRow("first start") << QString() << false << false << QString() << false;
        QTest::newRow("earlier profile, keychain") << QString() << true << false << inKeychain.mac << false;
        QTest::newRow("earlier profile, file") << QString() << false << true << inFile.mac << false;
        // The keychain answered first for an earlier version too; the file's copy stays unread.
        QTest::newRow("earlier profile, both") << QString() << true << true << inKeychain.mac << true;
        QTest::newRow("recorded keychain")
            << QStringLiteral("keychain") << true << false << inKeychain.mac << false;
        QTest::newRow("recorded file, a keychain appeared")
            << QStringLiteral("file") << false << true << inFile.mac << false;
        QTest::newRow("recorded file, an old keychain copy")
            << QStringLiteral("file") << true << true << inFile.mac << false;
    }

    void identityIsFoundWhereTheProfileKeepsIt()
    {
        QFETCH(QString, recorded);
        QFETCH(bool, keychainHolds);
        QFETCH(bool, fileHolds);
        QFETCH(QString, expectedMac);
        QFETCH(bool, fileAfter);
        if (!recorded.isEmpty())
            QSettings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"))
                .setValue(QString::fromLatin1(secretsLocationKey), recorded);
        if (keychainHolds)
            completed(SecureStore(SecureStore::Location::Keychain).write(identity, inKeychain.toJson()));
        if (fileHolds)
            writeFileSecrets({ { identity, inFile.toJson() }, { pinKey, QStringLiteral("2468") } });

        QString mac;
        {
            const auto controller = startedController();
            mac = controller->deviceMac;
            QVERIFY(!controller->secureStore().usesFallbackFile());
            if (!expectedMac.isEmpty())
                QCOMPARE(mac, expectedMac);
            if (fileHolds && expectedMac == inFile.mac)
                QCOMPARE(controller->parentalPin, QStringLiteral("2468"));
        }
        QCOMPARE(QSettings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"))
                     .value(QString::fromLatin1(secretsLocationKey))
                     .toString(),
            QStringLiteral("keychain"));
        QCOMPARE(QFile::exists(profileSecrets()), fileAfter);
        QCOMPARE(DeviceIdentity::fromJson(keychainValue(identity).value_or(QString())).mac, mac);
        QCOMPARE(startedController()->deviceMac, mac);
    }

    // The same profile started once without any session bus (the real program): it ends on its
    // failure screen, creating and writing nothing; the next start with the keychain goes on with
    // the same identity.
    void aStartWithoutABusAfterAKeychainStartCreatesNothing()
    {
        const DeviceIdentity first = [] {
            const auto controller = startedController();
            return DeviceIdentity { controller->deviceMac, controller->deviceSecret };
        }();
        QCOMPARE(DeviceIdentity::fromJson(keychainValue(identity).value_or(QString())).secret, first.secret);
        const QByteArray preferences = fileBytes(preferencesFile());
        QVERIFY(preferences.contains("secretsLocation=keychain"));
        QVERIFY(!QFile::exists(profileSecrets()));

        QTemporaryDir runtime;
        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVO_QUIT_AFTER_MS"), QStringLiteral("2000"));
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral(ORVO_PLAYER_PATH), {});
        QVERIFY(player.waitForStarted(5000));
        QVERIFY(player.waitForFinished(30000));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);

        QCOMPARE(fileBytes(preferencesFile()), preferences);
        QVERIFY(!QFile::exists(profileSecrets()));
        const auto again = startedController();
        QCOMPARE(again->deviceMac, first.mac);
        QCOMPARE(again->deviceSecret, first.secret);
    }
};

QTEST_GUILESS_MAIN(TestSecureStoreKeychain)
#include "tst_securestore_keychain.moc"
