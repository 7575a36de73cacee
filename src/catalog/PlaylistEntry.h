#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One playlist assigned by the panel, kept exactly as the panel sent it ("id", "name", "type",
// "url", "host", "hosts", "username", "password", "epgUrl", "expires", ...).
using PlaylistEntry = QJsonObject;

// Text form of a JSON value, wherever a provider or panel field becomes text: strings as they
// are, integers in decimal, null (and a missing member) as "null", booleans as "true"/"false",
// numbers as catalog/JsonNumber.h writes them, arrays and objects as compact JSON. A value held
// here is a signed 64-bit integer at most: the readers of answers hand larger unsigned integers
// over as strings of their digits (readJsonKeepingIntegers).
QString jsonText(const QJsonValue &value);
