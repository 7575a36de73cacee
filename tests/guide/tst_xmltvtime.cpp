/*
 * Checks parseXmltvTime, which turns a guide's time stamp into an instant in UTC or gives nothing.
 * Each row pairs a stamp with its ISO form, and one test function compares them. The rows show
 * that fourteen digits are required at the very start, while what follows is read leniently.
 */
#include "guide/XmltvTime.h"

#include <QTest>

class TestXmltvTime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsStamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // ISO in UTC, empty for nothing

        QTest::newRow("offset plus one hour") << u"20250315183000 +0100"_qs << u"2025-03-15T17:30:00Z"_qs;
        // A negative offset is added to reach UTC: 18:30 plus 3:30 is 22:00.
        QTest::newRow("offset minus three and a half hours") << u"20250315183000 -0330"_qs << u"2025-03-15T22:00:00Z"_qs;
        QTest::newRow("no offset is UTC") << u"20250315183000"_qs << u"2025-03-15T18:30:00Z"_qs;
        QTest::newRow("offset without blank") << u"20250315183000+0100"_qs << u"2025-03-15T17:30:00Z"_qs;
        QTest::newRow("several blanks and trailing text") << u"20250315183000 \t +0100 CET"_qs << u"2025-03-15T17:30:00Z"_qs;
        QTest::newRow("non-breaking space before offset") << u"20250315183000\u00a0+0100"_qs << u"2025-03-15T17:30:00Z"_qs;
        // An offset needs four digits. With fewer it is ignored and the stamp counts as UTC
        // instead of being rejected.
        QTest::newRow("incomplete offset ignored") << u"20250315183000 +01"_qs << u"2025-03-15T18:30:00Z"_qs;
        QTest::newRow("Z suffix ignored") << u"20250315183000Z"_qs << u"2025-03-15T18:30:00Z"_qs;
        QTest::newRow("offset crosses midnight") << u"20250101003000 +0100"_qs << u"2024-12-31T23:30:00Z"_qs;
        // Fields out of range carry over into the next larger one instead of failing; zero counts
        // backwards.
        QTest::newRow("month 13 rolls into next year") << u"20251301000000"_qs << u"2026-01-01T00:00:00Z"_qs;
        QTest::newRow("month 0 is December before") << u"20250001120000"_qs << u"2024-12-01T12:00:00Z"_qs;
        QTest::newRow("day 0 is last day of month before") << u"20250300000000"_qs << u"2025-02-28T00:00:00Z"_qs;
        QTest::newRow("day 30 of February") << u"20240230000000"_qs << u"2024-03-01T00:00:00Z"_qs;
        QTest::newRow("hour 24 is next day") << u"20250228240000"_qs << u"2025-03-01T00:00:00Z"_qs;
        // 60 minutes make 01:00:00, and 99 more seconds make 01:01:39.
        QTest::newRow("minute 60 and second 99") << u"20250101006099"_qs << u"2025-01-01T01:01:39Z"_qs;
        // Month 99 is 98 months after January 2025: eight years and two months, so March 2033.
        QTest::newRow("month 99") << u"20259901000000"_qs << u"2033-03-01T00:00:00Z"_qs;
        QTest::newRow("leap day") << u"20240229120000"_qs << u"2024-02-29T12:00:00Z"_qs;
        QTest::newRow("before 1970") << u"19691231235959"_qs << u"1969-12-31T23:59:59Z"_qs;

        QTest::newRow("dashes and colons") << u"2025-03-15 18:30:00"_qs << QString();
        QTest::newRow("thirteen digits") << u"2025031518300"_qs << QString();
        QTest::newRow("leading blank") << u" 20250315183000"_qs << QString();
        // Fourteen characters that Unicode counts as digits, yet only ASCII digits are accepted.
        QTest::newRow("non-ASCII digits") << u"\u0662\u0660\u0662\u0665\u0660\u0663\u0661\u0665\u0661\u0668\u0663\u0660\u0660\u0660"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void readsStamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QDateTime> instant = parseXmltvTime(text);
        // Returns early, since an absent value must not be dereferenced below.
        if (expected.isEmpty()) {
            QVERIFY(!instant);
            return;
        }
        QVERIFY(instant);
        // Checked apart from the text, so the result must itself be held in UTC.
        QCOMPARE(instant->timeSpec(), Qt::UTC);
        QCOMPARE(instant->toString(Qt::ISODate), expected);
    }
};

QTEST_GUILESS_MAIN(TestXmltvTime)
#include "tst_xmltvtime.moc"
