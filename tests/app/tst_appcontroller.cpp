/*
 * Drives AppController through start-up, settings, identity, history and favourites and compares
 * its fields with what each case prepared. A case that needs stored values writes the settings or
 * the secrets file first, then runs initialize and reads back the controller and the files. A
 * second controller on the same profile plays the next run of the program, so a changed value it
 * shows was really stored. completed throws a task's failure and so fails the test, while
 * awaitTask lets a case expect one. Both stores are emptied in init, so the cases do not depend on
 * their order.
 */
#include "BuildSettings.h"
#include "Completed.h"
#include "app/AppController.h"
#include "app/SecretsLocation.h"
#include "app/DeviceIdentity.h"
#include "app/HistoryList.h"
#include "support/FakeDeviceChannel.h"
#include "support/RecordingHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// The one accepted form of a host identity: 64 lower-case hexadecimal digits for the key, and six
// upper-case pairs with colons for the address. The refused rows of hostIdentity_data are made by
// spoiling one of these two.
const QString hostKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString hostMac = QStringLiteral("02:AB:CD:EF:01:23");

} // namespace

// The controller against the real preference store and the owner-only secrets file of a temporary
// profile (no session bus is reachable there), with a host channel that answers what each case
// needs.
class TestAppController : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;
    // Points into the channel handed to the controller made last, so it may be used only while
    // that controller lives.
    FakeDeviceChannel *m_channel = nullptr;

    // A controller with no built-in panel: a test that wants one names its own.
    std::unique_ptr<AppController> makeController()
    {
        auto channel = std::make_unique<FakeDeviceChannel>();
        // Taken before std::move empties the unique_ptr; the tests set the host's answers through
        // it afterwards.
        m_channel = channel.get();
        auto controller = std::make_unique<AppController>(std::move(channel));
        controller->setBuiltInPanelUrl(QString());
        return controller;
    }

    QByteArray fileBytes(const QString &name) const
    {
        // A file that cannot be opened gives "(none)" rather than empty bytes, so a comparison
        // before and after start-up also notices an empty file that was newly created.
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    std::unique_ptr<AppController> startedController()
    {
        auto controller = makeController();
        completed(controller->initialize());
        return controller;
    }

    // QSettings can be neither copied nor moved; returning it like this works because C++17 builds
    // the result directly in the caller's object.
    QSettings settings() const { return QSettings(m_profile.settingsFile(), QSettings::IniFormat); }

    // Reads the secrets file itself and not through the controller's store, so the tests see what
    // is on disk. A missing file gives an empty object, in which each lookup answers an undefined
    // value.
    QJsonObject storedSecrets() const
    {
        QFile file(SecureStore::defaultFallbackFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeSecrets(const QJsonObject &values)
    {
        // The folder may not exist yet when a case writes before any controller has started, and
        // QFile does not create folders.
        QDir().mkpath(QFileInfo(SecureStore::defaultFallbackFile()).absolutePath());
        QFile file(SecureStore::defaultFallbackFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(values).toJson());
    }

    void writePreferences(const QByteArray &ini)
    {
        QDir().mkpath(QFileInfo(m_profile.settingsFile()).absolutePath());
        QFile file(m_profile.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys without a group under [General], so "mode=box" here is read back as
        // the key "mode". The caller's text must be in INI form, one key to a line.
        file.write("[General]\n" + ini);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row starts
    // without the preferences and secrets of the row before it.
    void init()
    {
        QSettings all(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
        all.clear();
        all.sync();
        QFile::remove(SecureStore::defaultFallbackFile());
    }

    void createdWithTheDocumentedValues()
    {
        const auto controller = makeController();
        // Before initialize there is no preference store and the controller is not ready, but the
        // fields already hold usable defaults.
        QVERIFY(!controller->prefs);
        QVERIFY(controller->httpClient);
        QCOMPARE(controller->mode, QStringLiteral("auto"));
        QCOMPARE(controller->parentalPin, QStringLiteral(ORVO_DEFAULT_PIN));
        QCOMPARE(controller->playbackState, QStringLiteral("idle"));
        // 32 hexadecimal digits are 128 bits. The next line makes a second controller to show that
        // the value is drawn anew for each one and is not a constant.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(controller->sessionId).hasMatch());
        QVERIFY(controller->sessionId != makeController()->sessionId);
        QVERIFY(!controller->ready);
    }

    // The inner block destroys the first controller before the second one starts, so the identity
    // can reach the second only through the stores. mac and secret are declared outside to carry
    // the expected values across.
    void firstStartCreatesTheIdentityAndTheNextStartReusesIt()
    {
        QString mac;
        QString secret;
        RecordingHttpServer builtInPanel;
        // Requests get an empty JSON object, so start-up can talk to a panel that answers but has
        // nothing to say.
        builtInPanel.setFallback(RecordingHttpServer::Answer::json(QJsonObject {}));
        {
            const auto controller = makeController();
            controller->setBuiltInPanelUrl(builtInPanel.url().toString());
            completed(controller->initialize());
            mac = controller->deviceMac;
            secret = controller->deviceSecret;
            QVERIFY(isDeviceMac(mac));
            // The second digit holds the low bits of the first byte. 2, 6, A and E are 0010, 0110,
            // 1010 and 1110: bit 1, locally administered, is set in all four and bit 0, multicast,
            // is clear.
            QVERIFY(QStringLiteral("26AE").contains(mac.at(1))); // locally administered, not multicast
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(secret).hasMatch());
            QVERIFY(controller->recoveryKey.isEmpty());
            QVERIFY(controller->ready);
            // Every default of a fresh installation.
            QCOMPARE(controller->subtitleLanguage, QStringLiteral("pt-PT"));
            QCOMPARE(controller->audioLanguage, QStringLiteral("pt"));
            QCOMPARE(controller->bufferMegabytes, 32);
            QCOMPARE(controller->subtitleSize, 28.0);
            QCOMPARE(controller->playerMode, QStringLiteral("internal"));
            QCOMPARE(controller->playerVolume, 100.0);
            QVERIFY(controller->resumeOnLaunch);
            QVERIFY(controller->favorites.isEmpty());
            QVERIFY(controller->history.isEmpty());
            QCOMPARE(controller->panelUrl, builtInPanel.url().toString());
            QCOMPARE(controller->parentalPin, QStringLiteral(ORVO_DEFAULT_PIN));
            // With no secret service here the secrets live in the file, and the profile says so.
            QCOMPARE(settings().value(QString::fromLatin1(secretsLocationKey)).toString(), QStringLiteral("file"));
        }
        QCOMPARE(builtInPanel.requestsTo(QStringLiteral("/api/device/register")).size(), 1);
        // The identity is a JSON text stored as a string inside the JSON file. Comparing the whole
        // text fixes the order of its members and the absence of spaces, not just the two values.
        const QString stored = storedSecrets().value(QStringLiteral("orvo_identity")).toString();
        QCOMPARE(stored, QStringLiteral("{\"mac\":\"%1\",\"secret\":\"%2\"}").arg(mac, secret));
        // Qt reports the rights of the owner and those of the current user separately. A file with
        // mode 0600 that belongs to this user therefore shows both pairs, and a group or other
        // flag would make the comparison fail.
        QCOMPARE(QFile::permissions(SecureStore::defaultFallbackFile()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                | QFileDevice::WriteUser);
        // The default PIN is in use, as checked above, but it is not written to the secrets.
        QVERIFY(!storedSecrets().contains(QStringLiteral("orvo_parental_pin")));

        const auto again = startedController();
        QCOMPARE(again->deviceMac, mac);
        QCOMPARE(again->deviceSecret, secret);
    }

    // Without a session bus no keychain can be read. Where the profile keeps its secrets decides:
    // a profile whose secrets are in the keychain ends start-up with nothing created or written.
    void secretsLocationWithoutABus_data()
    {
        // preferences is what the settings file holds beforehand, secretsInTheFile says whether an
        // identity already lies in the secrets file, and starts is the expected outcome.
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("secretsInTheFile");
        QTest::addColumn<bool>("starts");
        QTest::newRow("first start") << QByteArray() << false << true;
        // With no record of the location but an identity in the file, the profile counts as one
        // that keeps its secrets there.
        QTest::newRow("earlier profile kept in the file") << QByteArray("mode=box\n") << true << true;
        QTest::newRow("recorded file") << QByteArray("secretsLocation=file\n") << true << true;
        QTest::newRow("recorded file, nothing stored yet") << QByteArray("secretsLocation=file\n") << false << true;
        QTest::newRow("recorded keychain") << QByteArray("secretsLocation=keychain\nmode=box\n") << false << false;
        // The record decides even when the file holds a usable identity: those copies are not
        // taken in place of the keychain's.
        QTest::newRow("recorded keychain, old copies in the file")
            << QByteArray("secretsLocation=keychain\n") << true << false;
        // A record naming neither the file nor the keychain, or one that is not text at all, ends
        // start-up instead of falling back to the file.
        QTest::newRow("recorded elsewhere") << QByteArray("secretsLocation=cloud\n") << false << false;
        QTest::newRow("record not text") << QByteArray("secretsLocation=bool, true\n") << false << false;
    }

    void secretsLocationWithoutABus()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(bool, secretsInTheFile);
        QFETCH(bool, starts);
        const DeviceIdentity kept { QStringLiteral("02:11:22:33:44:55"), QString(64, QLatin1Char('a')) };
        // A stored promotion that is an array is removed by a successful start-up, as
        // promotionIsRestoredOrRemoved shows. Adding one here gives start-up something to change,
        // so unchanged bytes in the refused rows mean that it stopped before touching the
        // preferences.
        if (!preferences.isEmpty())
            writePreferences(preferences + "promotion=[1]\n");
        if (secretsInTheFile)
            writeSecrets({ { QString::fromLatin1(identityKey), kept.toJson() } });
        // Both files are read before the controller exists, so writes from its construction would
        // show as well.
        const QByteArray preferencesBefore = fileBytes(m_profile.settingsFile());
        const QByteArray secretsBefore = fileBytes(SecureStore::defaultFallbackFile());

        const auto controller = makeController();
        // awaitTask and not completed, because a failure is the expected result of some rows.
        const bool started = awaitTask(controller->initialize()).ok();
        QCOMPARE(started, starts);
        QCOMPARE(controller->ready, starts);
        if (!starts) {
            QVERIFY(controller->deviceMac.isEmpty());
            QVERIFY(controller->deviceSecret.isEmpty());
            QCOMPARE(fileBytes(m_profile.settingsFile()), preferencesBefore);
            QCOMPARE(fileBytes(SecureStore::defaultFallbackFile()), secretsBefore);
            return;
        }
        // Rows that had no record get one, so the next start no longer has to work out where the
        // secrets are.
        QCOMPARE(settings().value(QString::fromLatin1(secretsLocationKey)).toString(), QStringLiteral("file"));
        QVERIFY(controller->secureStore().usesFallbackFile());
        if (secretsInTheFile)
            QCOMPARE(controller->deviceMac, kept.mac);
        // Holds for a kept identity and for a newly made one: what the controller uses is what the
        // file has.
        QCOMPARE(DeviceIdentity::fromJson(storedSecrets().value(QString::fromLatin1(identityKey)).toString()).mac,
                 controller->deviceMac);
    }

    void hostIdentity_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("accepted");
        // An invalid QVariant leaves its key out of the map, which is how the "missing" rows are
        // made; a key present with a wrong type, as in "numeric key", is a different case.
        const auto map = [](const QVariant &key, const QVariant &mac) {
            QVariantMap answer;
            if (key.isValid())
                answer.insert(QStringLiteral("recoveryKey"), key);
            if (mac.isValid())
                answer.insert(QStringLiteral("mac"), mac);
            return QVariant(answer);
        };
        QTest::newRow("valid") << map(hostKey, hostMac) << true;
        QTest::newRow("upper-case key") << map(hostKey.toUpper(), hostMac) << false;
        QTest::newRow("short key") << map(hostKey.left(63), hostMac) << false;
        // In a Perl-style pattern `$` also matches just before a final line feed, so a check
        // ending in it could take these 65 characters for the 64 of a key. The address row below
        // probes the same edge.
        QTest::newRow("key with a line after it")
            << map(QString(hostKey + QStringLiteral("\n")), hostMac) << false;
        QTest::newRow("lower-case mac") << map(hostKey, hostMac.toLower()) << false;
        QTest::newRow("mac with a line after it")
            << map(hostKey, QString(hostMac + QStringLiteral("\n"))) << false;
        QTest::newRow("mac with dashes") << map(hostKey, QStringLiteral("02-AB-CD-EF-01-23")) << false;
        QTest::newRow("missing mac") << map(hostKey, QVariant()) << false;
        QTest::newRow("missing key") << map(QVariant(), hostMac) << false;
        QTest::newRow("numeric key") << map(QVariant(1234), hostMac) << false;
        QTest::newRow("not a map") << QVariant(hostKey) << false;
        QTest::newRow("a list") << QVariant(QVariantList { hostKey, hostMac }) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }

    // An answer counts as a whole. With a 63-digit key and a good address neither part is used:
    // the recovery key stays empty and the controller makes an address of its own, so start-up
    // succeeds in each row.
    void hostIdentity()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, accepted);
        const auto controller = makeController();
        m_channel->answer(QStringLiteral("stableIdentity"), answer);
        completed(controller->initialize());
        QCOMPARE(controller->recoveryKey, accepted ? hostKey : QString());
        QCOMPARE(controller->deviceMac == hostMac, accepted);
        QVERIFY(isDeviceMac(controller->deviceMac));
    }

    // Both host calls fail, yet start-up completes with the defaults. The recorded calls show that
    // the second question is still asked after the first one failed, and that neither is repeated.
    void failingHostIsNoFailureOfStartUp()
    {
        const auto controller = makeController();
        m_channel->fail(QStringLiteral("stableIdentity"));
        m_channel->fail(QStringLiteral("isTV"));
        completed(controller->initialize());
        QVERIFY(controller->ready);
        QVERIFY(!controller->isTv);
        QCOMPARE(
            m_channel->calls(), QStringList({ QStringLiteral("stableIdentity"), QStringLiteral("isTV") }));
    }

    void storedIdentityWinsOverTheHostButTheRecoveryKeyIsKept()
    {
        QString mac;
        {
            // The first controller is a temporary and is destroyed at the end of this statement;
            // what remains is the identity it stored.
            mac = startedController()->deviceMac;
        }
        const auto controller = makeController();
        m_channel->answer(QStringLiteral("stableIdentity"),
            QVariantMap { { QStringLiteral("recoveryKey"), hostKey }, { QStringLiteral("mac"), hostMac } });
        completed(controller->initialize());
        // The two parts of the host's answer part ways here: the address is ignored because one is
        // already stored, while the recovery key is still taken from the host.
        QCOMPARE(controller->deviceMac, mac);
        QCOMPARE(controller->recoveryKey, hostKey);
    }

    // The rows run from text that does not parse, through JSON of the wrong shape, to an object
    // with a member missing or of the wrong type. Start-up fails on each of them and does not
    // replace the damaged identity with a new one.
    void invalidStoredIdentityFailsStartUp_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::newRow("not json") << QStringLiteral("{mac:");
        QTest::newRow("an array") << QStringLiteral("[\"AA\",\"bb\"]");
        QTest::newRow("numeric secret") << QStringLiteral("{\"mac\":\"02:00:00:00:00:01\",\"secret\":5}");
        QTest::newRow("no mac") << QStringLiteral("{\"secret\":\"ab\"}");
    }

    void invalidStoredIdentityFailsStartUp()
    {
        QFETCH(QString, identity);
        writeSecrets({ { QStringLiteral("orvo_identity"), identity } });
        const auto controller = makeController();
        QVERIFY(!awaitTask(controller->initialize()).ok());
        QVERIFY(!controller->ready);
    }

    // The stored form carries the type: "bool, true", "int, 128", "double, 60", and "list, 4, b,
    // a, b, c" with the count before the items, while plain text has no mark. So "buffer=64" is
    // the text 64, not a number, and is refused where an integer is expected.
    void wronglyTypedPreferenceFailsStartUp_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("text for a bool") << QByteArray("resumeOnLaunch=true\n");
        QTest::newRow("text for an integer") << QByteArray("buffer=64\n");
        QTest::newRow("bool for a text") << QByteArray("mode=bool, true\n");
        QTest::newRow("text for a list") << QByteArray("history=abc\n");
    }

    void wronglyTypedPreferenceFailsStartUp()
    {
        QFETCH(QByteArray, ini);
        writePreferences(ini);
        const auto controller = makeController();
        QVERIFY(!awaitTask(controller->initialize()).ok());
        QVERIFY(!controller->ready);
    }

    // One start reads each kind of value. 60 comes down to 56 and -5 up to 0. The favourites b, a,
    // b, c lose the repeated b and keep the order of first appearance, while the history x, y, x
    // keeps its repetition. "7" has no type mark and stays text.
    void storedValuesAreReadWithTheirLimits()
    {
        writePreferences(
            "mode=box\nsubtitleSize=double, 60\nplayerVolume=double, -5\nbuffer=int, 128\n"
            "favorites=list, 4, b, a, b, c\nhistory=list, 3, x, y, x\nresumeOnLaunch=bool, false\n"
            "lastChannelId=abc\nlastPlaylistId=7\n");
        writeSecrets({ { QStringLiteral("orvo_parental_pin"), QStringLiteral("4321") } });
        const auto controller = startedController();
        QCOMPARE(controller->mode, QStringLiteral("box"));
        QCOMPARE(controller->subtitleSize, 56.0);
        QCOMPARE(controller->playerVolume, 0.0);
        QCOMPARE(controller->bufferMegabytes, 128);
        QCOMPARE(controller->favorites.values(),
            QStringList({ QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c") }));
        QCOMPARE(controller->history,
            QStringList({ QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x") }));
        QVERIFY(!controller->resumeOnLaunch);
        QCOMPARE(controller->lastChannelId, QStringLiteral("abc"));
        QCOMPARE(controller->lastPlaylistId, QStringLiteral("7"));
        QCOMPARE(controller->parentalPin, QStringLiteral("4321"));
    }

    // Both bounded keys at both ends and inside: what start-up reads from what was stored.
    void boundedValuesAreKeptWithinTheirLimitsOnRead_data()
    {
        // The limits are 18 to 56 for the size and 0 to 100 for the volume. Rows half a step
        // outside, such as 17.5 and 56.5, show that the value goes to the nearest limit and not
        // back to the default of 28.
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("read");
        const QString size = QStringLiteral("subtitleSize");
        const QString volume = QStringLiteral("playerVolume");
        QTest::newRow("size far below") << size << 0.0 << 18.0;
        QTest::newRow("size just below") << size << 17.5 << 18.0;
        QTest::newRow("size lowest") << size << 18.0 << 18.0;
        QTest::newRow("size inside") << size << 36.0 << 36.0;
        QTest::newRow("size highest") << size << 56.0 << 56.0;
        QTest::newRow("size just above") << size << 56.5 << 56.0;
        QTest::newRow("size far above") << size << 400.0 << 56.0;
        QTest::newRow("volume below") << volume << -5.0 << 0.0;
        QTest::newRow("volume lowest") << volume << 0.0 << 0.0;
        QTest::newRow("volume inside") << volume << 42.5 << 42.5;
        QTest::newRow("volume highest") << volume << 100.0 << 100.0;
        QTest::newRow("volume just above") << volume << 100.5 << 100.0;
        QTest::newRow("volume far above") << volume << 250.0 << 100.0;
    }

    void boundedValuesAreKeptWithinTheirLimitsOnRead()
    {
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(double, read);
        // For 17.5 this gives the line "subtitleSize=double, 17.5", the typed form start-up
        // expects for a double.
        writePreferences(key.toUtf8() + "=double, " + QByteArray::number(stored) + '\n');
        const auto controller = startedController();
        // The key chooses which of the two fields the row is about.
        QCOMPARE(key == QLatin1String("subtitleSize") ? controller->subtitleSize : controller->playerVolume, read);
    }

    // An address under the old preference key is used, copied to the secrets and then deleted from
    // the preferences, so the move happens once.
    void legacyServerMovesIntoTheSecureStore()
    {
        writePreferences("server=https://legacy.example/panel\n");
        const auto controller = startedController();
        QCOMPARE(controller->panelUrl, QStringLiteral("https://legacy.example/panel"));
        QCOMPARE(storedSecrets().value(QStringLiteral("orvo_connection_endpoint")).toString(),
            QStringLiteral("https://legacy.example/panel"));
        QVERIFY(!settings().contains(QStringLiteral("server")));
    }

    // When both places hold an address the one in the secrets wins and is not overwritten. The old
    // key is deleted all the same.
    void legacyServerYieldsToTheSecureEndpoint()
    {
        writePreferences("server=https://legacy.example/panel\n");
        writeSecrets(
            { { QStringLiteral("orvo_connection_endpoint"), QStringLiteral("https://secure.example") } });
        const auto controller = startedController();
        QCOMPARE(controller->panelUrl, QStringLiteral("https://secure.example"));
        QCOMPARE(storedSecrets().value(QStringLiteral("orvo_connection_endpoint")).toString(),
            QStringLiteral("https://secure.example"));
        QVERIFY(!settings().contains(QStringLiteral("server")));
    }

    // Unlike a preference of the wrong type, a promotion that cannot be used does not stop
    // start-up: anything but a JSON object is dropped from the settings, and the field stays
    // empty.
    void promotionIsRestoredOrRemoved_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("restored");
        QTest::newRow("object") << QStringLiteral("{\"title\":\"Oferta\"}") << true;
        QTest::newRow("array") << QStringLiteral("[1]") << false;
        QTest::newRow("broken") << QStringLiteral("{\"title\"") << false;
    }

    void promotionIsRestoredOrRemoved()
    {
        QFETCH(QString, stored);
        QFETCH(bool, restored);
        {
            // Written through QSettings because the JSON text has quotation marks that need
            // escaping in an INI file. The block ends the object, which writes its changes out
            // before the controller starts.
            QSettings ini = settings();
            ini.setValue(QStringLiteral("promotion"), stored);
        }
        const auto controller = startedController();
        QCOMPARE(controller->promotion.has_value(), restored);
        QCOMPARE(settings().contains(QStringLiteral("promotion")), restored);
        if (restored)
            QCOMPARE(
                controller->promotion->value(QStringLiteral("title")).toString(), QStringLiteral("Oferta"));
    }

    // However many fields start-up fills, listeners hear of it once. The refresh timer then
    // repeats every 15000 ms, that is 15 seconds.
    void readyIsAnnouncedOnceAndThePeriodicRefreshRuns()
    {
        const auto controller = makeController();
        QSignalSpy changes(controller.get(), &AppController::changed);
        completed(controller->initialize());
        QCOMPARE(changes.size(), 1);
        QVERIFY(controller->refreshTimer().isActive());
        QCOMPARE(controller->refreshTimer().interval(), 15000);
        QVERIFY(!controller->refreshTimer().isSingleShot());
    }

    // Only "auto" asks the host, and only a true of type bool counts: the text "true" does not.
    // "box" and "phone" decide by themselves, and a mode outside these three gives no TV layout
    // even on a TV.
    void tvLayout_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("hostAnswer");
        QTest::addColumn<bool>("tvLayout");
        QTest::newRow("auto on a TV") << "auto" << QVariant(true) << true;
        QTest::newRow("auto on a desktop") << "auto" << QVariant(false) << false;
        QTest::newRow("auto, host without the method") << "auto" << QVariant() << false;
        QTest::newRow("auto, host answers text") << "auto" << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("box anywhere") << "box" << QVariant(false) << true;
        QTest::newRow("phone never") << "phone" << QVariant(true) << false;
        QTest::newRow("unknown mode") << "tv" << QVariant(true) << false;
    }

    void tvLayout()
    {
        QFETCH(QString, mode);
        QFETCH(QVariant, hostAnswer);
        QFETCH(bool, tvLayout);
        writePreferences("mode=" + mode.toUtf8() + '\n');
        const auto controller = makeController();
        // For the row without the method the channel gets no answer set, so the host's silence is
        // tested and not an answer of false.
        if (hostAnswer.isValid())
            m_channel->answer(QStringLiteral("isTV"), hostAnswer);
        completed(controller->initialize());
        QCOMPARE(controller->isTvLayout(), tvLayout);
        // Views read the property and C++ code calls the method; the two must agree.
        QCOMPARE(controller->property("tvLayout").toBool(), tvLayout);
    }

    // A listener is tied to the object passed with it. closedScreen is destroyed at the end of its
    // block, before the first notification, so its function is not called.
    void listenersAreCalledOncePerNotificationInOrder()
    {
        const auto controller = makeController();
        QStringList calls;
        QObject screen;
        const auto first = controller->addListener(&screen, [&] { calls << QStringLiteral("first"); });
        controller->addListener(&screen, [&] { calls << QStringLiteral("second"); });
        {
            QObject closedScreen;
            controller->addListener(&closedScreen, [&] { calls << QStringLiteral("closed"); });
        }
        controller->notifyListeners();
        QCOMPARE(calls, QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
        controller->removeListener(first);
        controller->notifyListeners();
        // The second notification reaches only the listener left after the removal, which adds one
        // "second" to the two earlier entries.
        QCOMPARE(calls,
            QStringList({ QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second") }));
    }

    // Fields not set in a SettingsChange are neither written nor changed, but each call notifies
    // once, even an empty one.
    void updateSettingsWritesOnlyWhatWasGivenAndNotifiesOnce()
    {
        const auto controller = startedController();
        QSignalSpy changes(controller.get(), &AppController::changed);
        SettingsChange change;
        change.buffer = 64;
        completed(controller->updateSettings(change));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(controller->bufferMegabytes, 64);
        // The other key is the record of where the secrets live, written by the first start. Any
        // further key would mean that an untouched setting had been written too.
        const QStringList written { QStringLiteral("buffer"), QString::fromLatin1(secretsLocationKey) };
        QCOMPARE(settings().allKeys(), written);

        completed(controller->updateSettings({}));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(settings().allKeys(), written);

        SettingsChange all;
        all.mode = QStringLiteral("box");
        all.subtitle = QStringLiteral("off");
        all.audio = QStringLiteral("en");
        // Out of range on purpose: 70 becomes 56, both in the controller and after the restart
        // below.
        all.subtitleSize = 70.0;
        all.playerMode = QStringLiteral("external");
        completed(controller->updateSettings(all));
        QCOMPARE(changes.size(), 3);
        QCOMPARE(controller->subtitleSize, 56.0);
        QCOMPARE(controller->subtitleLanguage, QStringLiteral("off"));
        const auto reread = startedController();
        QCOMPARE(reread->mode, QStringLiteral("box"));
        QCOMPARE(reread->subtitleLanguage, QStringLiteral("off"));
        QCOMPARE(reread->audioLanguage, QStringLiteral("en"));
        QCOMPARE(reread->subtitleSize, 56.0);
        QCOMPARE(reread->playerMode, QStringLiteral("external"));
        // The buffer was not part of the last change, so the 64 from the first one must have
        // survived it.
        QCOMPARE(reread->bufferMegabytes, 64);
    }

    // The same limits as on reading, applied before the value is stored: 10 becomes 18 and 60
    // becomes 56, while both limits are kept as they are.
    void subtitleSizeIsClampedOnWrite_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("below") << 10.0 << 18.0;
        QTest::newRow("lowest") << 18.0 << 18.0;
        QTest::newRow("inside") << 36.0 << 36.0;
        QTest::newRow("highest") << 56.0 << 56.0;
        QTest::newRow("above") << 60.0 << 56.0;
    }

    void subtitleSizeIsClampedOnWrite()
    {
        QFETCH(double, given);
        QFETCH(double, kept);
        const auto controller = startedController();
        SettingsChange change;
        change.subtitleSize = given;
        completed(controller->updateSettings(change));
        QCOMPARE(controller->subtitleSize, kept);
        // Checked in the store as well, since start-up would correct a bad stored value and so
        // hide that it had been written.
        QCOMPARE(controller->prefs->getDouble(QStringLiteral("subtitleSize")), kept);
    }

    void playerVolumeIsClampedAndNotAnnounced_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("inside") << 42.5 << 42.5;
        QTest::newRow("above") << 140.0 << 100.0;
        // A NaN compares false with both limits, so ordinary comparisons would let it through; it
        // has to end as 0.
        QTest::newRow("not a number") << qQNaN() << 0.0;
    }

    void playerVolumeIsClampedAndNotAnnounced()
    {
        QFETCH(double, given);
        QFETCH(double, kept);
        const auto controller = startedController();
        QSignalSpy changes(controller.get(), &AppController::changed);
        completed(controller->setPlayerVolume(given));
        QCOMPARE(controller->playerVolume, kept);
        QCOMPARE(controller->prefs->getDouble(QStringLiteral("playerVolume")), kept);
        // A volume change is stored but not announced, in contrast to the other settings.
        QCOMPARE(changes.size(), 0);
    }

    void resumeOnLaunchIsWrittenAndAnnounced()
    {
        const auto controller = startedController();
        QSignalSpy changes(controller.get(), &AppController::changed);
        completed(controller->setResumeOnLaunch(false));
        QCOMPARE(changes.size(), 1);
        // The default is true, so a false after a new start can only come from the stored value.
        QVERIFY(!startedController()->resumeOnLaunch);
    }

    // What is stored is the SHA-256 digest of the channel's identifier, 64 hexadecimal digits, and
    // not the identifier itself. The playlist's identifier is stored as given.
    void rememberLastChannelWritesNothingTheSecondTime()
    {
        const auto controller = startedController();
        completed(controller->rememberLastChannel(QStringLiteral("live:1"), QStringLiteral("p1")));
        const QString digest
            = QString::fromLatin1(QCryptographicHash::hash("live:1", QCryptographicHash::Sha256).toHex());
        QCOMPARE(controller->lastChannelId, digest);
        QCOMPARE(settings().value(QStringLiteral("lastChannelId")).toString(), digest);
        QCOMPARE(settings().value(QStringLiteral("lastPlaylistId")).toString(), QStringLiteral("p1"));

        // Take the values away behind the controller's back: a second write would bring them back.
        {
            QSettings ini = settings();
            ini.remove(QStringLiteral("lastChannelId"));
            ini.remove(QStringLiteral("lastPlaylistId"));
        }
        completed(controller->rememberLastChannel(QStringLiteral("live:1"), QStringLiteral("p1")));
        QVERIFY(!settings().contains(QStringLiteral("lastChannelId")));
        QVERIFY(!settings().contains(QStringLiteral("lastPlaylistId")));

        // The same channel from another playlist is a change.
        completed(controller->rememberLastChannel(QStringLiteral("live:1"), QStringLiteral("p2")));
        QCOMPARE(settings().value(QStringLiteral("lastPlaylistId")).toString(), QStringLiteral("p2"));
        // The channel's key was deleted above and is back, so a change of playlist alone writes
        // both values.
        QCOMPARE(settings().value(QStringLiteral("lastChannelId")).toString(), digest);
    }

    // The newest entry comes first. After 1 to 101 the list runs from 101 down to 2, because the
    // oldest, 1, fell out at the limit of 100.
    void historyKeepsTheLatestHundred()
    {
        QStringList history;
        for (int i = 1; i <= 101; ++i)
            history = historyWithRecord(history, QString::number(i));
        QCOMPARE(history.size(), 100);
        QCOMPARE(history.first(), QStringLiteral("101"));
        QCOMPARE(history.last(), QStringLiteral("2"));

        // 50 is already in the list, so it moves to the front instead of being added: the length
        // stays 100 and 101 is now second.
        history = historyWithRecord(history, QStringLiteral("50"));
        QCOMPARE(history.size(), 100);
        QCOMPARE(history.first(), QStringLiteral("50"));
        QCOMPARE(history.count(QStringLiteral("50")), 1);
        QCOMPARE(history.at(1), QStringLiteral("101"));

        const auto controller = startedController();
        controller->history = history;
        completed(controller->writeHistory());
        QCOMPARE(startedController()->history, history);
    }

    // The inserts c, a, b, a give c, a, b, since a repeated insert changes nothing. Removing c and
    // inserting it again puts it at the end: a, b, c.
    void favoritesKeepTheirInsertionOrder()
    {
        const auto controller = startedController();
        for (const auto id : { "c", "a", "b", "a" })
            controller->favorites.insert(QString::fromLatin1(id));
        controller->favorites.remove(QStringLiteral("c"));
        controller->favorites.insert(QStringLiteral("c"));
        completed(controller->writeFavorites());
        const QStringList expected { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        QCOMPARE(controller->favorites.values(), expected);
        QCOMPARE(startedController()->favorites.values(), expected);
    }

    void adoptionTakesOnlyANewValidIdentifier_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("new identifier") << QJsonValue(QStringLiteral("0A:00:00:00:00:99")) << true;
        QTest::newRow("lower case") << QJsonValue(QStringLiteral("0a:00:00:00:00:99")) << false;
        QTest::newRow("not text") << QJsonValue(42) << false;
        // Undefined is what a lookup gives for a member that is not there; the default-constructed
        // value in the row below is JSON null. Both are refused without an error.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null") << QJsonValue() << false;
    }

    // Adoption replaces the address alone. The secret stays the same in the stored identity, and
    // after a refusal both address and secret are as before.
    void adoptionTakesOnlyANewValidIdentifier()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, adopted);
        const auto controller = startedController();
        const QString before = controller->deviceMac;
        const QString secret = controller->deviceSecret;
        QCOMPARE(completed(controller->adoptDeviceMac(answer)), adopted);
        QCOMPARE(controller->deviceMac, adopted ? answer.toString() : before);
        const DeviceIdentity stored
            = DeviceIdentity::fromJson(storedSecrets().value(QStringLiteral("orvo_identity")).toString());
        QCOMPARE(stored.mac, controller->deviceMac);
        QCOMPARE(stored.secret, secret);
    }

    void adoptingTheCurrentIdentifierWritesNothing()
    {
        const auto controller = startedController();
        // With the file gone, a write would create it again, so its absence afterwards shows that
        // nothing was stored.
        QFile::remove(SecureStore::defaultFallbackFile());
        QVERIFY(!completed(controller->adoptDeviceMac(QJsonValue(controller->deviceMac))));
        QVERIFY(!QFile::exists(SecureStore::defaultFallbackFile()));
    }
};

// Starts the tests with a QCoreApplication, so timers and the event loop work without a display.
// The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAppController)
#include "tst_appcontroller.moc"
