/*
 * Builds the title and text of the notice, with one wording for a list that has ended and another
 * for one about to end.
 */
#include "library/ExpiryNotice.h"

ExpiryNotice ExpiryNotice::forRemaining(qint64 remainingSeconds, const QString &name)
{
    if (remainingSeconds <= 0) {
        return { QStringLiteral("A tua lista terminou"),
                 QStringLiteral("A lista “") % name
                     % QStringLiteral("” terminou. Pede os dados de pagamento para renovar.") };
    }
    // Rounds up: 86400 seconds give 1 day, 86401 give 2.
    const qint64 days = (remainingSeconds + 86399) / 86400;
    return { QStringLiteral("A tua lista está a terminar"),
             QStringLiteral("A lista “") % name % QStringLiteral("” termina dentro de ") % QString::number(days)
                 % QStringLiteral(" dia(s).") };
}
