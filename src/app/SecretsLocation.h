#pragma once

#include <QCoroTask>

class PreferenceStore;
class SecureStore;

// The preference that records where this profile's secrets live: "keychain" or "file". It is not
// a secret itself; it only keeps a device from looking for its identity in the wrong place.
inline constexpr auto secretsLocationKey = "secretsLocation";

// Settles where the secure store keeps its values for this run, before anything is read:
// - recorded "keychain": the keychain, and only it (one that cannot be read now fails start-up);
// - recorded "file": the file, unless a keychain answers now, in which case the file's values are
//   copied into it, the record turns to "keychain" and the file goes;
// - nothing recorded (a first start, or a profile kept by an earlier version): decided from what
//   the stores hold, see the table in the source.
// Throws Failure, having written nothing, when the record is unknown, when the recorded keychain
// cannot be read, or when nothing is recorded, the file holds nothing and a keychain exists that
// cannot be read: its values may be this device's identity, and guessing would give the device a
// second one.
QCoro::Task<void> settleSecretsLocation(SecureStore &store, PreferenceStore &prefs);
