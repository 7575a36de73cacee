#include "Completed.h"
#include "app/AppController.h"
#include "app/DeviceIdentity.h"
#include "app/SecretsLocation.h"
#include "support/FakeDeviceChannel.h"
#include "support/TemporaryProfile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>
#include <QTest>
#include <atomic>

using namespace std::chrono_literals;

namespace {

// The secret service of this test: it takes the service's well-known name on the private bus and
// answers every call with an error, or never answers at all. It records what it was asked.
class BrokenSecretService : public QDBusVirtualObject
{
public:
    enum class Behaviour { Refuses, NeverAnswers };

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(message.member());
        }
        if (m_behaviour == Behaviour::Refuses)
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("refused")));
        // Otherwise the call is never answered: the caller waits until it gives up.
        return true;
    }

private:
    std::atomic<Behaviour> m_behaviour { Behaviour::Refuses };
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// A throw-away profile that keeps the private bus (the profile alone hides every bus).
struct ProfileOnThePrivateBus
{
    QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    TemporaryProfile profile;
    ProfileOnThePrivateBus()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        // The keychain library picks its backend by desktop; this one talks to the secret service.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
};

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

const DeviceIdentity inFile { QStringLiteral("02:00:00:00:00:02"), QString(64, QLatin1Char('2')) };

} // namespace

Q_DECLARE_METATYPE(BrokenSecretService::Behaviour)

// Start-up against a secret service that exists but cannot be read. Where the profile's secrets
// are (or may be) in the keychain, start-up fails with no identity created and both stores as they
// were; a profile kept in the file goes on with it.
class TestKeychainRefusals : public QObject
{
    Q_OBJECT

    ProfileOnThePrivateBus m_profile;
    BrokenSecretService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        if (m_profile.bus.isEmpty())
            QFAIL("run under dbus-run-session with private-bus.conf");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerVirtualObject(
            QStringLiteral("/org/freedesktop/secrets"), &m_service, QDBusConnection::SubPath));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
    }

    void init()
    {
        QSettings all(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
        all.clear();
        all.sync();
        QFile::remove(SecureStore::defaultFallbackFile());
        m_service.clearCalls();
    }

    void startUpWithABrokenKeychain_data()
    {
        using Behaviour = BrokenSecretService::Behaviour;
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("secretsInTheFile");
        QTest::addColumn<bool>("starts");
        const QByteArray recordedKeychain("secretsLocation=keychain\nmode=box\npromotion=[1]\n");
        const QByteArray earlierProfile("mode=box\npromotion=[1]\n");
        const QByteArray recordedFile("secretsLocation=file\n");
        QTest::newRow("refuses, recorded keychain")
            << Behaviour::Refuses << recordedKeychain << false << false;
        QTest::newRow("refuses, recorded keychain, old copies in the file")
            << Behaviour::Refuses << recordedKeychain << true << false;
        QTest::newRow("refuses, earlier profile") << Behaviour::Refuses << earlierProfile << false << false;
        QTest::newRow("refuses, first start") << Behaviour::Refuses << QByteArray() << false << false;
        QTest::newRow("refuses, earlier profile in the file")
            << Behaviour::Refuses << earlierProfile << true << true;
        QTest::newRow("refuses, recorded file") << Behaviour::Refuses << recordedFile << true << true;
        QTest::newRow("never answers, recorded keychain")
            << Behaviour::NeverAnswers << recordedKeychain << false << false;
        QTest::newRow("never answers, earlier profile")
            << Behaviour::NeverAnswers << earlierProfile << false << false;
        QTest::newRow("never answers, recorded file")
            << Behaviour::NeverAnswers << recordedFile << true << true;
    }

    void startUpWithABrokenKeychain()
    {
        QFETCH(BrokenSecretService::Behaviour, behaviour);
        QFETCH(QByteArray, preferences);
        QFETCH(bool, secretsInTheFile);
        QFETCH(bool, starts);
        m_service.setBehaviour(behaviour);
        const QString preferencesFile = m_profile.profile.settingsFile();
        if (!preferences.isEmpty()) {
            QDir().mkpath(QFileInfo(preferencesFile).absolutePath());
            QFile file(preferencesFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[General]\n" + preferences);
        }
        if (secretsInTheFile) {
            QDir().mkpath(QFileInfo(SecureStore::defaultFallbackFile()).absolutePath());
            QFile file(SecureStore::defaultFallbackFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(QJsonObject { { QString::fromLatin1(identityKey), inFile.toJson() } })
                           .toJson());
        }
        const QByteArray preferencesBefore = fileBytes(preferencesFile);
        const QByteArray secretsBefore = fileBytes(SecureStore::defaultFallbackFile());

        AppController controller(std::make_unique<FakeDeviceChannel>());
        controller.setBuiltInPanelUrl(QString());
        controller.secureStore().setKeychainDeadline(500ms);
        QCOMPARE(awaitTask(controller.initialize()).ok(), starts);
        QCOMPARE(controller.ready, starts);
        // (A service that never answers is asked once: the secret service library then waits on
        // that first, still unanswered call for every later job.)
        if (behaviour == BrokenSecretService::Behaviour::Refuses)
            QVERIFY(!m_service.calls().isEmpty());
        // Nothing was ever stored in the keychain.
        for (const auto member : { "CreateItem", "SetSecret", "Delete", "CreateCollection" })
            QVERIFY2(!m_service.calls().contains(QLatin1String(member)), member);

        if (!starts) {
            QVERIFY(controller.deviceMac.isEmpty());
            QVERIFY(controller.deviceSecret.isEmpty());
            QCOMPARE(fileBytes(preferencesFile), preferencesBefore);
            QCOMPARE(fileBytes(SecureStore::defaultFallbackFile()), secretsBefore);
            return;
        }
        QVERIFY(controller.secureStore().usesFallbackFile());
        QCOMPARE(controller.deviceMac, inFile.mac);
        QCOMPARE(controller.deviceSecret, inFile.secret);
        QCOMPARE(QSettings(preferencesFile, QSettings::IniFormat)
                     .value(QString::fromLatin1(secretsLocationKey))
                     .toString(),
            QStringLiteral("file"));
    }
};

QTEST_GUILESS_MAIN(TestKeychainRefusals)
#include "tst_keychainrefusals.moc"
