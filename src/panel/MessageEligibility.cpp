/*
 * Picks the next panel message to show by testing each in list order and stopping at the first
 * that passes. The caller adds the shown id to its set, which moves the next search on.
 */
#include "panel/MessageEligibility.h"

#include <QJsonValue>

bool isEligibleMessage(const QJsonObject &message, const QSet<QString> &shownMessageIds)
{
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (!id.isString() || shownMessageIds.contains(id.toString()))
        return false;
    const QJsonValue persistent = message.value(QStringLiteral("persistent"));
    const bool isPersistent = (persistent.isBool() && persistent.toBool())
        || (persistent.isDouble() && persistent.toDouble() == 1.0);
    const QJsonValue readAt = message.value(QStringLiteral("read_at"));
    // A persistent message with a "read_at" value still passes here, but the id test above limits
    // it to once per run.
    return isPersistent || readAt.isUndefined() || readAt.isNull();
}

std::optional<qsizetype> nextEligibleMessage(const QList<QJsonObject> &messages,
                                             const QSet<QString> &shownMessageIds)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (isEligibleMessage(messages.at(i), shownMessageIds))
            return i;
    }
    return std::nullopt;
}
