#pragma once

#include <QString>

// Paths of the panel's device API. Identifiers are inserted as URI components: "AA:BB:…" is sent
// as "AA%3ABB%3A…", and a message id can never add a path segment or a query.
QString devicePath(const QString &deviceMac, const QString &suffix); // "/api/device/<mac><suffix>"
QString uriComponent(const QString &text);
// "/api/device/<mac>/messages/<id>/read"; empty for an id that would name another path ("", ".", "..").
QString messageReadPath(const QString &deviceMac, const QString &messageId);
