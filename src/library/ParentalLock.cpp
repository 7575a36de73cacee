// The controller's content-protection operations: PIN checks with their lockout, PIN changes and
// the lock.
#include "app/AppController.h"
#include "library/ContentProtection.h"
#include "net/Failure.h"

bool AppController::checkPin(const QString &entered, const QDateTime &now)
{
    // During a lockout even the right PIN is refused, and the attempt is not counted.
    if (pinLockedUntil && now < *pinLockedUntil)
        return false;
    if (entered == parentalPin) {
        pinFailures = 0;
        pinLockedUntil.reset();
        return true;
    }
    ++pinFailures;
    if (pinFailures < pinFailureLimit)
        return false;
    pinLockedUntil = now.addSecs(pinLockoutSeconds);
    // Counting starts afresh, so after the lockout the full number of tries is available again.
    pinFailures = 0;
    return false;
}

QCoro::Task<void> AppController::setPin(QString pin)
{
    if (!isPinText(pin))
        throw Failure(QStringLiteral("Usa quatro algarismos."));
    // Stored first: if the write throws, the PIN in memory and the unlocked state stay as they
    // were.
    co_await m_secureStore->write(QStringLiteral("orvo_parental_pin"), pin);
    parentalPin = pin;
    lock();
}

void AppController::lock()
{
    if (!adultUnlocked)
        return;
    adultUnlocked = false;
    notifyListeners();
}
