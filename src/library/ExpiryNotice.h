#pragma once

#include <QString>

// The expiring-list notice for a playlist named `name` with `remainingSeconds` left (the fraction
// dropped): announced within five days, counted in whole days rounded up.
struct ExpiryNotice
{
    static constexpr qint64 announceWithinSeconds = 432000;

    QString title;
    QString text;

    static bool isDue(qint64 remainingMilliseconds) { return remainingMilliseconds <= announceWithinSeconds * 1000; }
    static ExpiryNotice forRemaining(qint64 remainingSeconds, const QString &name);
};
