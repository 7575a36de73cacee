/*
 * Feeds small playlists to the parser and compares the resulting items with expected titles,
 * kinds, groups, addresses, headers, channel numbers and archives. Most tests go through parse,
 * which fixes the base address; those about reading in stretches call parseM3uBatchInPieces with a
 * piece count, and those about raw bytes call parseM3uUtf8. A slot ending in _data fills the table
 * from which the slot of the same name fetches its columns, so column names and types must agree
 * in both. The tests share nothing but the constant base address, so none depends on another
 * having run first.
 */
#include "catalog/M3uParser.h"
#include "catalog/TextDecoding.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QUrl base(u"http://lists.example/path/list.m3u"_s);

QList<CatalogItem> parse(const QString &text)
{
    return parseM3u(text, base);
}

// A playlist with everything that carries over from line to line: groups met again far apart,
// header options, relative addresses (rewritten), entries without a description, group lines.
QByteArray mixedPlaylist(const char *lineEnd)
{
    // These header values are the defaults for live entries that name no catch-up of their own, so
    // a stretch that starts far from this line still needs them.
    QByteArray text = "#EXTM3U catchup=\"shift\" catchup-days=\"2\"\n";
    for (int i = 0; i < 240; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Hits 5, 42, 79, 116, 153, 190 and 227. Entry 190 comes right behind 189, whose option
        // line set a user agent, so a bare address also follows an entry with headers.
        if (i % 37 == 5) {
            text += "http://s.example/bare/" + n + ".ts\n"; // no description: a numbered title
            continue;
        }
        // The first half cycles through Grupo 0 to 6 and the second through 0 to 12. Old groups
        // thus come back far from where they were numbered, while Grupo 7 first turns up at i =
        // 124; a reading in stretches has to reconcile both. Multiples of 11 name no group at all.
        const QByteArray group = i % 11 == 0 ? QByteArray() : QByteArray("Grupo " + QByteArray::number(i < 120 ? i % 7 : i % 13));
        text += "#EXTINF:-1 tvg-id=\"c" + n + "\" tvg-logo=\"http://l.example/" + n + ".png\"";
        if (i % 5 == 0)
            text += " tvg-chno=\"" + QByteArray::number(100 + i) + "\"";
        // Entry 8 asks for 3 days and entry 40 for 0, which means no archive, while entry 9 names
        // none and falls back to the header's 2.
        if (i % 8 == 0)
            text += " catchup-days=\"" + QByteArray::number(i % 5) + "\"";
        if (i % 12 == 0)
            text += " catchup=\"append\" catchup-source=\"?t={utc}&n=" + n + "\"";
        if (!group.isEmpty())
            text += " group-title=\"" + group + "\"";
        text += ",Canal " + n + "\n";
        if (i % 9 == 0)
            text += "#EXTVLCOPT:http-user-agent=Agente " + n + "\n";
        // The group line stands between description and address, the place where it replaces the
        // entry's group-title.
        if (i % 23 == 0)
            text += "#EXTGRP:Ignorado\n";
        text += i % 6 == 0 ? QByteArray("media/" + n + ".mp4\n") : QByteArray("http://s.example/live/" + n + ".ts\n");
    }
    // Line ends are swapped once the text is complete, so the variants differ in nothing else and
    // must yield equal items.
    return text.replace("\n", lineEnd);
}

