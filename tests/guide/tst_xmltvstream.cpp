// The guide read in pieces: wherever a download or the decompressor cuts the document, it reads as
// it does whole.
#include "guide/XmltvReader.h"
#include "net/Failure.h"

#include <QTest>
#include <functional>

namespace {

// Lies inside the 11:30 to 12:30 of the programme that the documents here contain, so it is never
// filtered out by time.
const QDateTime noon = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// Everything the reader gives back, as one text.
QString outcomeOf(const std::function<GuideProgrammeList()> &read)
{
    // The reader is fed inside the call, so a failure from any piece or from the end becomes text
    // as well. Failing documents can then be compared like good ones, offset included.
    try {
        QString outcome;
        for (const GuideProgramme &programme : read())
            outcome += programme.channelName() + u'|' + programme.title() + u'|' + programme.description()
                + u'|' + programme.channelId() + u'|' + programme.start().toString(Qt::ISODate) + u'\n';
        return outcome;
    } catch (const Failure &failure) {
        return u"failure: "_qs + failure.text();
    }
}

// Cuts are offsets into the document in ascending order. Each piece runs from the previous cut to
// the next and the rest follows last, so an empty list feeds the document in one go.
QString readInPieces(
    const QByteArray &document, const QList<qsizetype> &cuts, TextEncoding encoding = TextEncoding::Utf8)
{
    return outcomeOf([&] {
        // A new reader for each call, so nothing carries over from one way of cutting to the next.
        XmltvStreamReader reader(noon, encoding);
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            reader.feed(document.constData() + from, cut - from);
            from = cut;
        }
        reader.feed(document.constData() + from, document.size() - from);
        return reader.finish();
    });
}

QByteArray guide(const QByteArray &channel, const QByteArray &programmeInner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>" + channel
        + "<programme start=\"20250601113000 +0000\" stop=\"20250601123000\" channel=\"c\">" + programmeInner
        + "</programme></tv>\n";
}

} // namespace

class TestXmltvStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyCutReadsAsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected"); // channel name | title | description of the one programme

        const QByteArray named = "<channel id=\"c\"><display-name>Canal</display-name></channel>";
        QTest::newRow("entities and references")
            << guide(named, "<title>P&amp;B &#233;&#x20AC; &lt;x&gt; &quot;q&quot; &apos;</title>")
            << u"Canal|P&B é€ <x> \"q\" '|"_qs;
        // None of these is a complete reference: an unknown name, a letter among the digits, and
        // no digits at all. A cut inside one must not change that.
        QTest::newRow("stray ampersands stay as written")
            << guide(named, "<title>Tom & Jerry &am; &#12a; &#; &#x;</title>")
            << u"Canal|Tom & Jerry &am; &#12a; &#; &#x;|"_qs;
        // The text after the reference, "cd", is lost up to the next tag, and reading goes on with
        // "ef".
        QTest::newRow("reference to U+0000 ends its piece")
            << guide(named, "<title>ab&#0;cd<b>ef</b></title>") << u"Canal|abef|"_qs;
        // Of the three closing brackets the first is text and the other two end the section. The
        // reference inside stays as written.
        QTest::newRow("CDATA") << guide(named, "<title>x<![CDATA[ <y> &amp; ]]]>z</title>")
                               << u"Canal|x <y> &amp; ]z|"_qs;
        QTest::newRow("multi-byte UTF-8")
            << guide("<channel id=\"c\"><display-name>Canal Ó</display-name></channel>",
                   "<title>Notícias 新闻 😀</title>")
            << u"Canal Ó|Notícias 新闻 😀|"_qs;
        // A carriage return with a line feed becomes one line feed, and so does a lone carriage
        // return. A cut between the two must not make two of them.
        QTest::newRow("line ends") << guide(named, "<title>a\r\nb\rc\n</title><desc>\r\r\n</desc>")
                                   << u"Canal|a\nb\nc\n|\n\n"_qs;
        QTest::newRow("comments") << guide(named, "<!-- antes --><title>A<!-- x - y -->B<!---->C</title>")
                                  << u"Canal|ABC|"_qs;
        QTest::newRow("processing instructions")
            << guide(named, "<title>A<?pi x?>B<?q?>C</title>") << u"Canal|ABC|"_qs;
        // The tag in the quoted value and the brackets of the ignored section must not be taken
        // for the end of the document type.
        QTest::newRow("document type with an internal subset")
            << QByteArray("<!DOCTYPE tv [<!ENTITY a \"<b>\"><!-- c --><?p q?><![IGNORE[ x ]]>]>")
                + guide(named, "<title>&a;</title>")
            << u"Canal|&a;|"_qs;
        // The id and the channel attribute use different quotes, and both decode to "c&d", which
        // is how the name is found.
        QTest::newRow("attribute values")
            << QByteArray("<tv><channel id='c&amp;d'><display-name>Canal</display-name></channel>"
                          "<programme\r\nstart = \"20250601113000\"\tstop='20250601123000' "
                          "channel=\"c&amp;d\"><title>T</title></programme></tv>")
            << u"Canal|T|"_qs;
        QTest::newRow("byte order mark")
            << "\xEF\xBB\xBF" + guide(named, "<title>T</title>") << u"Canal|T|"_qs;
        // trimmed() removes the final line feed, so the document ends with the closing bracket of
        // the root.
        QTest::newRow("last byte closes the root")
            << guide(named, "<title>T</title>").trimmed() << u"Canal|T|"_qs;
        QTest::newRow("text after the root") << guide(named, "<title>T</title>") + "fim &" << u"Canal|T|"_qs;
        // An empty expectation, here and below, means that reading must fail.
        QTest::newRow("unclosed root") << guide(named, "<title>T</title>").replace("</tv>", "") << QString();
        QTest::newRow("mismatched tags") << guide(named, "<title>T</desc>") << QString();
        QTest::newRow("bad attribute") << guide(named, "<title a=1>T</title>") << QString();
        // The length is given because the literal holds a NUL, where the usual conversion would
        // stop: 7 + 1 + 1 + 8 = 17 bytes.
        QTest::newRow("NUL byte inside an element")
            << guide(named, QByteArray("<title>T\0</title>", 17)) << QString();
    }
    void everyCutReadsAsTheWhole()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        const QString whole = readInPieces(document, {});
        if (expected.isEmpty()) {
            QVERIFY2(whole.startsWith(u"failure: XML error at offset "_qs), qPrintable(whole));
        } else {
            // Only name, title and description are compared with the row. Channel id and start
            // take part in the comparisons with the whole.
            QCOMPARE(whole.section(u'|', 0, 2), expected);
        }
        for (qsizetype cut = 1; cut < document.size(); ++cut)
            QCOMPARE(readInPieces(document, { cut }), whole);
        // Two neighbouring cuts make a piece of a single byte, with something before and after it.
        for (qsizetype cut = 1; cut + 1 < document.size(); ++cut)
            QCOMPARE(readInPieces(document, { cut, cut + 1 }), whole);
        // Finally every byte is a piece of its own, so any state the reader needs has to survive
        // between calls.
        QList<qsizetype> bytes;
        for (qsizetype cut = 1; cut < document.size(); ++cut)
            bytes.append(cut);
        QCOMPARE(readInPieces(document, bytes), whole);
    }

    void latin1InPieces()
    {
        // The literal is split after ED because c is a hexadecimal digit and would otherwise be
        // read as part of the escape.
        const QByteArray document
            = guide("<channel id=\"c\"><display-name>Informa\xE7\xE3o</display-name></channel>",
                "<title>Not\xED" "cias &#233;</title>");
        const QString whole = readInPieces(document, {}, TextEncoding::Latin1);
        QCOMPARE(whole.section(u'|', 0, 1), u"Informação|Notícias é"_qs);
        for (qsizetype cut = 1; cut < document.size(); ++cut)
            QCOMPARE(readInPieces(document, { cut }, TextEncoding::Latin1), whole);
    }
};

QTEST_GUILESS_MAIN(TestXmltvStream)
#include "tst_xmltvstream.moc"
