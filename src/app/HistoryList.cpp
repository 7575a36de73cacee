/*
 * Puts an id first in its own copy of the list, dropping earlier occurrences and any excess tail.
 */
#include "app/HistoryList.h"

QStringList historyWithRecord(QStringList history, const QString &id, qsizetype limit)
{
    history.removeAll(id);
    history.prepend(id);
    if (history.size() > limit)
        history.resize(limit);
    return history;
}
