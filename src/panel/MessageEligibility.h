#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Whether the shell may show `message` now: its "id" is text and not yet shown in this run, and it
// is persistent ("persistent" true or the number 1) or still unread ("read_at" absent or null).
// A message without a text id can never be shown and never blocks the others.
bool isEligibleMessage(const QJsonObject &message, const QSet<QString> &shownMessageIds);

// The position of the first eligible message, in the panel's order.
std::optional<qsizetype> nextEligibleMessage(const QList<QJsonObject> &messages,
                                             const QSet<QString> &shownMessageIds);
