#pragma once

#include <QString>
#include <QStringList>

// The history after viewing `id`: the id moves to (or enters at) the front, and the list keeps at
// most `limit` ids, most recent first.
QStringList historyWithRecord(QStringList history, const QString &id, qsizetype limit = 100);
