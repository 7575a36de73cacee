/*
 * Brings the shared application state up from the preference store, the secure store and the
 * device host, then keeps it current with a repeating timer. Start-up is one chain of awaited
 * steps, in which later steps use what earlier ones left in the fields or in a local value.
 * Secrets are settled before the first secure read, and the host's identity is asked for before an
 * identity is loaded or created. Host failures are absorbed and replaced by plain defaults, while
 * a store failure leaves the chain as an exception. Screens learn of the result through the
 * changed signal.
 */
#include "app/AppController.h"

#include "app/DefaultPanel.h"
#include "app/DeviceIdentity.h"
#include "app/SecretsLocation.h"
#include "app/SecureRandom.h"
#include "platform/DesktopDeviceChannel.h"
#include "platform/ScreenOrientation.h"
#include "net/HttpTransport.h"

#include "BuildSettings.h"

#include <QJsonDocument>

// The timer gets its interval and handler here but does not run until `initialize` has finished.
// The transport is a child of this object, which therefore deletes it. `randomHex(16)` gives the
// 32 digits of the session id, two for each byte.
AppController::AppController(std::unique_ptr<DeviceChannel> channel, QObject *parent)
    : QObject(parent)
    , httpClient(new HttpTransport(this))
    , parentalPin(QStringLiteral(ORVO_DEFAULT_PIN))
    , sessionId(randomHex(16))
    , m_deviceChannel(channel ? std::move(channel) : std::make_unique<DesktopDeviceChannel>())
    , m_secureStore(std::make_unique<SecureStore>())
    , m_builtInPanelUrl(defaultPanelUrl())
{
    m_refreshTimer.setInterval(refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { periodicRefresh(); });
}

AppController::~AppController() = default;

void AppController::notifyListeners()
{
    Q_EMIT changed();
}

QMetaObject::Connection AppController::addListener(const QObject *context, std::function<void()> listener)
{
    return connect(this, &AppController::changed, context, std::move(listener));
}

void AppController::removeListener(const QMetaObject::Connection &listener)
{
    disconnect(listener);
}

bool AppController::isTvLayout() const
{
    if (mode == QLatin1String("box"))
        return true;
    if (mode == QLatin1String("auto"))
        return isTv;
    return false;
}

QCoro::Task<void> AppController::applyOrientationRule()
{
    co_await applyAllowedOrientations(allowedOrientations(isTvLayout()));
}

QCoro::Task<void> AppController::initialize()
{
    // A store put in place before the call is kept, so a caller can supply its own.
    if (!prefs)
        prefs = std::make_unique<PreferenceStore>();
    co_await prefs->load();
    // Before anything is read or written: a keychain that cannot be read must stop start-up with
    // both stores as they were.
    co_await settleSecretsLocation(*m_secureStore, *prefs);
    co_await restorePromotion();
    // Stays empty unless the host's answer is accepted, and matters only when no identity is
    // stored yet.
    std::optional<QString> offeredMac;
    co_await readHostIdentity(offeredMac);
    const std::optional<QString> pin = co_await m_secureStore->read(QStringLiteral("orvo_parental_pin"));
    parentalPin = pin.value_or(QStringLiteral(ORVO_DEFAULT_PIN));
    resumeOnLaunch = prefs->getBool(QStringLiteral("resumeOnLaunch")).value_or(true);
    lastChannelId = prefs->getString(QStringLiteral("lastChannelId")).value_or(QString());
    lastPlaylistId = prefs->getString(QStringLiteral("lastPlaylistId")).value_or(QString());
    co_await loadOrCreateIdentity(offeredMac);
    co_await settlePanelUrl();
    readSettings();
    co_await askHostForTv();
    // Set before the first refresh, so screens can show the loaded settings without waiting for
    // the panel. If an earlier step throws, `ready` stays false and the timer never starts.
    ready = true;
    notifyListeners();
    if (!panelUrl.isEmpty())
        co_await refreshConfiguration(true);
    // Started last, so that no tick falls into the first refresh.
    m_refreshTimer.start();
}

QCoro::Task<void> AppController::restorePromotion()
{
    const QString key = QStringLiteral("promotion");
    const std::optional<QString> text = prefs->getString(key);
    if (!text)
        co_return;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (document.isObject()) {
        promotion = document.object();
        co_return;
    }
    // Text that is not a JSON object, such as "[1]" or a cut-off document, is dropped so that the
    // next start does not meet it again. `promotion` keeps its value.
    co_await prefs->remove(key);
}

