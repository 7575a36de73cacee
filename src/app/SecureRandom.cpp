/*
 * Draws random bytes from the system generator and spells them out as hexadecimal text.
 */
#include "SecureRandom.h"

#include <QRandomGenerator>

QString randomHex(int count)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        const quint32 byte = QRandomGenerator::system()->bounded(256u);
        // High half first: 0x3A becomes "3a".
        text.append(QLatin1Char(digits[byte >> 4]));
        text.append(QLatin1Char(digits[byte & 0xF]));
    }
    return text;
}
