#pragma once

#include "app/OrderedStringSet.h"
#include "app/PreferenceStore.h"
#include "app/SecureStore.h"
#include "catalog/PlaylistEntry.h"
#include "panel/JsonBody.h"
#include "platform/DeviceChannel.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>


class HttpTransport;

// Values given to `AppController::updateSettings`; only those set are changed and written.
struct SettingsChange
{
    std::optional<QString> mode;       // "auto", "phone" or "box"
    std::optional<QString> subtitle;   // subtitle language
    std::optional<QString> audio;      // audio language
    std::optional<double> subtitleSize; // clamped to 18..56
    std::optional<qint64> buffer;      // megabytes
    std::optional<QString> playerMode; // "internal" or "external"
};

// The one object shared by every screen: settings, device identity, what the panel sent, the
// activity record and the content-protection state. It lives for the whole run.
//
// The fields are plain data that every screen reads; screens change them only through the
// operations below, which notify listeners after changing anything a screen shows. The operations
// of each subject live beside that subject (panel/, library/, ...), one source file per subject.
class AppController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(bool tvLayout READ isTvLayout NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString deviceMac READ deviceMacText NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds refreshInterval { 15000 };
    static constexpr double minSubtitleSize = 18.0;
    static constexpr double maxSubtitleSize = 56.0;
    static constexpr double minPlayerVolume = 0.0;
    static constexpr double maxPlayerVolume = 100.0;
    static constexpr qsizetype historyLimit = 100;

    // Without a channel the desktop host channel is used.
    explicit AppController(std::unique_ptr<DeviceChannel> channel = {}, QObject *parent = nullptr);
    ~AppController() override;

    // --- State (declaration order and initial values as every screen expects them) ---
    std::unique_ptr<PreferenceStore> prefs; // set by `initialize` before any use
    HttpTransport *httpClient = nullptr;    // every panel request goes through it
    QString deviceMac;
    QString deviceSecret;
    QString recoveryKey;
    QString panelUrl; // empty: no panel requests at all
    QString mode = QStringLiteral("auto");
    QString subtitleLanguage = QStringLiteral("pt-PT");
    QString audioLanguage = QStringLiteral("pt");
    qint64 bufferMegabytes = 32;
    double subtitleSize = 28.0;
    bool isTv = false;
    bool busy = false;
    bool ready = false;
    bool adultUnlocked = false;
    bool resumeOnLaunch = true;
    bool resumeAttempted = false;
    QString parentalPin;
    QString lastChannelId;
    QString lastPlaylistId;
    qint64 pinFailures = 0;
    std::optional<QDateTime> pinLockedUntil;
    std::optional<QString> lastError;
    bool configured = false;
    std::optional<QJsonObject> promotion;
    QList<PlaylistEntry> playlists;
    QList<QJsonObject> messages;
    std::optional<QJsonObject> update;
    std::optional<QJsonObject> vpn;
    QString playerMode = QStringLiteral("internal");
    double playerVolume = 100.0;
    OrderedStringSet favorites;
    QStringList history;
    QTimer *activityTimer = nullptr;
    QString sessionId; // 32 lower-case hexadecimal digits, drawn at creation
    QString playbackId;
    QString playbackTitle;
    QString playbackKind;
    QString playbackState = QStringLiteral("idle");
    std::optional<QJsonObject> diagnostic;
    bool activityInFlight = false;

    // --- Services ---
    SecureStore &secureStore() { return *m_secureStore; }
    DeviceChannel &deviceChannel() { return *m_deviceChannel; }
    QTimer &refreshTimer() { return m_refreshTimer; }
    // The panel used when the profile names none (endpoint rule): the build's default panel. Tests
    // name their own panel here, or none ("").
    void setBuiltInPanelUrl(QString url) { m_builtInPanelUrl = std::move(url); }

    // --- Change notification ---
    // Calls every listener once, in the order in which they were added, then nothing else.
    void notifyListeners();
    // The listener is called on every notification until it is removed or `context` is destroyed.
    QMetaObject::Connection addListener(const QObject *context, std::function<void()> listener);
    void removeListener(const QMetaObject::Connection &listener);

    // --- Start-up ---
    // Loads settings, secure values and the identity, asks the host, sets `ready`, runs the first
    // configuration refresh and starts the periodic one. Throws when any loading step fails.
    QCoro::Task<void> initialize();
    // True for `mode` "box", the host's answer for "auto", false otherwise.
    bool isTvLayout() const;
    // Lets the host allow the orientations of the current layout.
    QCoro::Task<void> applyOrientationRule();

    // --- Settings ---
    QCoro::Task<void> updateSettings(SettingsChange change);
    QCoro::Task<void> setResumeOnLaunch(bool value);
    QCoro::Task<void> setPlayerVolume(double value);
    // `itemId` is the catalogue item's id; only its digest is kept.
    QCoro::Task<void> rememberLastChannel(QString itemId, QString playlistId);
    // Write the whole favourites set (insertion order) / history list as they stand.
    QCoro::Task<void> writeFavorites();
    QCoro::Task<void> writeHistory();

    // --- Identity ---
    // After a registration: a text "mac" of identifier form that differs from `deviceMac` becomes
    // the identifier and is stored with the unchanged secret; any other value is ignored. Throws
    // when the write fails (`deviceMac` has then already changed). True when adopted.
    QCoro::Task<bool> adoptDeviceMac(QJsonValue mac);

    // --- Panel (panel/) ---
    // One request to the panel: GET without `data`, POST with it; the decoded JSON of a status-200
    // answer. Throws Failure with the panel's "error" text, "Falha na ligação ao painel." or the
    // transport's text.
    QCoro::Task<QJsonValue> panelRequest(QString path, std::optional<JsonBody> data = std::nullopt);
    // Never throws: a failure is recorded in `lastError`.
    QCoro::Task<void> refreshConfiguration(bool registerDevice = false);
    void startPlayback(const QString &title, const QString &kind);
    void stopPlayback();
    void setPlaybackState(const QString &state);
    void recordDiagnostic(const QString &code, const QString &url, int attempt, const QString &playlistId,
                          const QString &stage = QStringLiteral("playback"));
    QCoro::Task<void> reportActivity(); // never throws
    QCoro::Task<void> markMessageRead(QString messageId);
    // Body {"playlistId": id}, or {} when `playlistId` is undefined or null; the panel's object.
    QCoro::Task<QJsonObject> requestPaymentDetails(QJsonValue playlistId = {});

    // --- Library (library/): favourites, history, parental PIN ---
    static constexpr qint64 pinFailureLimit = 5;
    static constexpr qint64 pinLockoutSeconds = 60;
    // Adds the id at the end of the favourites or removes it; writes the set, then notifies.
    QCoro::Task<void> toggleFavorite(QString itemId);
    // Moves the id to the front of the history (at most 100 ids) and writes it; no notification.
    QCoro::Task<void> recordHistory(QString itemId);
    // True for the right PIN outside a lockout; the fifth wrong entry in a row locks entries for a
    // minute. `now` is the clock reading (tests pass their own).
    bool checkPin(const QString &entered, const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Stores a four-digit PIN in the secure store, then locks. Throws "Usa quatro algarismos."
    // for any other text, or the store's Failure.
    QCoro::Task<void> setPin(QString pin);
    // Clears `adultUnlocked` and notifies, when it was set.
    void lock();

    // Property readers for the views.
    bool isReady() const { return ready; }
    bool isBusy() const { return busy; }
    QString deviceMacText() const { return deviceMac; }

Q_SIGNALS:
    // Emitted by `notifyListeners`.
    void changed();

private:
    QCoro::Task<void> restorePromotion();
    QCoro::Task<void> readHostIdentity(std::optional<QString> &offeredMac);
    QCoro::Task<void> loadOrCreateIdentity(std::optional<QString> offeredMac);
    QCoro::Task<void> settlePanelUrl();
    void readSettings();
    QCoro::Task<void> askHostForTv();
    QCoro::Task<void> periodicRefresh();
    HttpTransport &panelTransport(); // `httpClient`, made on first use
    void scheduleActivityReport();

    std::unique_ptr<DeviceChannel> m_deviceChannel;
    std::unique_ptr<SecureStore> m_secureStore;
    QString m_builtInPanelUrl;
    QTimer m_refreshTimer;
};
