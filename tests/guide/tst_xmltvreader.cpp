/*
 * Checks parseXmltv against small documents built in memory, with the clock held at noon UTC on 1
 * June 2025. The helpers wrap a body in a tv root, build programme elements and reduce a result to
 * its titles, so a test spells out little more than the part it is about. Functions ending in
 * _data fill a table, and Qt Test runs the function of the same name once for each row. The cases
 * cover which programmes are kept, how names and texts are gathered, sorting, failures and byte
 * input. The tests share nothing but the constant clock, so they can run in any order.
 */
#include "guide/XmltvReader.h"
#include "net/Failure.h"

#include <QTest>

namespace {

// Stamps in the tests are to be read against this instant. A programme is kept when it stops at or
// after it and starts no later than 24 hours after it, at noon on 2 June.
const QDateTime noon = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// The body goes in unescaped, so a test can pass markup, references or stray characters exactly as
// the parser is to see them.
QString document(const QString &body)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"_qs + body + u"</tv>\n"_qs;
}

// The four values are replaced by a single arg() call, so a percent sign followed by a digit
// inside one of them is not taken for another marker.
QString programme(const QString &channel, const QString &start, const QString &stop, const QString &inner)
{
    return u"<programme start=\"%1\" stop=\"%2\" channel=\"%3\">%4</programme>\n"_qs.arg(start, stop, channel, inner);
}

// The text is not escaped. The tests for a stray ampersand and for declared entities depend on
// that.
QString titled(const QString &title)
{
    return u"<title lang=\"pt\">"_qs + title + u"</title>"_qs;
}

// Keeps the order of the list, so comparing the titles checks sorting and filtering at once.
QStringList titlesOf(const GuideProgrammeList &programmes)
{
    QStringList titles;
    for (const GuideProgramme &programme : programmes)
        titles.append(programme.title());
    return titles;
}

} // namespace

class TestXmltvReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsTheComingDay_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("kept");

        // A stop of 11:59:59 is one second too early, while the 12:00:00 of the next row equals
        // the clock and is kept: the bound on the stop includes its end.
        QTest::newRow("ended one second ago") << u"20250601110000"_qs << u"20250601115959"_qs << false;
        QTest::newRow("ends exactly now") << u"20250601110000"_qs << u"20250601120000"_qs << true;
        QTest::newRow("running now") << u"20250601113000"_qs << u"20250601123000"_qs << true;
        // The start has no lower bound. What counts for a programme already running is that its
        // stop has not passed.
        QTest::newRow("started two days ago, ends tomorrow") << u"20250530120000"_qs << u"20250602080000"_qs << true;
        // The bound on the start is inclusive as well: 12:00:00 on the next day is kept and
        // 12:00:01 is not, though both rows stop at the same time.
        QTest::newRow("starts exactly in 24 hours") << u"20250602120000"_qs << u"20250602130000"_qs << true;
        QTest::newRow("starts 24 hours and one second from now") << u"20250602120001"_qs << u"20250602130000"_qs << false;
        QTest::newRow("offsets count") << u"20250601140000 +0200"_qs << u"20250601143000 +0200"_qs << true;
        // 12:59:59 at +0100 is 11:59:59 UTC, just before the clock. Read without its offset, the
        // same stamp would be kept.
        QTest::newRow("offset moves it into the past") << u"20250601125959 +0100"_qs << u"20250601125959 +0100"_qs << false;
        // The stop alone would qualify, so this row shows that an unreadable start drops the
        // programme instead of counting as some early time.
        QTest::newRow("unreadable start") << u"2025-06-01 12:00"_qs << u"20250601130000"_qs << false;
        QTest::newRow("empty stop") << u"20250601120000"_qs << QString() << false;
    }
    void keepsTheComingDay()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(bool, kept);
        const GuideProgrammeList programmes
            = parseXmltv(document(programme(u"c"_qs, start, stop, titled(u"P"_qs))), noon);
        // The document holds a single programme, so the size alone tells whether it was kept.
        QCOMPARE(programmes.size(), kept ? 1 : 0);
    }

    void missingTimeAttributesSkipOnlyThatProgramme()
    {
        // The two incomplete programmes stand before the good one, so reading has to go on past
        // both of them instead of failing the document.
        const QString xml = document(u"<programme stop=\"20250601130000\" channel=\"c\"><title>no start</title></programme>"
                                     "<programme start=\"20250601120000\" channel=\"c\"><title>no stop</title></programme>"_qs
                                     + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"ok"_qs)));
        QCOMPARE(titlesOf(parseXmltv(xml, noon)), QStringList { u"ok"_qs });
    }

    void nowIsComparedToTheMillisecond()
    {
        const QString xml = document(programme(u"c"_qs, u"20250601110000"_qs, u"20250601120000"_qs, titled(u"P"_qs)));
        // Stamps carry whole seconds but the clock does not: at 12:00:00.001 a stop of 12:00:00 is
        // already past, so the clock must not be cut to seconds before comparing.
        QCOMPARE(parseXmltv(xml, noon.addMSecs(1)).size(), 0);
        QCOMPARE(parseXmltv(xml, noon).size(), 1);
    }

    void fillsEveryField()
    {
        // The times carry +0100, so 12:30 and 14:00 must come back as 11:30 and 13:00 UTC. The
        // ampersand in the description is written as a reference and must come back decoded.
        const QString xml = document(
            u"<channel id=\"rtp1.pt\"><display-name>RTP 1</display-name></channel>"_qs
            + programme(u"rtp1.pt"_qs, u"20250601123000 +0100"_qs, u"20250601140000 +0100"_qs,
                        u"<title>Telejornal</title><desc lang=\"pt\">Notícias &amp; análise</desc>"_qs));
        const GuideProgrammeList programmes = parseXmltv(xml, noon);
        QCOMPARE(programmes.size(), 1);
        const GuideProgramme &p = programmes.first();
        QCOMPARE(p.channelName(), u"RTP 1"_qs);
        QCOMPARE(p.channelId(), u"rtp1.pt"_qs);
        QCOMPARE(p.title(), u"Telejornal"_qs);
        QCOMPARE(p.description(), u"Notícias & análise"_qs);
        QCOMPARE(p.start(), QDateTime(QDate(2025, 6, 1), QTime(11, 30), Qt::UTC));
        QCOMPARE(p.stop(), QDateTime(QDate(2025, 6, 1), QTime(13, 0), Qt::UTC));
        // QDateTime's equality compares instants whatever their time spec, so the comparisons
        // above would also pass for local times. UTC needs its own check.
        QCOMPARE(p.start().timeSpec(), Qt::UTC);
    }

    void channelNamesAndTheirFallbacks_data()
    {
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("programmeChannel"); // attribute text; "-" for no attribute
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");

        QTest::newRow("display name") << u"<channel id=\"a\"><display-name>Alfa</display-name></channel>"_qs << u"a"_qs << u"Alfa"_qs << u"a"_qs;
        // Within one channel element the first display name wins, whatever its language, and an
        // icon ahead of it does not get in the way.
        QTest::newRow("first display name counts")
            << u"<channel id=\"a\"><icon src=\"x\"/><display-name lang=\"pt\">Alfa</display-name><display-name lang=\"en\">Alpha</display-name></channel>"_qs
            << u"a"_qs << u"Alfa"_qs << u"a"_qs;
        QTest::newRow("no display name: its id") << u"<channel id=\"a\"><icon src=\"x\"/></channel>"_qs << u"a"_qs << u"a"_qs << u"a"_qs;
        // An empty element still counts as a name, unlike the row above, where there is none and
        // the id takes its place.
        QTest::newRow("empty display name stays empty") << u"<channel id=\"a\"><display-name/></channel>"_qs << u"a"_qs << QString() << u"a"_qs;
        QTest::newRow("no channel element: the id") << QString() << u"sem.canal"_qs << u"sem.canal"_qs << u"sem.canal"_qs;
        // Without the attribute both name and id are empty; the one declared channel is not used
        // as a guess.
        QTest::newRow("no channel attribute") << u"<channel id=\"a\"><display-name>Alfa</display-name></channel>"_qs << u"-"_qs << QString() << QString();
        // Between two channel elements with the same id the last one wins, the reverse of the rule
        // for display names inside one element.
        QTest::newRow("a later channel replaces the name")
            << u"<channel id=\"a\"><display-name>Velho</display-name></channel><channel id=\"a\"><display-name>Novo</display-name></channel>"_qs
            << u"a"_qs << u"Novo"_qs << u"a"_qs;
        QTest::newRow("channel nested deeper")
            << u"<lista><channel id=\"a\"><display-name>Alfa</display-name></channel></lista>"_qs << u"a"_qs << u"Alfa"_qs << u"a"_qs;
        // Channel with a capital letter is some other element, so nothing names the id and the
        // programme falls back to it.
        QTest::newRow("names compared exactly") << u"<Channel id=\"a\"><display-name>Alfa</display-name></Channel>"_qs << u"a"_qs << u"a"_qs << u"a"_qs;
        // Text inside nested markup belongs to the name, and angle brackets in CDATA are plain
        // characters, not a tag.
        QTest::newRow("display name with markup and CDATA")
            << u"<channel id=\"a\"><display-name>Canal <b>Um</b><![CDATA[ <HD>]]></display-name></channel>"_qs << u"a"_qs << u"Canal Um <HD>"_qs << u"a"_qs;
        // The blank stands alone between two elements. If such a piece were dropped the name would
        // be "CanalUm".
        QTest::newRow("display name with blanks between elements")
            << u"<channel id=\"a\"><display-name><b>Canal</b> <i>Um</i></display-name></channel>"_qs << u"a"_qs << u"Canal Um"_qs << u"a"_qs;
    }
    void channelNamesAndTheirFallbacks()
    {
        QFETCH(QString, channels);
        QFETCH(QString, programmeChannel);
        QFETCH(QString, name);
        QFETCH(QString, id);
        // A dash is used because an empty string would mean an attribute that is present but
        // empty, which is another case than no attribute at all.
        const QString attribute = programmeChannel == u"-"_qs ? QString() : u" channel=\"%1\""_qs.arg(programmeChannel);
        // arg() applies to the literal only, not to the sum, so the channels text is never
        // searched for markers.
        const QString xml = document(channels
                                     + u"<programme start=\"20250601120000\" stop=\"20250601130000\"%1><title>P</title></programme>"_qs.arg(attribute));
        const GuideProgrammeList programmes = parseXmltv(xml, noon);
        QCOMPARE(programmes.size(), 1);
        // An empty and a null QString compare equal, so the rows that expect QString() accept
        // either.
        QCOMPARE(programmes.first().channelName(), name);
        QCOMPARE(programmes.first().channelId(), id);
    }

    void channelsAfterProgrammesStillNameThem()
    {
        // When the programme is read its channel has no name yet, so the name has to be looked up
        // later and the id must not be settled on too early.
        const QString xml = document(programme(u"a"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"P"_qs))
                                     + u"<channel id=\"a\"><display-name>Alfa</display-name></channel>"_qs);
        QCOMPARE(parseXmltv(xml, noon).first().channelName(), u"Alfa"_qs);
    }

    void titlesAndDescriptions_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        // "Programa" is the title given when there is no title element. The next row sets the
        // limit: a title that is present but empty stays empty and does not get it.
        QTest::newRow("no title") << u"<desc>d</desc>"_qs << u"Programa"_qs << u"d"_qs;
        QTest::newRow("empty title stays empty") << u"<title/>"_qs << QString() << QString();
        QTest::newRow("first of two languages") << u"<title lang=\"pt\">Futebol</title><title lang=\"en\">Football</title>"_qs << u"Futebol"_qs << QString();
        // The first description wins even with a title between the two, so the rule does not
        // depend on the elements being neighbours.
        QTest::newRow("first of two descriptions") << u"<desc>um</desc><title>T</title><desc>dois</desc>"_qs << u"T"_qs << u"um"_qs;
        QTest::newRow("CDATA title") << u"<title><![CDATA[Tom & Jerry <1>]]></title>"_qs << u"Tom & Jerry <1>"_qs << QString();
        // Pieces are joined in document order from every level: A, then B and C from inside the
        // markup, D from CDATA, and E after it.
        QTest::newRow("text at any depth") << u"<title>A<i>B<b>C</b></i><![CDATA[D]]>E</title>"_qs << u"ABCDE"_qs << QString();
        // Named, decimal and hexadecimal references are decoded: 233 is é and hexadecimal 20AC is
        // €.
        QTest::newRow("entities and references") << u"<title>P&amp;B &lt;&#233;&#x20AC;&gt;</title>"_qs << u"P&B <é€>"_qs << QString();
        QTest::newRow("text is not trimmed") << u"<title>  dois espaços  </title>"_qs << u"  dois espaços  "_qs << QString();
        QTest::newRow("blank title kept") << u"<title> </title>"_qs << u" "_qs << QString();
        // Only direct children of the programme count. The title inside extra is passed over, so
        // the default title is used.
        QTest::newRow("title of a nested element is not the programme's") << u"<extra><title>X</title></extra>"_qs << u"Programa"_qs << QString();
        QTest::newRow("upper-case name is another element") << u"<Title>X</Title>"_qs << u"Programa"_qs << QString();
        QTest::newRow("comments are not text") << u"<title>A<!-- nota -->B</title>"_qs << u"AB"_qs << QString();
        QTest::newRow("non-Latin text") << u"<title>Новости 新闻 😀</title>"_qs << u"Новости 新闻 😀"_qs << QString();
        // The text between the two inner elements is a single blank. Skipping pieces made only of
        // blanks would give "A xy".
        QTest::newRow("blank pieces between elements") << u"<title>A <b>x</b> <i>y</i></title>"_qs << u"A x y"_qs << QString();
        QTest::newRow("line break between elements") << u"<title><b>x</b>\n<i>y</i></title>"_qs << u"x\ny"_qs << QString();
        // Two blanks are expected before "fim": one ahead of the comment and one between the
        // comment and the instruction. Neither of these ends or trims the text.
        QTest::newRow("blank piece between a comment and an instruction")
            << u"<title>T</title><desc>Linha 2 <!-- nota --> <?pi x?>fim</desc>"_qs << u"T"_qs << u"Linha 2  fim"_qs;
        // A blank counts as text in CDATA too, and in the next row inside an element of its own.
        QTest::newRow("blank CDATA between elements") << u"<title><b>x</b><![CDATA[ ]]><i>y</i></title>"_qs << u"x y"_qs << QString();
        QTest::newRow("blank text inside a nested element") << u"<title>A<b> </b>B</title>"_qs << u"A B"_qs << QString();
    }
    void titlesAndDescriptions()
    {
        QFETCH(QString, inner);
        QFETCH(QString, title);
        QFETCH(QString, description);
        const GuideProgrammeList programmes
            = parseXmltv(document(programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, inner)), noon);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.first().title(), title);
        QCOMPARE(programmes.first().description(), description);
    }

    void deepNestingIsReadWithoutRecursion_data()
    {
        // A million nested elements: a guide of a few megabytes, a few kilobytes as gzip.
        constexpr int depth = 1000000;
        const QString open = u"<b>"_qs.repeated(depth);
        const QString close = u"</b>"_qs.repeated(depth);
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("channelName");
        QTest::addColumn<QString>("title");

        // There is text before, inside and after the nesting, so the reader must also come back up
        // through a million closing tags and still be in the title.
        QTest::newRow("title") << programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs,
                                            u"<title>A "_qs + open + u"fundo"_qs + close + u" B</title>"_qs)
                               << u"c"_qs << u"A fundo B"_qs;
        // Covers the same depth for the text of a channel, which is then joined to a programme of
        // ordinary shape.
        QTest::newRow("display name")
            << u"<channel id=\"c\"><display-name>"_qs + open + u"Canal"_qs + close + u"</display-name></channel>"_qs
                + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"P"_qs))
            << u"Canal"_qs << u"P"_qs;
        // Here the programme itself lies below a million unknown elements, so the search for
        // programmes must cope with the depth as well as the gathering of text.
        QTest::newRow("programme at the bottom")
            << open + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"P"_qs)) + close
            << u"c"_qs << u"P"_qs;
    }
    void deepNestingIsReadWithoutRecursion()
    {
        QFETCH(QString, body);
        QFETCH(QString, channelName);
        QFETCH(QString, title);
        const GuideProgrammeList programmes = parseXmltv(document(body), noon);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.first().channelName(), channelName);
        QCOMPARE(programmes.first().title(), title);
    }

    void lenientReading_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("title");
        const QString show = programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"Tom & Jerry"_qs));
        // An ampersand followed by a blank starts no reference. It is kept as text, where a strict
        // XML parser would reject the document.
        QTest::newRow("stray ampersand stays as written") << document(show) << u"Tom & Jerry"_qs;
        // Plain text after the closing tag of the root neither fails the document nor loses the
        // programme already read.
        QTest::newRow("text after the root element") << document(show) + u"fim\n"_qs << u"Tom & Jerry"_qs;
    }
    void lenientReading()
    {
        QFETCH(QString, xml);
        QFETCH(QString, title);
        const GuideProgrammeList programmes = parseXmltv(xml, noon);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.first().title(), title);
    }

    void sortsByChannelNameThenStart()
    {
        // Names compare by UTF-16 code units: "B" < "a" < "b" < "Á".
        QString body = u"<channel id=\"1\"><display-name>b</display-name></channel>"
                       "<channel id=\"2\"><display-name>B</display-name></channel>"
                       "<channel id=\"3\"><display-name>Á</display-name></channel>"
                       "<channel id=\"4\"><display-name>a</display-name></channel>"
                       "<channel id=\"5\"><display-name>a</display-name></channel>"_qs;
        // The programmes are added out of order, by channel as well as by time, so the expected
        // list can only come from sorting.
        body += programme(u"1"_qs, u"20250601140000"_qs, u"20250601150000"_qs, titled(u"b2"_qs));
        body += programme(u"3"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"Á1"_qs));
        body += programme(u"1"_qs, u"20250601120000"_qs, u"20250601140000"_qs, titled(u"b1"_qs));
        body += programme(u"2"_qs, u"20250601130000"_qs, u"20250601140000"_qs, titled(u"B2"_qs));
        body += programme(u"4"_qs, u"20250601150000"_qs, u"20250601160000"_qs, titled(u"a3"_qs));
        body += programme(u"2"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"B1"_qs));
        body += programme(u"5"_qs, u"20250601130000"_qs, u"20250601150000"_qs, titled(u"a2"_qs)); // same name, other id
        body += programme(u"4"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"a1"_qs));
        // Channels 4 and 5 are both named a, and their programmes mix by start: 12:00, 13:00 from
        // channel 5, then 15:00. The id therefore does not come before the start in the ordering.
        QCOMPARE(titlesOf(parseXmltv(document(body), noon)),
                 (QStringList { u"B1"_qs, u"B2"_qs, u"a1"_qs, u"a2"_qs, u"a3"_qs, u"b1"_qs, u"b2"_qs, u"Á1"_qs }));
    }

    void programmesAnywhereInDocumentOrder()
    {
        // The first programme lies inside another element and the second directly in the root;
        // both have to be found.
        const QString xml = document(u"<dia>"_qs + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"um"_qs))
                                     + u"</dia>"_qs + programme(u"c"_qs, u"20250601130000"_qs, u"20250601140000"_qs, titled(u"dois"_qs)));
        QCOMPARE(titlesOf(parseXmltv(xml, noon)), (QStringList { u"um"_qs, u"dois"_qs }));
    }

    void malformedDocumentsFail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not XML") << u"#EXTM3U\n#EXTINF:-1,Canal\nhttp://x/1.ts\n"_qs;
        // The channel is complete and only the end of the root is lacking, which must fail and not
        // return what was read so far.
        QTest::newRow("unclosed root") << u"<tv><channel id=\"a\"/>"_qs;
        QTest::newRow("mismatched tags") << u"<tv><programme></tv></programme>"_qs;
        QTest::newRow("bad attribute") << u"<tv><programme start=2025></programme></tv>"_qs;
    }
    void malformedDocumentsFail()
    {
        QFETCH(QString, text);
        try {
            parseXmltv(text, noon);
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so a
            // document that is accepted cannot pass unnoticed.
            QFAIL("no failure");
        } catch (const Failure &failure) {
            // Only the start of the message is compared, because the offset after it depends on
            // the document.
            QVERIFY2(failure.text().startsWith(u"XML error at offset "_qs), qPrintable(failure.text()));
        }
    }

    void declaredEntitiesAreNeverExpanded()
    {
        // A document type with internal entities (the "billion laughs" form) is skipped: references
        // to its entities stay as written and nothing grows.
        QString entities = u"<!ENTITY l0 \"ha\">"_qs;
        // Each entity refers ten times to the one before it, so l9 fully expanded would be l0
        // repeated 10^9 times, two billion characters.
        for (int i = 1; i < 10; ++i)
            entities += u"<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">"_qs.arg(i).arg(i - 1);
        const QString xml = u"<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"http://127.0.0.1:9/xmltv.dtd\" ["_qs + entities
            + u"]><tv>"_qs + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"&l9;"_qs)) + u"</tv>"_qs;
        const GuideProgrammeList programmes = parseXmltv(xml, noon);
        QCOMPARE(programmes.size(), 1);
        // The reference comes back as its own four characters: not expanded, not dropped and not
        // an error.
        QCOMPARE(programmes.first().title(), u"&l9;"_qs);
    }

    void byteOrderMarkIsSkipped()
    {
        // The mark is put in front as three raw bytes after the document has been encoded, and so
        // comes before the XML declaration.
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF")
            + document(programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"P"_qs))).toUtf8();
        QCOMPARE(parseXmltv(bytes, TextEncoding::Utf8, noon).size(), 1);
    }

    // The bytes E7 and E3 are ç and ã in Latin-1 but do not form valid UTF-8 here, so following
    // the declaration would spoil the title.
    void latin1BytesAreRead()
    {
        // The declaration is not consulted: the caller has decided the encoding.
        const QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>")
            + programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, u"<title>Informa\xE7\xE3o</title>"_qs).toLatin1()
            + QByteArray("</tv>");
        QCOMPARE(parseXmltv(bytes, TextEncoding::Latin1, noon).first().title(), u"Informação"_qs);
    }

    void programmesOutliveTheirList()
    {
        // Declared outside the block so that it outlives the list it is copied from. The title is
        // read only after the list is gone, so the copy must not depend on it.
        GuideProgramme kept;
        {
            const GuideProgrammeList programmes = parseXmltv(
                document(programme(u"c"_qs, u"20250601120000"_qs, u"20250601130000"_qs, titled(u"fica"_qs))), noon);
            kept = programmes.first();
        }
        QCOMPARE(kept.title(), u"fica"_qs);
        // Four of the arguments are strings that the compiler cannot tell apart. The checks below
        // pin their order: channel name, title, description, channel id.
        const GuideProgramme made = GuideProgramme::make(u"Canal"_qs, u"Título"_qs, u"Texto"_qs, u"id"_qs, noon, noon.addSecs(60));
        QCOMPARE(made.channelName(), u"Canal"_qs);
        QCOMPARE(made.title(), u"Título"_qs);
        QCOMPARE(made.description(), u"Texto"_qs);
        QCOMPARE(made.channelId(), u"id"_qs);
        QCOMPARE(made.stop(), noon.addSecs(60));
    }
};

QTEST_GUILESS_MAIN(TestXmltvReader)
#include "tst_xmltvreader.moc"
