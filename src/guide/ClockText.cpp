/*
 * Shows instants in the system's time zone; invalid ones give empty text.
 */
#include "guide/ClockText.h"

QString clockText(const QDateTime &instant)
{
    return instant.toLocalTime().toString(QStringLiteral("HH:mm"));
}