// The reference stays valid across the await because `initialize` holds the variable in its own
// frame and awaits this task at once.
QCoro::Task<void> AppController::readHostIdentity(std::optional<QString> &offeredMac)
{
    QVariant answer;
    try {
        answer = co_await m_deviceChannel->call(QStringLiteral("stableIdentity"));
    } catch (const std::exception &) {
        // A host without the channel, or one that fails, simply offers no identity.
        co_return;
    }
    if (const std::optional<HostIdentity> identity = acceptHostIdentity(answer)) {
        recoveryKey = identity->recoveryKey;
        offeredMac = identity->mac;
    }
}

// A stored identity wins over the host's offer, so the device keeps its identifier even when the
// host later answers differently.
QCoro::Task<void> AppController::loadOrCreateIdentity(std::optional<QString> offeredMac)
{
    const QString key = QString::fromLatin1(identityKey);
    const std::optional<QString> stored = co_await m_secureStore->read(key);
    if (stored) {
        const DeviceIdentity identity = DeviceIdentity::fromJson(*stored);
        deviceMac = identity.mac;
        deviceSecret = identity.secret;
        co_return;
    }
    const DeviceIdentity identity = DeviceIdentity::create(offeredMac);
    // Written before the fields are set: if the write throws, the controller does not go on with
    // an identity that the next start could not find.
    co_await m_secureStore->write(key, identity.toJson());
    deviceMac = identity.mac;
    deviceSecret = identity.secret;
}

QCoro::Task<bool> AppController::adoptDeviceMac(QJsonValue mac)
{
    if (!mac.isString() || !isDeviceMac(mac.toString()) || mac.toString() == deviceMac)
        co_return false;
    deviceMac = mac.toString();
    // Built before the await: g++ 12 mishandles aggregate temporaries inside a co_await expression.
    const DeviceIdentity identity { deviceMac, deviceSecret };
    QString json = identity.toJson();
    co_await m_secureStore->write(QString::fromLatin1(identityKey), std::move(json));
    co_return true;
}

// The secure entry wins, then the legacy preference, then the built-in address. With "A" secure
// and "B" legacy, the result is "A" and "B" is deleted. The built-in address is not stored, so a
// build with another default takes effect on profiles that name no panel.
QCoro::Task<void> AppController::settlePanelUrl()
{
    const QString endpointKey = QStringLiteral("orvo_connection_endpoint");
    const QString legacyKey = QStringLiteral("server");
    const std::optional<QString> secure = co_await m_secureStore->read(endpointKey);
    const std::optional<QString> legacy = prefs->getString(legacyKey);
    panelUrl = secure.value_or(legacy.value_or(m_builtInPanelUrl));
    if (legacy) {
        // The copy comes before the removal, so a failed write leaves the legacy value for the
        // next start.
        if (!secure)
            co_await m_secureStore->write(endpointKey, *legacy);
        co_await prefs->remove(legacyKey);
    }
}

// Runs without awaiting, so no other code sees half of the settings replaced. The fallbacks repeat
// the initial values in the header and must be changed together with them.
void AppController::readSettings()
{
    mode = prefs->getString(QStringLiteral("mode")).value_or(QStringLiteral("auto"));
    subtitleLanguage = prefs->getString(QStringLiteral("subtitle")).value_or(QStringLiteral("pt-PT"));
    // The stored number is bounded again on reading: 70 becomes 56 and 10 becomes 18.
    subtitleSize = qBound(minSubtitleSize, prefs->getDouble(QStringLiteral("subtitleSize")).value_or(28.0),
                          maxSubtitleSize);
    audioLanguage = prefs->getString(QStringLiteral("audio")).value_or(QStringLiteral("pt"));
    bufferMegabytes = prefs->getInt(QStringLiteral("buffer")).value_or(32);
    playerMode = prefs->getString(QStringLiteral("playerMode")).value_or(QStringLiteral("internal"));
    playerVolume = qBound(minPlayerVolume, prefs->getDouble(QStringLiteral("playerVolume")).value_or(100.0),
                          maxPlayerVolume);
    favorites = OrderedStringSet(prefs->getStringList(QStringLiteral("favorites")).value_or(QStringList()));
    history = prefs->getStringList(QStringLiteral("history")).value_or(QStringList());
}

QCoro::Task<void> AppController::askHostForTv()
{
    try {
        const QVariant answer = co_await m_deviceChannel->call(QStringLiteral("isTV"));
        // Only a real boolean counts; a text "true" or an empty answer means no television.
        isTv = answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (const std::exception &) {
        isTv = false;
    }
}

// The timer's handler drops the returned task, so no caller could receive an exception from here.
QCoro::Task<void> AppController::periodicRefresh()
{
    try {
        co_await refreshConfiguration(false);
    } catch (const std::exception &) {
        // A refresh records its own failure; the next tick tries again.
    }
}
