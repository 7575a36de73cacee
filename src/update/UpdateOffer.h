#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class AppController;

// The program's own version, as the panel compares it.
inline constexpr int currentVersionCode = 31;

// True for an address that parses, uses https, names a host and carries no user information.
bool isHttpsAddress(const QString &text);

// The offer made from the panel's update map: a copy of it with "versionCode", "version", "url"
// and "sha256" taken from the Windows members. Nothing unless the Windows version code is a number
// above ours, the Windows address is https and the digest is 64 hexadecimal digits.
std::optional<QJsonObject> validUpdate(const std::optional<QJsonObject> &update);

// The digest that vouches for an installer comes in the panel's answer, so an offer counts only
// when that answer came over https, or from this machine itself.
bool panelVouchesForUpdates(const QString &panelUrl);

// The offer the controller holds now, when its panel may make one.
std::optional<QJsonObject> currentUpdateOffer(const AppController &controller);
