#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One playlist assigned by the panel, kept exactly as the panel sent it ("id", "name", "type",
// "url", "host", "hosts", "username", "password", "epgUrl", "expires", ...).
using PlaylistEntry = QJsonObject;

// Text form of a JSON value, wherever a provider or panel field becomes text: strings as they
// are, integers in decimal, null (and a missing member) as "null", booleans as "true"/"false",
// other numbers in their shortest decimal form, arrays and objects as compact JSON.
QString jsonText(const QJsonValue &value);
