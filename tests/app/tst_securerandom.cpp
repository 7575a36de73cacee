/*
 * Checks that randomHex gives two lower-case hex digits per byte, so 32 bytes make 64 characters,
 * that two calls differ, and that zero bytes give an empty string.
 */
#include "app/SecureRandom.h"

#include <QRegularExpression>
#include <QTest>

class TestSecureRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hexHasTwoLowerCaseDigitsPerByte()
    {
        static const QRegularExpression lowerHex(QStringLiteral("^[0-9a-f]{64}$"));
        const QString first = randomHex(32);
        QVERIFY(lowerHex.match(first).hasMatch());
        QVERIFY(first != randomHex(32));
        QCOMPARE(randomHex(0), QString());
    }
};

QTEST_GUILESS_MAIN(TestSecureRandom)
#include "tst_securerandom.moc"
