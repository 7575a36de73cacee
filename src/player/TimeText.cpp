/*
 * Splits a time into clock parts by whole-number division, dropping fractions: 3725.9 becomes 1
 * hour, 2 minutes and 5 seconds, written "1:02:05".
 */
#include "player/TimeText.h"

#include <cmath>

QString timeText(double seconds)
{
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 rest = total % 60;
    const QString tail = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return tail;
    return QString::number(hours) + QLatin1Char(':') + tail;
}
