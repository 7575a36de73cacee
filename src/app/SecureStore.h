#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

// The secure key-value store. Its values live in one of two places, chosen once per profile at
// start-up (see SecretsLocation.h) and then kept:
// - the platform's keychain (Windows Credential Manager, the Secret Service on Linux) under the
//   service "OrvoPlayer";
// - on a machine with no keychain service, an owner-only (0600) file "OrvoPlayer.secrets" beside
//   the preferences, in the user's config folder.
// A store on the keychain never turns to the file by itself: a keychain that refuses or does not
// answer in time is a failure, so a device never gets a second identity behind the viewer's back.
// Values left in the file by an earlier run are still read while the keychain lacks them, and each
// value written to the keychain leaves the file.
//
// `read` and `write` throw Failure when the place in use cannot be read or written; a missing key
// reads as nullopt.
class SecureStore
{
public:
    static constexpr auto serviceName = "OrvoPlayer";

    enum class Location { Keychain, File };

    // What one keychain read found.
    enum class KeychainState {
        Answered, // the keychain answered: a value, or none for this key
        Absent, // no keychain service exists here (no session bus, no secret service)
        Failed, // a keychain exists but refused, failed or did not answer in time
    };
    struct KeychainRead
    {
        KeychainState state = KeychainState::Failed;
        std::optional<QString> value;
    };

    // `fallbackFile` overrides the file's location (tests). The program settles the location at
    // start-up before the first read; a store used without that (tests) keeps to the file.
    explicit SecureStore(Location location = Location::File, QString fallbackFile = {});

    Location location() const { return m_location; }
    void setLocation(Location location) { m_location = location; }

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);

    // The keychain's own answer for `key`, whatever the location; never throws.
    QCoro::Task<KeychainRead> readKeychain(QString key);
    // Writes `value` into the keychain and nowhere else (the file keeps its copy); throws Failure.
    QCoro::Task<void> copyToKeychain(QString key, QString value);
    // Every value of the file (empty when there is none); throws Failure when it is damaged.
    QJsonObject fileValues() const;
    // Removes the file once its values are kept elsewhere.
    void removeFile() const;

    QString fallbackFile() const { return m_fallbackFile; }
    bool usesFallbackFile() const { return m_location == Location::File; }

    // How long a keychain may take to answer before it counts as failed (tests shorten it).
    void setKeychainDeadline(std::chrono::milliseconds deadline) { m_keychainDeadline = deadline; }

    static QString defaultFallbackFile();

private:
    void writeFallback(const QJsonObject &values) const;

    Location m_location;
    QString m_fallbackFile;
    std::chrono::milliseconds m_keychainDeadline { 20000 };
};
