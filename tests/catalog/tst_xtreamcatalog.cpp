/*
 * Feeds literal provider answers through the loading path and checks the items that come out. A
 * stream list is scanned for one item kind, a category answer becomes a CategoryTable, and
 * buildXtreamItems() joins both with a playlist entry into items. Most tests take this path
 * through build(), with one fixed account and, unless they pass their own, one fixed category
 * list, so the expected ids, URLs and category numbers follow from those two. The tests on number
 * text also bring in the general JSON reader and the panel's answer, because ids read by different
 * readers have to match as text. Broken input is checked through the text of the Failure it
 * throws.
 */
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"
#include "net/Failure.h"
#include "panel/PanelAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The user name and the password hold characters that must be escaped in a URL path: "a b" becomes
// a%20b and "x+y" becomes x%2By. Generated URLs are expected to start with the value of host; the
// second address in hosts appears in none of them.
PlaylistEntry account()
{
    return PlaylistEntry { { u"id"_s, u"p1"_s },
                           { u"type"_s, u"xtream"_s },
                           { u"host"_s, u"http://a.example:8080"_s },
                           { u"hosts"_s, QJsonArray { u"http://a.example:8080"_s, u"http://b.example"_s } },
                           { u"username"_s, u"a b"_s },
                           { u"password"_s, u"x+y"_s } };
}

// The position in this list is the category's number: Desporto is 0 and Radiola is 4, so an
// unknown category gets 5. One id is a JSON number and the others are strings, since both forms
// must be found. The names also drive the radio split, so a change here moves the results of
// several tests.
const QByteArray categoriesJson = "["
                                  "{\"category_id\": \"5\", \"category_name\": \"Desporto\"},"
                                  "{\"category_id\": 6, \"category_name\": \"Rádios\"},"
                                  "{\"category_id\": \"7\", \"category_name\": \"FM Portugal\"},"
                                  "{\"category_id\": \"8\", \"category_name\": \"FMTV\"},"
                                  "{\"category_id\": \"9\", \"category_name\": \"Radiola\"}]";

// An answer that is no JSON array gives an empty array here, and so a table without categories,
// not an error.
CategoryTable categories(const QByteArray &json = categoriesJson)
{
    return CategoryTable::fromAnswer(QJsonDocument::fromJson(json).array());
}

// Takes the same steps as a real load: scan, category table, items. The kind must be a name that
// kindFromName() knows, because its result is dereferenced at once. Streams that do not belong to
// the kind are left out, so the result can be shorter than the answer.
QList<CatalogItem> build(const QByteArray &streams, const QString &kind, const QByteArray &cats = categoriesJson)
{
    const ItemKind itemKind = *kindFromName(kind);
    return buildXtreamItems(scanStreamList(streams, itemKind), categories(cats), itemKind, account());
}

// Returns an empty string when the work ends without a Failure, so a comparison with an expected
// text also fails when nothing was thrown. Exceptions of other types pass through to the caller.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Failure &failure) {
        return failure.text();
    }
    return {};
}

} // namespace

class TestXtreamCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void channelNumbers_data()
    {
        QTest::addColumn<QByteArray>("num");
        QTest::addColumn<int>("number"); // 0: none
        QTest::newRow("number") << QByteArray("7") << 7;
        QTest::newRow("text") << QByteArray("\"21\"") << 21;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        // A fraction is dropped, not rounded: 2.5 gives neither 2 nor 3.
        QTest::newRow("fraction") << QByteArray("2.5") << 0;
        QTest::newRow("negative") << QByteArray("-3") << 0;
        QTest::newRow("object") << QByteArray("{\"a\": 1}") << 0;
    }
    void channelNumbers()
    {
        QFETCH(QByteArray, num);
        QFETCH(int, number);
        // The second stream has no num. It must end up without a number and not with the one read
        // for the stream before it.
        const auto items = build("[{\"stream_id\": 1, \"name\": \"A\", \"num\": " + num + "}, {\"stream_id\": 2}]", u"live"_s);
        QCOMPARE(items.size(), 2);
        // A missing number is turned into 0 here to match the rows, where 0 stands for none.
        QCOMPARE(items.at(0).channelNumber().value_or(0), quint32(number));
        QCOMPARE(items.at(1).channelNumber(), std::nullopt);
    }

    void archives_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("days"); // 0: no archive
        QTest::newRow("numbers") << QByteArray("\"tv_archive\": 1, \"tv_archive_duration\": 7") << 7;
        // The duration stands before the flag in this row, so the result must not depend on the
        // order of the members.
        QTest::newRow("texts") << QByteArray("\"tv_archive_duration\": \"3\", \"tv_archive\": \"1\"") << 3;
        QTest::newRow("true") << QByteArray("\"tv_archive\": true, \"tv_archive_duration\": 2") << 2;
        // The flag decides: the seven days in the answer must read as 0 when the archive is off.
        QTest::newRow("no archive") << QByteArray("\"tv_archive\": 0, \"tv_archive_duration\": 7") << 0;
        QTest::newRow("no days") << QByteArray("\"tv_archive\": 1, \"tv_archive_duration\": 0") << 0;
        // The flag alone is not enough. An archive is usable when it is on and its days are a
        // number above zero; missing, null, worded and negative days all come out as 0.
        QTest::newRow("days missing") << QByteArray("\"tv_archive\": 1") << 0;
        QTest::newRow("days null") << QByteArray("\"tv_archive\": 1, \"tv_archive_duration\": null") << 0;
        QTest::newRow("days in words") << QByteArray("\"tv_archive\": 1, \"tv_archive_duration\": \"sete\"") << 0;
        QTest::newRow("negative days") << QByteArray("\"tv_archive\": 1, \"tv_archive_duration\": -2") << 0;
        QTest::newRow("neither") << QByteArray("\"x\": 1") << 0;
    }
    void archives()
    {
        QFETCH(QByteArray, members);
        QFETCH(int, days);
        const auto items = build("[{\"stream_id\": 1, \"name\": \"A\", " + members + "}, {\"stream_id\": 2}]", u"live"_s);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).archive().isUsable(), days > 0);
        QCOMPARE(items.at(0).archive().days, days);
        if (days > 0)
            QCOMPARE(items.at(0).archive().form, ArchiveInfo::Form::Xtream);
        // The second stream names no archive and must not inherit the one of the first.
        QVERIFY(!items.at(1).archive().isUsable());
        // The archive survives a copy of the item's fields.
        QCOMPARE(CatalogItem(items.at(0).fields()).archive(), items.at(0).archive());
    }

    void liveStreamGetsItsGeneratedUrlAndCategory()
    {
        // Besides the members that end up in the item, the stream carries a null and a nested
        // array with an escaped character, which the scan has to step over without losing its
        // place.
        const auto items = build("[{\"stream_id\": 17, \"name\": \"RTP 1\", \"category_id\": \"5\","
            " \"stream_icon\": \"http://l/1.png\", \"epg_channel_id\": \"rtp1.pt\", \"added\": \"1\", \"num\": 1.5,"
            " \"tv_archive\": false, \"x\": null, \"nested\": {\"a\": [1, {\"b\": \"\\u00e9\"}]}}]",
                                 u"live"_s);
        QCOMPARE(items.size(), 1);
        const CatalogItem &item = items.first();
        QCOMPARE(item.id(), u"p1:live:17"_s);
        QCOMPARE(item.title(), u"RTP 1"_s);
        QCOMPARE(item.url(), u"http://a.example:8080/live/a%20b/x%2By/17.ts"_s);
        QCOMPARE(item.category(), u"Desporto"_s);
        QCOMPARE(item.categoryIndex(), 0);
        QCOMPARE(item.logo(), u"http://l/1.png"_s);
        QCOMPARE(item.epgChannelId(), u"rtp1.pt"_s);
        QCOMPARE(item.channelNumber(), std::nullopt); // 1.5 is no channel number
        QCOMPARE(item.kind(), u"live"_s);
        QVERIFY(!item.adult());
        QVERIFY(item.headers().isEmpty());
        // The item's playlist is the account's entry with two members added: the stream id as
        // text, although the answer gave the number 17, and a mark that the URL was built here.
        // The user name in it stays unescaped; the escaped form belongs to the URL.
        const PlaylistEntry playlist = item.playlist().value();
        QCOMPARE(playlist.value(u"_streamId"_s), QJsonValue(u"17"_s));
        QCOMPARE(playlist.value(u"_generatedUrl"_s), QJsonValue(true));
        QCOMPARE(playlist.value(u"username"_s), QJsonValue(u"a b"_s));
    }

    // A generated URL is host, then /movie/ for vod or /live/ for live and radio, then user,
    // password, id and extension. The extension falls back to mp4 for vod and to ts for the other
    // two. A usable direct source replaces the whole URL and clears the generated mark.
    void urls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("generated");
        QTest::newRow("vod extension") << "vod" << QByteArray("{\"stream_id\": 17, \"container_extension\": \"mkv\"}")
                                       << "http://a.example:8080/movie/a%20b/x%2By/17.mkv" << true;
        QTest::newRow("vod default") << "vod" << QByteArray("{\"stream_id\": \"17\", \"container_extension\": null}")
                                     << "http://a.example:8080/movie/a%20b/x%2By/17.mp4" << true;
        QTest::newRow("radio default")
            << "radio" << QByteArray("{\"stream_id\": 17, \"stream_type\": \"radio\"}")
            << "http://a.example:8080/live/a%20b/x%2By/17.ts" << true;
        // A missing id becomes the text "null" in the URL; the stream is kept.
        QTest::newRow("missing id") << "live" << QByteArray("{}") << "http://a.example:8080/live/a%20b/x%2By/null.ts" << true;
        // The URL is normalised: the host CDN.example comes out in lower case, while the path
        // stays as written.
        QTest::newRow("rtmp direct source")
            << "live" << QByteArray("{\"stream_id\": 1, \"direct_source\": \"rtmp://CDN.example/app/s\"}")
            << "rtmp://cdn.example/app/s" << false;
        // In JSON "\/" is an escaped slash, so the address must be unescaped before it is judged
        // and used.
        QTest::newRow("canonical direct source")
            << "vod" << QByteArray("{\"stream_id\": 1, \"direct_source\": \"https:\\/\\/cdn.example\\/f.mp4\"}")
            << "https://cdn.example/f.mp4" << false;
        QTest::newRow("empty direct source")
            << "live" << QByteArray("{\"stream_id\": 1, \"direct_source\": \"\"}") << "http://a.example:8080/live/a%20b/x%2By/1.ts" << true;
        // An address without scheme and host cannot be played by itself, so the generated URL is
        // used, as it is for an empty one.
        QTest::newRow("relative direct source")
            << "live" << QByteArray("{\"stream_id\": 1, \"direct_source\": \"/x.ts\"}") << "http://a.example:8080/live/a%20b/x%2By/1.ts" << true;
        // A provider must not be able to point the player at a local file, so a file address falls
        // back to the generated URL.
        QTest::newRow("file direct source")
            << "live" << QByteArray("{\"stream_id\": 1, \"direct_source\": \"file:///etc/passwd\"}")
            << "http://a.example:8080/live/a%20b/x%2By/1.ts" << true;
        // Numbers are put into the URL by their text form: 1.0e1 is 10 and the extension 4 is "4",
        // which gives 10.4 as the last part.
        QTest::newRow("numeric forms") << "vod" << QByteArray("{\"stream_id\": 1.0e1, \"container_extension\": 4}")
                                       << "http://a.example:8080/movie/a%20b/x%2By/10.4" << true;
        // This is 2^53 + 1, which a double cannot hold: it would become 9007199254740992 and the
        // URL would name another stream.
        QTest::newRow("id beyond 2^53")
            << "vod" << QByteArray("{\"stream_id\": 9007199254740993}") << "http://a.example:8080/movie/a%20b/x%2By/9007199254740993.mp4" << true;
        QTest::newRow("id of 18 digits")
            << "live" << QByteArray("{\"stream_id\": 123456789012345678}") << "http://a.example:8080/live/a%20b/x%2By/123456789012345678.ts" << true;
        QTest::newRow("largest unsigned id")
            << "live" << QByteArray("{\"stream_id\": 18446744073709551615}") << "http://a.example:8080/live/a%20b/x%2By/18446744073709551615.ts" << true;
        QTest::newRow("smallest signed id")
            << "live" << QByteArray("{\"stream_id\": -9223372036854775808}") << "http://a.example:8080/live/a%20b/x%2By/-9223372036854775808.ts" << true;
        // The id 2, the dot and the extension 0.1 together make 2.0.1.
        QTest::newRow("fraction as extension")
            << "vod" << QByteArray("{\"stream_id\": 2, \"container_extension\": 0.1}") << "http://a.example:8080/movie/a%20b/x%2By/2.0.1" << true;
        // The id is a/b once unescaped. Its slash must become %2F, or it would split the id into
        // two parts of the path.
        QTest::newRow("escaped id") << "live" << QByteArray("{\"stream_id\": \"a\\/b\"}")
                                    << "http://a.example:8080/live/a%20b/x%2By/a%2Fb.ts" << true;
    }
    void urls()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, stream);
        QFETCH(QString, url);
        QFETCH(bool, generated);
        const auto items = build('[' + stream + ']', kind);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().url(), url);
        QCOMPARE(items.first().playlist()->value(u"_generatedUrl"_s), QJsonValue(generated));
    }

    // The text form of a number is the same through every reader: the stream list's own, the JSON
    // value that every other provider answer is read into (categories: the ids must meet) and the
    // panel's answer (entries: the item id and the stream URL are built from them).
    void numbersAsText_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("18 digits") << QByteArray("123456789012345678") << "123456789012345678";
        QTest::newRow("largest signed") << QByteArray("9223372036854775807") << "9223372036854775807";
        QTest::newRow("smallest signed") << QByteArray("-9223372036854775808") << "-9223372036854775808";
        // One above the largest signed 64-bit integer, so it needs the unsigned range to keep its
        // digits.
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << "9223372036854775808";
        QTest::newRow("largest unsigned") << QByteArray("18446744073709551615") << "18446744073709551615";
        // One above the largest unsigned 64-bit integer. A power of two is exact as a double, so
        // the digits survive even so.
        QTest::newRow("2^64") << QByteArray("18446744073709551616") << "18446744073709551616";
        // Below the signed range the number is held as a double, and the nearest one is -2^63,
        // whose last digit is 8 and not 9.
        QTest::newRow("below the smallest signed")
            << QByteArray("-9223372036854775809") << "-9223372036854775808";
        QTest::newRow("zero") << QByteArray("0") << "0";
        QTest::newRow("negative zero") << QByteArray("-0") << "0";
        QTest::newRow("tenth") << QByteArray("0.1") << "0.1";
        QTest::newRow("third") << QByteArray("0.3333333333333333") << "0.3333333333333333";
        QTest::newRow("whole with a point") << QByteArray("1.0e1") << "10";
        QTest::newRow("whole exponent") << QByteArray("1E18") << "1000000000000000000";
        // The digits before the point would fit an unsigned integer, but the number is a fraction.
        // As a double it rounds to 2^64, hence the 6 at the end; reading the leading digits alone
        // would give a 5.
        QTest::newRow("unsigned digits with a fraction")
            << QByteArray("18446744073709551615.5") << "18446744073709551616";
        // The reverse case: the digits after the point must not be taken for an integer of their
        // own. They belong to a double, which is written with 16 digits.
        QTest::newRow("unsigned digits after the point")
            << QByteArray("0.18446744073709551615") << "0.1844674407370955";
        QTest::newRow("large fraction") << QByteArray("1.5e300") << "1.5e+300";
        // The exponent is written with at least two digits, so e-7 becomes e-07.
        QTest::newRow("small") << QByteArray("-2.5e-7") << "-2.5e-07";
        QTest::newRow("beyond 64 bits")
            << QByteArray("123456789012345678901234567890") << "1.2345678901234568e+29";
    }
    void numbersAsText()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, text);
        // The same number serves as id, name and category id, so one stream shows its text form in
        // three places.
        const QByteArray stream
            = "[{\"stream_id\": " + number + ", \"name\": " + number + ", \"category_id\": " + number + "}]";
        // The category "x" comes first so that a match has the number 1. A failed match would give
        // 2, the number of known ids, and the name "Geral".
        const QByteArray categories
            = "[{\"category_id\": \"x\"}, {\"category_id\": " + number + ", \"category_name\": \"C\"}]";
        // The categories are read with parseJsonAnswer() here and not through categories(),
        // because the point is that its numbers get the same text as those of the stream scan.
        const auto items = buildXtreamItems(scanStreamList(stream, ItemKind::Live),
            CategoryTable::fromAnswer(parseJsonAnswer(categories).array()), ItemKind::Live, account());
        QCOMPARE(items.first().id(), u"p1:live:"_s + text);
        QCOMPARE(items.first().title(), text);
        QCOMPARE(items.first().category(), u"C"_s);
        QCOMPARE(items.first().categoryIndex(), 1);
        QCOMPARE(jsonText(parseJsonAnswer('[' + number + ']').array().first()), text);

        // In the panel's answer the number is both the playlist's id and its user name. The first
        // shows up at the start of the item id, the second in the stream URL.
        const std::optional<QJsonValue> panel = decodePanelAnswer("{\"playlists\": [{\"id\": " + number
            + ", \"type\": \"xtream\", \"host\": \"http://a.example\", \"username\": " + number
            + ", \"password\": \"p\"}]}");
        QVERIFY(panel);
        const DeviceConfiguration configuration = readDeviceConfiguration(*panel);
        QCOMPARE(configuration.playlists.size(), 1);
        const auto fromPanel = buildXtreamItems(scanStreamList("[{\"stream_id\": 1}]", ItemKind::Live),
            CategoryTable(), ItemKind::Live, configuration.playlists.first());
        QCOMPARE(fromPanel.first().id(), text + u":live:1"_s);
        // The expected text is escaped as well, since a form such as 1.5e+300 holds a plus sign
        // that becomes %2B in the path.
        QCOMPARE(
            fromPanel.first().url(), u"http://a.example/live/"_s + encodeUriComponent(text) + u"/p/1.ts"_s);
    }

    // Only numbers are read as their digits: strings and keys that hold such digits stay as written,
    // escaped quotes and backslashes included.
    void largeIntegersOnlyOutsideStrings()
    {
        // The first string holds an escaped quote, which must not end it. The second is a single
        // escaped backslash, so the quote after it does end the string; taken for an escaped
        // quote, it would swallow the number that follows.
        const QJsonArray array
            = parseJsonAnswer("[\"a\\\"18446744073709551615\", \"\\\\\", 18446744073709551615,"
                              " {\"18446744073709551615\": -18446744073709551615}]")
                  .array();
        QCOMPARE(array.size(), 4);
        QCOMPARE(array.at(0), QJsonValue(u"a\"18446744073709551615"_s));
        QCOMPARE(array.at(1), QJsonValue(u"\\"_s));
        QCOMPARE(jsonText(array.at(2)), u"18446744073709551615"_s);
        QCOMPARE(array.at(3).toObject().keys(), QStringList { u"18446744073709551615"_s });
        // An object's text form is the same through the stream list's reader.
        const QByteArray object = "{\"b\": 18446744073709551615, \"a\": [1]}";
        QCOMPARE(build("[{\"stream_id\": 1, \"name\": " + object + "}]", u"live"_s).first().title(),
            jsonText(parseJsonAnswer('[' + object + ']').array().first()));
        // The negative number is below the signed range, so it is held as a double and comes out
        // as -2^64, ending in 6 instead of 5.
        QCOMPARE(
            jsonText(array.at(3).toObject().value(u"18446744073709551615"_s)), u"-18446744073709551616"_s);
        // JSON allows no leading zero, and reading large integers by their digits must not let one
        // through. The comparison stops after the 13 characters of "invalid JSON:", so the rest of
        // the message may change.
        QCOMPARE(failureOf([] { parseJsonAnswer("[018446744073709551615]"); }).left(13), u"invalid JSON:"_s);
    }

    void defaultsForMissingMembers()
    {
        const auto items = build("[{\"stream_id\": 3, \"name\": null, \"category_id\": \"404\"}, {\"name\": \"\", \"category_id\": 5},"
                                     " {\"name\": 12, \"category_id\": \"6x\"}]",
                                 u"vod"_s);
        // A null name gets the default title, while the empty name of the second stream stays
        // empty.
        QCOMPARE(items.at(0).title(), u"Sem título"_s);
        QCOMPARE(items.at(0).category(), u"Geral"_s);
        QCOMPARE(items.at(0).categoryIndex(), 5); // after every known category
        QCOMPARE(items.at(0).logo(), QString());
        QCOMPARE(items.at(0).epgChannelId(), QString());
        QCOMPARE(items.at(1).title(), QString());
        QCOMPARE(items.at(1).id(), u"p1:vod:null"_s);
        QCOMPARE(items.at(1).category(), u"Desporto"_s); // the number 5 has the text form "5"
        QCOMPARE(items.at(2).title(), u"12"_s);
    }

    // For a series the id comes from series_id and the picture from cover, even though stream_id
    // and stream_icon are present with other values. The URL stays empty, yet the entry is still
    // marked as generated.
    void seriesUseSeriesIdAndCoverAndHaveNoUrl()
    {
        const auto items = build("[{\"series_id\": 44, \"stream_id\": 1, \"name\": \"S\", \"cover\": \"http://c/1.jpg\","
                                      " \"stream_icon\": \"no\", \"category_id\": \"5\"}]",
                                 u"series"_s);
        QCOMPARE(items.first().id(), u"p1:series:44"_s);
        QCOMPARE(items.first().url(), QString());
        QCOMPARE(items.first().logo(), u"http://c/1.jpg"_s);
        QCOMPARE(items.first().playlist()->value(u"_streamId"_s), QJsonValue(u"44"_s));
        QCOMPARE(items.first().playlist()->value(u"_generatedUrl"_s), QJsonValue(true));
    }

    // A stream counts as radio by the name of its category or by a stream type that is exactly
    // "radio". FM has to stand as a word of its own: "FM Portugal" matches and "FMTV" does not.
    void radioSplit_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("radio");
        QTest::newRow("sports") << QByteArray("{\"category_id\": \"5\"}") << false;
        QTest::newRow("Rádios") << QByteArray("{\"category_id\": \"6\"}") << true;
        QTest::newRow("FM Portugal") << QByteArray("{\"category_id\": \"7\"}") << true;
        QTest::newRow("FMTV") << QByteArray("{\"category_id\": \"8\"}") << false;
        QTest::newRow("Radiola") << QByteArray("{\"category_id\": \"9\"}") << true;
        QTest::newRow("stream type") << QByteArray("{\"category_id\": \"5\", \"stream_type\": \"radio\"}") << true;
        QTest::newRow("longer stream type") << QByteArray("{\"category_id\": \"5\", \"stream_type\": \"radio_streams\"}") << false;
        QTest::newRow("unknown category") << QByteArray("{\"category_id\": \"77\"}") << false;
        // The stream type is enough by itself, even when the category is not in the list.
        QTest::newRow("unknown category radio type") << QByteArray("{\"category_id\": \"77\", \"stream_type\": \"radio\"}") << true;
    }
    // The same stream is built as radio, live and vod. Radio and live must share it out, so that
    // it is in one of them and never in both or neither; vod keeps it regardless.
    void radioSplit()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, radio);
        QCOMPARE(build('[' + stream + ']', u"radio"_s).size(), radio ? 1 : 0);
        QCOMPARE(build('[' + stream + ']', u"live"_s).size(), radio ? 0 : 1);
        QCOMPARE(build('[' + stream + ']', u"vod"_s).size(), 1);
    }

    // The ids are numbered as they come: a is 0, b is 1, and the second a moves that id to 2 with
    // the name A2. The entry "junk" is no object and is passed over without failing the load.
    void repeatedCategoryIdsTakeTheLaterNameAndANewNumber()
    {
        const QByteArray cats = "[{\"category_id\": \"a\", \"category_name\": \"A\"}, {\"category_id\": \"b\", \"category_name\": \"B\"},"
                                    " {\"category_id\": \"a\", \"category_name\": \"A2\"}, \"junk\"]";
        const auto items = build("[{\"category_id\": \"a\"}, {\"category_id\": \"b\"}, {\"category_id\": \"z\"}]", u"vod"_s, cats);
        QCOMPARE(items.at(0).category(), u"A2"_s);
        QCOMPARE(items.at(0).categoryIndex(), 2);
        QCOMPARE(items.at(1).categoryIndex(), 1);
        QCOMPARE(items.at(2).categoryIndex(), 2); // the number of distinct ids
        // A category answer that is an object gives no categories, so the stream falls back to the
        // general one.
        QCOMPARE(build("[{\"category_id\": \"a\"}]", u"vod"_s, "{}").first().category(), u"Geral"_s);
    }

    void theAnswerOrderIsKept()
    {
        QByteArray streams = "[";
        // The ids run down from 499 to 0, so sorting by id anywhere on the way would swap the
        // first and last item.
        for (int i = 0; i < 500; ++i)
            streams += (i ? "," : "") + QByteArray("{\"stream_id\": ") + QByteArray::number(499 - i) + '}';
        streams += ']';
        const auto items = build(streams, u"live"_s);
        QCOMPARE(items.size(), 500);
        QCOMPARE(items.first().id(), u"p1:live:499"_s);
        QCOMPARE(items.last().id(), u"p1:live:0"_s);
    }

    // An answer that is valid JSON but no array is reported as an unavailable list; an array with
    // an element that is no object is reported as an invalid answer. In the second case the good
    // stream before the 5 is given up too.
    void badShapesFailTheLoad()
    {
        QCOMPARE(failureOf([] { build("{\"a\": 1}", u"live"_s); }), u"Lista indisponível. Confirma as credenciais no painel."_s);
        QCOMPARE(failureOf([] { build("[{\"stream_id\": 1}, 5]", u"live"_s); }), u"Resposta inválida do fornecedor."_s);
        QCOMPARE(failureOf([] { build("\"text\"", u"live"_s); }), u"Lista indisponível. Confirma as credenciais no painel."_s);
    }

    // The whole text has to be valid JSON, including members that no item uses, and a list cut
    // short gives no partial result.
    void malformedJsonIsRefusedAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("html") << QByteArray("<html>502</html>");
        QTest::newRow("truncated") << QByteArray("[{\"stream_id\": 1}, {\"name\": \"a");
        QTest::newRow("bad literal in an unread member") << QByteArray("[{\"stream_id\": 1, \"x\": tru}]");
        QTest::newRow("bad number in an unread member") << QByteArray("[{\"x\": 01}]");
        QTest::newRow("bad escape") << QByteArray("[{\"name\": \"a\\q\"}]");
        QTest::newRow("trailing") << QByteArray("[] x");
        // The length is passed because the text holds a zero byte, at which a plain C string would
        // end. It counts 17 bytes with that one.
        QTest::newRow("nul byte") << QByteArray("[{\"name\": \"a\0b\"}]", 17);
        QTest::newRow("empty") << QByteArray();
        // The brackets match, so this text is refused for its depth of 5000 levels alone.
        QTest::newRow("deep") << QByteArray(5000, '[') + QByteArray(5000, ']');
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF[]");
    }
    void malformedJsonIsRefusedAsAWhole()
    {
        QFETCH(QByteArray, text);
        // The scan is called directly, which shows that the refusal comes from it and before any
        // item is built.
        QVERIFY(failureOf([&] { scanStreamList(text, ItemKind::Live); }).startsWith(u"invalid JSON"_s));
    }

    // A body that is not UTF-8 is read as Latin-1, wherever its first such byte stands.
    void latin1BodiesAreRead_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("first element") << QByteArray();
        // The elements end in a comma so that the last stream can follow them. They are pure
        // ASCII, so the first byte that is not UTF-8 comes after more than 100 KB that already
        // read well.
        QByteArray many;
        for (int i = 0; i < 3000; ++i)
            many += "{\"stream_id\": " + QByteArray::number(i + 100) + ", \"name\": \"Canal " + QByteArray::number(i) + "\"},";
        QTest::newRow("after 100 KB of UTF-8") << many;
    }
    void latin1BodiesAreRead()
    {
        QFETCH(QByteArray, before);
        // The literal is split after \xed because a hex escape takes in all hex digits that
        // follow, and the c of "cias" is one. In Latin-1 the bytes ED and FF are í and ÿ.
        const QList<CatalogItem> items = build("[" + before + "{\"stream_id\": 1, \"name\": \"Not\xed" "cias \xff\"}]", u"live"_s);
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.last().title(), u"Notícias ÿ"_s);
    }

    // A member of the wrong type is used by its text form and does not fail the load: objects and
    // arrays become compact JSON, numbers and booleans their usual text.
    void wrongTypesEverywhereStillGiveItems()
    {
        const auto items = build("[{\"stream_id\": {\"a\": [1, 2]}, \"name\": [\"x\", 1.5], \"category_id\": true,"
                                      " \"stream_icon\": 7, \"epg_channel_id\": false, \"direct_source\": 3,"
                                      " \"container_extension\": {\"e\": null}, \"stream_type\": [\"radio\"]}]",
                                 u"live"_s);
        // The stream type is an array that holds "radio", not the text itself, so the stream stays
        // in the live list.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().id(), u"p1:live:{\"a\":[1,2]}"_s);
        QCOMPARE(items.first().title(), u"[\"x\",1.5]"_s);
        QCOMPARE(items.first().logo(), u"7"_s);
        QCOMPARE(items.first().epgChannelId(), u"false"_s);
        QCOMPARE(items.first().category(), u"Geral"_s);
    }
};

// The tests need no window, so a plain core application is enough. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXtreamCatalog)
#include "tst_xtreamcatalog.moc"
