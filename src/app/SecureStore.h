#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// The secure key-value store: the platform's keychain (Windows Credential Manager, the Secret
// Service on Linux) under the service "OrvoPlayer".
//
// Where no keychain service answers (a headless Linux box with no secret service, or one that has
// not answered within 20 seconds, such as a locked keyring whose prompt cannot be shown), the values are
// kept instead in an owner-only (0600) file "OrvoPlayer.secrets" beside the preferences, in the
// user's config folder. Once a keychain answers, values found only in that file are still read,
// and each value written to the keychain is removed from the file.
//
// `read` and `write` throw Failure when the keychain refuses (access denied) or the file cannot be
// read or written; a missing key reads as nullopt.
class SecureStore
{
public:
    static constexpr auto serviceName = "OrvoPlayer";

    // `fallbackFile` overrides the fallback file's location (tests).
    explicit SecureStore(QString fallbackFile = {});

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);

    QString fallbackFile() const { return m_fallbackFile; }
    // True once a keychain call has shown that no keychain service answers in this run.
    bool usesFallbackFile() const { return m_keychainUnavailable; }

    static QString defaultFallbackFile();

private:
    QJsonObject readFallback() const;
    void writeFallback(const QJsonObject &values) const;

    QString m_fallbackFile;
    bool m_keychainUnavailable = false;
};
