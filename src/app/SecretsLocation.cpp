#include "app/SecretsLocation.h"

#include "app/PreferenceStore.h"
#include "app/SecureStore.h"
#include "net/Failure.h"

namespace {

using KeychainState = SecureStore::KeychainState;

const QString keychainText = QStringLiteral("keychain");
const QString fileText = QStringLiteral("file");

// Every key the program keeps in the secure store.
const QStringList secureKeys { QStringLiteral("orvo_identity"), QStringLiteral("orvo_connection_endpoint"),
    QStringLiteral("orvo_parental_pin") };

QCoro::Task<void> record(PreferenceStore &prefs, const QString &location)
{
    co_await prefs.setString(QString::fromLatin1(secretsLocationKey), location);
}

// The file's values go into a keychain that has just answered. The record turns to "keychain" only
// once every value is there, and the file goes only after that, so an interrupted move leaves
// either the file in force or the keychain with every value. A keychain that fails meanwhile
// leaves the file in force for this run.
QCoro::Task<void> moveIntoKeychain(SecureStore &store, PreferenceStore &prefs)
{
    const QJsonObject values = store.fileValues();
    try {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!it->isString())
                throw Failure(QStringLiteral("the secrets file holds a value that is not text"));
            co_await store.copyToKeychain(it.key(), it->toString());
        }
    } catch (const Failure &) {
        store.setLocation(SecureStore::Location::File);
        co_return;
    }
    co_await record(prefs, keychainText);
    store.setLocation(SecureStore::Location::Keychain);
    store.removeFile();
}

} // namespace

QCoro::Task<void> settleSecretsLocation(SecureStore &store, PreferenceStore &prefs)
{
    const std::optional<QString> recorded = prefs.getString(QString::fromLatin1(secretsLocationKey));
    if (recorded == keychainText) {
        // Asked once here, so that a keychain that cannot be read stops start-up before anything
        // else is read or written.
        const SecureStore::KeychainRead probe = co_await store.readKeychain(secureKeys.first());
        if (probe.state != KeychainState::Answered)
            throw Failure(QStringLiteral("the keychain that holds this device's secrets cannot be read"));
        store.setLocation(SecureStore::Location::Keychain);
        co_return;
    }
    if (recorded == fileText) {
        store.setLocation(SecureStore::Location::File);
        const SecureStore::KeychainRead probe = co_await store.readKeychain(secureKeys.first());
        if (probe.state == KeychainState::Answered)
            co_await moveIntoKeychain(store, prefs);
        co_return;
    }
    if (recorded)
        throw Failure(QStringLiteral("the secrets location recorded is not known"));

    // Nothing recorded:
    //   keychain answers, holds values             -> keychain (values left in the file still read)
    //   keychain answers, holds none               -> keychain, the file's values (if any) moved in
    //   no keychain service here                   -> file (a first start without a secret service)
    //   keychain fails, the file holds values      -> file (where the last runs kept them)
    //   keychain fails, the file holds none        -> failure: the identity may be in the keychain
    KeychainState state = KeychainState::Answered;
    bool keychainHoldsValues = false;
    for (const QString &key : secureKeys) {
        const SecureStore::KeychainRead answer = co_await store.readKeychain(key);
        if (answer.state != KeychainState::Answered) {
            state = answer.state;
            break;
        }
        keychainHoldsValues = keychainHoldsValues || answer.value.has_value();
    }
    const bool fileHoldsValues = !store.fileValues().isEmpty();
    if (state == KeychainState::Answered) {
        if (keychainHoldsValues) {
            co_await record(prefs, keychainText);
            store.setLocation(SecureStore::Location::Keychain);
        } else {
            co_await moveIntoKeychain(store, prefs);
        }
        co_return;
    }
    if (state == KeychainState::Absent || fileHoldsValues) {
        co_await record(prefs, fileText);
        store.setLocation(SecureStore::Location::File);
        co_return;
    }
    throw Failure(QStringLiteral("the keychain cannot be read and may hold this device's identity"));
}