// Flattens each item to one line of text, so that a failed comparison of two lists shows the
// position and the differing fields instead of a bare inequality. A field left out here would go
// unchecked in the comparison of readings.
QStringList described(const QList<CatalogItem> &items)
{
    QStringList lines;
    for (const CatalogItem &item : items) {
        const CatalogItem::Fields f = item.fields();
        QStringList headers;
        for (auto it = f.headers.begin(); it != f.headers.end(); ++it)
            headers << it.key() + u'=' + it.value();
        // The category's name and its index are both written: two readings could agree on the
        // names and still number the groups differently.
        lines << QStringList { f.id, f.title, f.url, f.category, QString::number(f.categoryIndex), f.logo, f.kind,
                               f.epgChannelId, headers.join(u';'), f.channelNumber, f.archive.toText() }
                     .join(u'|');
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests, and runs a slot once per row when a _data slot has
// filled a table for it.
class TestM3uParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A large playlist is read in stretches on several threads; the items must be those of one reading.
    void readingInPiecesGivesTheSameItems_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pieces");
        // The piece counts are uneven on purpose of coverage: 2, 3, 7 and 64 put the cuts at
        // different places among the 240 entries, and with CR LF a cut must not leave half a line
        // end behind.
        for (const int pieces : { 2, 3, 7, 64 }) {
            QTest::addRow("LF, %d pieces", pieces) << mixedPlaylist("\n") << pieces;
            QTest::addRow("CR LF, %d pieces", pieces) << mixedPlaylist("\r\n") << pieces;
        }
        // One mark stands before the header line and one after the last line end. The explicit
        // QByteArray matches the column's declared type, which Qt Test checks when the value is
        // fetched.
        QTest::newRow("byte-order marks") << QByteArray("\xEF\xBB\xBF" + mixedPlaylist("\n") + "\xEF\xBB\xBF") << 4;
        QTest::newRow("lone CR: one piece") << mixedPlaylist("\r") << 4;
        // Without a description line there is no #EXTINF to cut at, yet asking for four pieces
        // must still give both addresses.
        QTest::newRow("no entry lines") << QByteArray("http://a.example/1.ts\nhttp://a.example/2.ts\n") << 4;
    }
    void readingInPiecesGivesTheSameItems()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, pieces);
        // The reading in one piece is the yardstick; expected values are not written out, since
        // other tests cover what single entries turn into.
        const CatalogBatchPointer whole = parseM3uBatchInPieces(text, base, std::nullopt, 1);
        const CatalogBatchPointer joined = parseM3uBatchInPieces(text, base, std::nullopt, pieces);
        QCOMPARE(described(itemsOfBatch(joined)), described(itemsOfBatch(whole)));
        // The items' text already covers names and indexes of the groups in use. Comparing the
        // size as well catches a group that joining added or repeated without an item pointing at
        // it.
        QCOMPARE(joined->categories.size(), whole->categories.size());
        QCOMPARE(joined->headerSets, whole->headerSets);
        QCOMPARE(joined->side, whole->side);
    }

    void readsTheAttributesOfAnEntry()
    {
        // The comma inside tvg-name must not end the attributes, and the title comes from the text
        // behind the real separator, not from tvg-name. The leading zeros of 007 are dropped,
        // giving channel 7.
        const auto items = parse(u"#EXTM3U url-tvg=\"http://g.example/guide.xml\"\n"
                                 "#EXTINF:-1 tvg-id=\"rtp1.pt\" tvg-name=\"RTP, 1\" tvg-logo=\"http://l.example/1.png\" "
                                 "group-title=\"Desporto\" tvg-chno=\"007\",Canal X\n"
                                 "http://s.example/live/1.ts\n"_s);
        QCOMPARE(items.size(), 1);
        const CatalogItem &item = items.first();
        QCOMPARE(item.title(), u"Canal X"_s);
        QCOMPARE(item.category(), u"Desporto"_s);
        QCOMPARE(item.logo(), u"http://l.example/1.png"_s);
        QCOMPARE(item.epgChannelId(), u"rtp1.pt"_s);
        QCOMPARE(item.channelNumber(), std::optional<quint32>(7));
        QCOMPARE(item.url(), u"http://s.example/live/1.ts"_s);
        QCOMPARE(item.id(), item.url());
        QCOMPARE(item.kind(), u"live"_s);
        QCOMPARE(item.categoryIndex(), 0);
        QVERIFY(!item.adult());
        QVERIFY(!item.hasPlaylist());
        QVERIFY(item.headers().isEmpty());
    }

    void channelNumbers_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("number"); // 0: none
        QTest::newRow("plain") << u" tvg-chno=\"12\""_s << 12;
        QTest::newRow("leading zeros") << u" tvg-chno=\"0042\""_s << 42;
        QTest::newRow("spaces around") << u" tvg-chno=\" 5 \""_s << 5;
        QTest::newRow("any letter case") << u" TVG-CHNO=\"3\""_s << 3;
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("empty") << u" tvg-chno=\"\""_s << 0;
        QTest::newRow("zero") << u" tvg-chno=\"0\""_s << 0;
        QTest::newRow("negative") << u" tvg-chno=\"-4\""_s << 0;
        // A fraction is refused outright here, unlike catchup-days, where 2.5 is cut down to 2.
        QTest::newRow("fraction") << u" tvg-chno=\"1.5\""_s << 0;
        QTest::newRow("words") << u" tvg-chno=\"dez\""_s << 0;
        QTest::newRow("past a million") << u" tvg-chno=\"1000001\""_s << 0;
        // Twenty nines exceed even an unsigned 64-bit number, so the digits must lead to no number
        // and not to a wrapped one.
        QTest::newRow("many digits") << u" tvg-chno=\"99999999999999999999\""_s << 0;
    }
    void channelNumbers()
    {
        QFETCH(QString, attribute);
        QFETCH(int, number);
        const auto items = parse(u"#EXTM3U\n#EXTINF:-1"_s + attribute + u",Canal\nhttp://s.example/1.ts\n"
                                 "#EXTINF:-1,Seguinte\nhttp://s.example/2.ts\n"_s);
        QCOMPARE(items.size(), 2);
        // value_or turns a missing number into 0, the column's mark for none.
        QCOMPARE(items.at(0).channelNumber().value_or(0), quint32(number));
        QCOMPARE(items.at(1).channelNumber(), std::nullopt); // an entry's number is its own
    }

    // An entry's catch-up attributes, with those it leaves out taken from the header line.
    void archives_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("attributes");
        // The days stand between form letter and source, so a shift archive of two days without a
        // source reads "s 2 " with the space at its end. An entry without an archive gives empty
        // text.
        QTest::addColumn<QString>("archive"); // its text form: form letter, days, source
        QTest::newRow("none") << QString() << QString() << QString();
        QTest::newRow("default with days") << QString()
                                           << u" catchup=\"default\" catchup-days=\"7\" catchup-source=\"http://a/{utc}\""_s
                                           << u"d 7 http://a/{utc}"_s;
        QTest::newRow("append") << QString() << u" catchup=\"append\" catchup-source=\"?s={utc}\" catchup-days=\"3\""_s
                                << u"a 3 ?s={utc}"_s;
        QTest::newRow("shift, letter case") << QString() << u" CATCHUP=\"Shift\" Catchup-Days=\"2\""_s << u"s 2 "_s;
        QTest::newRow("flussonic") << QString() << u" catchup=\"flussonic\" catchup-days=\"1\""_s << u"f 1 "_s;
        QTest::newRow("fs") << QString() << u" catchup=\"fs\" catchup-days=\"4\""_s << u"f 4 "_s;
        // With no form named, a source is treated as the complete address, hence the letter d, the
        // same as catchup="default".
        QTest::newRow("a source alone is the address") << QString() << u" catchup-source=\"http://a/{utc}\" catchup-days=\"2\""_s
                                                       << u"d 2 http://a/{utc}"_s;
        QTest::newRow("days left out: one") << QString() << u" catchup=\"shift\""_s << u"s 1 "_s;
        QTest::newRow("fraction of days") << QString() << u" catchup=\"shift\" catchup-days=\"2.5\""_s << u"s 2 "_s;
        QTest::newRow("zero days") << QString() << u" catchup=\"shift\" catchup-days=\"0\""_s << QString();
        QTest::newRow("words for days") << QString() << u" catchup=\"shift\" catchup-days=\"sete\""_s << QString();
        // Too many days are cut to 366 and the archive stays, whereas zero or unreadable days
        // remove it.
        QTest::newRow("days past a year") << QString() << u" catchup=\"shift\" catchup-days=\"99999\""_s << u"s 366 "_s;
        QTest::newRow("unknown form") << QString() << u" catchup=\"vod\" catchup-days=\"2\""_s << QString();
        QTest::newRow("default without a source") << QString() << u" catchup=\"default\" catchup-days=\"2\""_s << QString();
        // The entry carries no catch-up attribute of its own; form and days both come from the
        // header line.
        QTest::newRow("header for every channel") << u" catchup=\"shift\" catchup-days=\"5\""_s << QString() << u"s 5 "_s;
        QTest::newRow("entry's days over the header's") << u" catchup=\"shift\" catchup-days=\"5\""_s
                                                        << u" catchup-days=\"2\""_s << u"s 2 "_s;
        // Each attribute falls back separately: form and source come from the entry, while the 5
        // days, which it leaves out, come from the header.
        QTest::newRow("entry's form over the header's") << u" catchup=\"shift\" catchup-days=\"5\""_s
                                                        << u" catchup=\"append\" catchup-source=\"?u={utc}\""_s
                                                        << u"a 5 ?u={utc}"_s;
    }
    void archives()
    {
        QFETCH(QString, header);
        QFETCH(QString, attributes);
        QFETCH(QString, archive);
        // One text holds a live channel and a film under the same header. In the rows with header
        // defaults this shows that the defaults stop at live channels.
        const QString text = u"#EXTM3U"_s + header + u"\n#EXTINF:-1"_s + attributes
            + u",Canal\nhttp://s.example/1.ts\n#EXTINF:-1 tvg-type=\"movie\","_s + attributes + u"Filme\nhttp://s.example/f.mp4\n"_s;
        // Two entries allow a cut between them, so the same expectations are checked with and
        // without one.
        for (const int pieces : { 1, 2 }) {
            const QList<CatalogItem> items = itemsOfBatch(parseM3uBatchInPieces(text.toUtf8(), base, std::nullopt, pieces));
            QCOMPARE(items.size(), 2);
            QCOMPARE(items.at(0).archive().toText(), archive);
            // Ties the two views of an archive together: it has text exactly when it is usable.
            QCOMPARE(items.at(0).archive().isUsable(), !archive.isEmpty());
            QVERIFY(!items.at(1).archive().isUsable()); // only live channels have an archive
        }
    }

    void titles_data()
    {
        QTest::addColumn<QString>("extinf");
        QTest::addColumn<QString>("title");
        QTest::newRow("comma in quoted name") << "#EXTINF:-1 tvg-name=\"A, B\" group-title=\"D\",Canal X" << "Canal X";
        QTest::newRow("tvg-name without comma") << "#EXTINF:-1 tvg-name=\"Foo\"" << "Foo";
        // A comma with nothing behind it counts as an empty name and leads to the numbered title.
        // The tvg-name is the fallback for a line without a separating comma, as in the row above.
        QTest::newRow("nothing after comma") << "#EXTINF:-1 tvg-name=\"Foo\"," << "Canal 1";
        // Trimming covers the tab and the no-break space U+00A0, not just plain spaces.
        QTest::newRow("trimmed name") << "#EXTINF:-1,\t Nome  \u00a0" << "Nome";
        // The quote opened at x=" is never closed, so the comma behind it counts as quoted. The
        // line then has no separator and the title falls back to tvg-name.
        QTest::newRow("open quote hides comma") << "#EXTINF:-1 tvg-name=\"Foo\" x=\"a,b" << "Foo";
        QTest::newRow("accented") << "#EXTINF:-1,Informação" << "Informação";
        QTest::newRow("no description") << "#EXTM3U" << "Canal 1";
    }
    void titles()
    {
        QFETCH(QString, extinf);
        QFETCH(QString, title);
        const auto items = parse(extinf + u"\nhttp://s.example/1.ts\n"_s);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().title(), title);
    }

    void attributesAreFoundInAnyLetterCaseAndFirstMatchCounts()
    {
        // Both entries hold two candidates for one attribute. The first match is taken even if it
        // is empty, so Group-Title="" leads to Geral and "Later" is never used.
        const auto items = parse(u"#EXTINF:-1 TVG-TYPE=\"Movie\" Group-Title=\"\" group-title=\"Later\",F\nhttp://s/f\n"
                                 "#EXTINF:-1 xtvg-id=\"inner\" tvg-id=\"second\",G\nhttp://s/g\n"_s);
        QCOMPARE(items.at(0).kind(), u"vod"_s);
        QCOMPARE(items.at(0).category(), u"Geral"_s); // the first (empty) value counts
        // The name is found inside xtvg-id too: a match need not begin at a word, and being
        // earlier in the line it wins over the real tvg-id.
        QCOMPARE(items.at(1).epgChannelId(), u"inner"_s);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << "" << "http://s/1.ts" << "live";
        QTest::newRow("radio type") << "tvg-type=\"RADIO\"" << "http://s/1.ts" << "radio";
        QTest::newRow("radio flag") << "radio=\"true\"" << "http://s/1.ts" << "radio";
        // The flag's value is compared exactly, in contrast to the value of tvg-type, where RADIO
        // works in capitals.
        QTest::newRow("radio flag not exact") << "radio=\"TRUE\"" << "http://s/1.ts" << "live";
        QTest::newRow("radio group") << "group-title=\"Rádios Nacionais\"" << "http://s/1.ts" << "radio";
        QTest::newRow("radio group upper accent") << "group-title=\"RÁDIO\"" << "http://s/1.ts" << "radio";
        // A group that starts with radio, whatever its case or accent, outranks the declared type,
        // and Radiola is enough for that.
        QTest::newRow("series type in radio group") << "tvg-type=\"series\" group-title=\"Radiola\"" << "http://s/1" << "radio";
        QTest::newRow("series type") << "tvg-type=\"series\"" << "http://s/1" << "series";
        QTest::newRow("vod type") << "tvg-type=\"vod\"" << "http://s/1" << "vod";
        QTest::newRow("mkv path upper") << "" << "http://s/a/film.MKV" << "vod";
        QTest::newRow("movie path") << "" << "http://s/movie/u/p/1.ts" << "vod";
        // The extension is looked for in the path alone; a file name in the query says nothing
        // about the kind.
        QTest::newRow("mp4 in query only") << "" << "http://s/play?f=a.mp4" << "live";
        // An audio extension outranks the declared type; the m4a and ogg rows show the same for
        // series and for a /movie/ path.
        QTest::newRow("mp3 beats movie") << "tvg-type=\"movie\"" << "http://s/a.mp3" << "radio";
        QTest::newRow("aac path") << "" << "http://s/live/u/p/1.aac" << "radio";
        QTest::newRow("m4a path upper") << "tvg-type=\"series\"" << "http://s/a/b.M4A" << "radio";
        QTest::newRow("ogg path on a film") << "tvg-type=\"movie\"" << "http://s/movie/stream.ogg" << "radio";
        QTest::newRow("ogg in query only") << "" << "http://s/play?f=a.ogg" << "live";
        QTest::newRow("radio path") << "tvg-type=\"series\"" << "http://s/radio/1" << "radio";
        // Two hints disagree here: mp4 alone would mean vod, but the /series/ segment decides.
        QTest::newRow("series path") << "" << "http://s/series/u/p/1.mp4" << "series";
        // Path segments are matched in lower case as written, while extensions are matched in any
        // case, as film.MKV shows.
        QTest::newRow("movie path is case sensitive") << "" << "http://s/MOVIE/1.ts" << "live";
        QTest::newRow("series type keeps on movie path") << "tvg-type=\"series\"" << "http://s/movie/1" << "series";
        // The capital host and the space force the address through QUrl, and the kind must still
        // be read from its extension there.
        QTest::newRow("slow path refines too") << "" << "http://S/a b.avi" << "vod";
    }
    void kinds()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, address);
        QFETCH(QString, kind);
        const auto items = parse(u"#EXTINF:-1 "_s + attributes + u",T\n"_s + address + u'\n');
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind(), kind);
    }

    void addressesResolveAndUnusableOnesKeepTheDescription()
    {
        // The first two addresses have schemes that are not accepted, so they yield no item, and
        // the description waits for rel/a.ts. Five address lines therefore give three items.
        const auto items = parse(u"#EXTINF:-1 group-title=\"G\" tvg-logo=\"L\",Named\n"
                                 "file:///etc/passwd\n"
                                 "mms://s/x\n"
                                 "rel/a.ts\n"
                                 "../up.m3u8?x=1\n"
                                 "HTTP://S.Example/A b\n"_s);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).url(), u"http://lists.example/path/rel/a.ts"_s);
        QCOMPARE(items.at(0).id(), items.at(0).url());
        QCOMPARE(items.at(0).title(), u"Named"_s);
        QCOMPARE(items.at(0).category(), u"G"_s);
        QCOMPARE(items.at(0).logo(), u"L"_s);
        QCOMPARE(items.at(1).url(), u"http://lists.example/up.m3u8?x=1"_s);
        // The description was used up by the first item. The number counts items made so far, so
        // this is Canal 2 although it stands on the fourth address line.
        QCOMPARE(items.at(1).title(), u"Canal 2"_s);
        QCOMPARE(items.at(1).category(), u"Geral"_s);
        // Scheme and host become lower case, but the path keeps its capital A and has its space
        // encoded.
        QCOMPARE(items.at(2).url(), u"http://s.example/A%20b"_s);
    }

    // A web page in place of the list (a provider's error page) is no list of addresses; a line of
    // markup among real entries is skipped like any unusable address, its description kept.
    void markupIsNoAddress()
    {
        // Relative lines are legal, so without a check for markup each line of this page would
        // resolve against the base and become a channel.
        const QString errorPage = u"<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>\r\n"
                                  "<center><h1>404 Not Found</h1></center>\r\n<hr><center>nginx</center>\r\n"
                                  "</body>\r\n</html>\r\n"_s;
        QCOMPARE(parse(errorPage).size(), 0);
        QCOMPARE(parse(u"<!DOCTYPE html>\n<p>Conta expirada</p>\n"_s).size(), 0);
        // The markup line yields no item and must not use up the description "Dois", which belongs
        // to the address after it.
        const auto items = parse(u"#EXTINF:-1,Um\nhttp://s/1\n#EXTINF:-1,Dois\n<br>\nhttp://s/2\n"_s);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).title(), u"Dois"_s);
        QCOMPARE(items.at(1).url(), u"http://s/2"_s);
    }

    void bareAddressesAreNumberedInGeral()
    {
        // Three line ends in one text: CR LF, a lone CR, and none at all after the last address,
        // which must still be read.
        const auto items = parse(u"http://s/1\r\nhttp://s/2\rhttp://s/3"_s);
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items.at(i).title(), u"Canal "_s + QString::number(i + 1));
            QCOMPARE(items.at(i).category(), u"Geral"_s);
            QCOMPARE(items.at(i).kind(), u"live"_s);
        }
    }

    void groupsAreNumberedInOrderOfFirstAppearance()
    {
        // Geral gets its number like the other groups, when its first item appears: B is 0, A is
        // 1, and the bare address makes Geral 2. No index is reserved for it.
        const auto items = parse(u"#EXTINF:-1 group-title=\"B\",1\nhttp://s/1\n#EXTINF:-1 group-title=\"A\",2\nhttp://s/2\n"
                                 "#EXTINF:-1 group-title=\"B\",3\nhttp://s/3\nhttp://s/4\n"_s);
        QCOMPARE(items.at(0).categoryIndex(), 0);
        QCOMPARE(items.at(1).categoryIndex(), 1);
        QCOMPARE(items.at(2).categoryIndex(), 0);
        QCOMPARE(items.at(3).category(), u"Geral"_s);
        QCOMPARE(items.at(3).categoryIndex(), 2);
    }

    // A group is numbered by its first item, not by a description that yields none; a reading in
    // stretches (here as many as the entries allow) numbers the same.
    void groupsAreNumberedByTheirFirstItem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("categories");
        // In both rows Noticias is described first but its address is refused, and the next
        // description replaces it. Filmes therefore has the first item and gets 0, and Noticias
        // gets 1 when it returns.
        for (const char *skipped : { "mms://s/x", "file:///x.ts" }) {
            QTest::addRow("%s skipped", skipped)
                << "#EXTINF:-1 group-title=\"Noticias\",N\n" + QByteArray(skipped)
                    + "\n#EXTINF:-1 group-title=\"Filmes\",F\nhttp://s/f\n#EXTINF:-1 group-title=\"Noticias\",N\nhttp://s/n\n"
                << QStringList { u"Filmes 0"_s, u"Noticias 1"_s };
        }
        // The group line swaps Noticias for Filmes before the address arrives, so no item of
        // Noticias exists yet and it must not take number 0.
        QTest::newRow("group line replaces the group")
            << QByteArray("#EXTINF:-1 group-title=\"Noticias\",N\n#EXTGRP:Filmes\nhttp://s/f\n"
                          "#EXTINF:-1 group-title=\"Noticias\",N\nhttp://s/n\n")
            << QStringList { u"Filmes 0"_s, u"Noticias 1"_s };
        QTest::newRow("two descriptions in a row")
            << QByteArray("#EXTINF:-1 group-title=\"Noticias\",N\n#EXTINF:-1 group-title=\"Filmes\",F\nhttp://s/f\n"
                          "#EXTINF:-1 group-title=\"Noticias\",N\nhttp://s/n\n")
            << QStringList { u"Filmes 0"_s, u"Noticias 1"_s };
        QTest::newRow("radio group without an item")
            << QByteArray("#EXTINF:-1 group-title=\"Rádios\",R\nmms://s/r\n#EXTINF:-1,G\nhttp://s/g\n"
                          "#EXTINF:-1 group-title=\"Filmes\",F\nhttp://s/f\n#EXTINF:-1 group-title=\"Rádios\",R\nhttp://s/r\n")
            << QStringList { u"Geral 0"_s, u"Filmes 1"_s, u"Rádios 2"_s };
        QTest::newRow("skipped entries before bare addresses")
            << QByteArray("#EXTINF:-1 group-title=\"A\",A\nmms://s/a\n#EXTINF:-1 group-title=\"B\",B\n"
                          "#EXTGRP:C\nfile:///b\nhttp://s/c\nhttp://s/g\n#EXTINF:-1 group-title=\"A\",A\nhttp://s/a\n")
            << QStringList { u"C 0"_s, u"Geral 1"_s, u"A 2"_s };
        // The skipped A between two items of B must neither take number 1 early nor disturb B's
        // number.
        QTest::newRow("groups met again")
            << QByteArray("#EXTINF:-1 group-title=\"B\",B\nhttp://s/1\n#EXTINF:-1 group-title=\"A\",A\nmms://s/2\n"
                          "#EXTINF:-1 group-title=\"B\",B\nhttp://s/3\n#EXTINF:-1 group-title=\"A\",A\nhttp://s/4\n")
            << QStringList { u"B 0"_s, u"B 0"_s, u"A 1"_s };
    }
    void groupsAreNumberedByTheirFirstItem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, categories);
        for (const int pieces : { 1, 2, 64 }) {
            const CatalogBatchPointer batch = parseM3uBatchInPieces(text, base, std::nullopt, pieces);
            QStringList numbered;
            for (const CatalogItem &item : itemsOfBatch(batch))
                numbered << item.category() + u' ' + QString::number(item.categoryIndex());
            QCOMPARE(numbered, categories);
            // The set removes repeats, since the last row lists "B 0" twice: three items but two
            // categories. A described group without items, such as B in the row with the bare
            // addresses, must leave no category behind.
            QCOMPARE(batch->categories.size(), size_t(QSet<QString>(categories.begin(), categories.end()).size()));
        }
    }

    void extgrpSetsTheGroupAfterExtinfOnly()
    {
        // A group line counts between a description and its address. The second one follows an
        // address, so it is dropped and does not reach the next entry. Spaces around the name are
        // trimmed.
        const auto items = parse(u"#EXTINF:-1,A\n#EXTGRP: Notícias \nhttp://s/1\n"
                                 "#EXTGRP:Ignored\n#EXTINF:-1 group-title=\"Kept\",B\nhttp://s/2\n"
                                 "#EXTINF:-1,C\n#EXTGRP:Rádio\nhttp://s/3\n"_s);
        QCOMPARE(items.at(0).category(), u"Notícias"_s);
        QCOMPARE(items.at(1).category(), u"Kept"_s);
        // The same word in group-title would make this entry radio; the kind takes no notice of
        // the group line.
        QCOMPARE(items.at(2).kind(), u"live"_s); // #EXTGRP does not change the kind
    }

    void optionLinesSetHeadersForTheirEntry()
    {
        // The value runs to the end of the line, including the equals sign in (x=y), so splitting
        // at the last one would damage it. The option http-referrer becomes the header Referer.
        const auto items = parse(u"#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=Agent/1.0 (x=y)\n"
                                 "#EXTVLCOPT:http-referrer=http://r.example/\nhttp://s/1\n"
                                 "#EXTVLCOPT:http-user-agent=Late\nhttp://s/2\n"
                                 "#EXTINF:-1,C\nhttp://s/3\n"_s);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into several macro arguments.
        QCOMPARE(items.at(0).headers(), (QMap<QString, QString> { { u"User-Agent"_s, u"Agent/1.0 (x=y)"_s },
                                                                   { u"Referer"_s, u"http://r.example/"_s } }));
        // A late option line serves the following address without changing the item already made.
        QCOMPARE(items.at(1).headers().value(u"User-Agent"_s), u"Late"_s);
        // A bare address inherits the headers in force: the late line replaced the user agent, and
        // the referrer of the first entry remains. The next description clears both.
        QCOMPARE(items.at(1).headers().value(u"Referer"_s), u"http://r.example/"_s);
        QVERIFY(items.at(2).headers().isEmpty());
    }

    void byteOrderMarksAreIgnoredWherever()
    {
        // The marks sit before the header, in a title and within an address. Unless they are
        // removed from all three places, title or address would differ from the plain text by an
        // invisible character.
        const QString plain = u"#EXTM3U\n#EXTINF:-1,A\nhttp://s/1\n"_s;
        const QString marked = u"\ufeff#EXTM3U\n#EXTINF:-1,\ufeffA\nhttp://s/\ufeff1\n"_s;
        QCOMPARE(parse(marked).first().title(), parse(plain).first().title());
        QCOMPARE(parse(marked).first().url(), parse(plain).first().url());
    }

    void latin1BodiesArriveIntact()
    {
        // The literal is split after \xed because a hex escape swallows all hex digits that
        // follow, and the c of "cias" is one.
        const QByteArray latin1 = "#EXTINF:-1 group-title=\"Informa\xe7\xe3o\",Not\xed" "cias\nhttp://s/1\n";
        const auto items = parseM3uUtf8(bodyAsUtf8(latin1), base);
        QCOMPARE(items.first().title(), u"Notícias"_s);
        QCOMPARE(items.first().category(), u"Informação"_s);
    }

    void keepsOnlyTheRequestedKindAndAttachesTheEntry()
    {
        const PlaylistEntry entry { { u"id"_s, u"m"_s }, { u"type"_s, u"m3u"_s } };
        // The film between the two live channels is left out but still counted, so the second item
        // kept is Canal 3 and not Canal 2.
        const auto items = parseM3uUtf8("http://s/1.ts\nhttp://s/2.mp4\nhttp://s/3.ts\n", base, entry, ItemKind::Live);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).title(), u"Canal 3"_s); // numbered among all entries of the file
        QCOMPARE(items.at(1).playlist(), std::optional<PlaylistEntry>(entry));
        QCOMPARE(items.at(1).alternativeUrls(), QStringList { u"http://s/3.ts"_s });
    }

    void hostileInputNeverBreaksTheParser()
    {
        // The quote stays open across a value of 1,048,576 characters, which puts a very long line
        // and a missing end quote together.
        QByteArray hostile = "#EXTINF:-1 tvg-name=\"";
        hostile += QByteArray(1 << 20, 'a');
        static constexpr char tail[] = "\n\0\0http://s/\0x\n\xff\xfe#EXTINF\r\r\r#EXTINF:,\"\n#EXTVLCOPT:http-user-agent=\nhttp://s/ok\0";
        // The length is passed because the text holds zero bytes, the first right after its
        // opening line end; a plain append would stop there. Subtracting 1 drops the literal's own
        // terminator and keeps the zero written at its end.
        hostile.append(tail, sizeof tail - 1);
        const auto items = parseM3uUtf8(bodyAsUtf8(hostile), base);
        // Reaching this point is the main result. Beyond that, the damage must not cost the whole
        // list: at least one address still comes through.
        QVERIFY(!items.isEmpty());
        QCOMPARE(parseM3u(QString(), base).size(), 0);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3uparser.moc"
