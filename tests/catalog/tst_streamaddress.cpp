/*
 * Checks how stream and account addresses are built, checked and put in normal form. Building
 * starts from the entry made by account, whose credentials contain characters that need encoding.
 * Checking is tested in two ways: validDirectSource accepts or refuses a JSON value, and
 * isCanonicalStreamUrl reports whether an address can be kept as written. The canonical tests use
 * QUrl as the reference, first with a table, then by trying byte values at many positions. The
 * remaining tests cover the order and limits of the host list and the queries sent to the
 * account's server.
 */
#include "catalog/StreamAddress.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The space and the plus are chosen because path and form encoding differ on them: the user name
// becomes a%20b in a stream path but a+b in a query. The plus must become %2B in both, since a
// bare one in a query would read as a space.
PlaylistEntry account()
{
    return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p1") },
                           { QStringLiteral("type"), QStringLiteral("xtream") },
                           { QStringLiteral("host"), QStringLiteral("http://a.example:8080") },
                           { QStringLiteral("username"), QStringLiteral("a b") },
                           { QStringLiteral("password"), QStringLiteral("x+y") } };
}

} // namespace

// Several slots bear the name of the function they test, which matters for calls made from within
// the class.
class TestStreamAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void streamUrlEncodesCredentialsAndKeepsHostAndExtension_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("streamId");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("live") << "live" << "17" << "ts" << "http://a.example:8080/live/a%20b/x%2By/17.ts";
        // Radio has no path of its own and shares /live/ with the channels, while vod goes to
        // /movie/.
        QTest::newRow("radio uses live") << "radio" << "17" << "ts" << "http://a.example:8080/live/a%20b/x%2By/17.ts";
        QTest::newRow("vod") << "vod" << "17" << "mkv" << "http://a.example:8080/movie/a%20b/x%2By/17.mkv";
        QTest::newRow("series") << "series" << "991" << "mp4" << "http://a.example:8080/series/a%20b/x%2By/991.mp4";
        // The slash must be encoded, or the id would split into two path segments. The é becomes
        // two escapes because its UTF-8 form has two bytes.
        QTest::newRow("id encoded") << "live" << "a/b é" << "ts" << "http://a.example:8080/live/a%20b/x%2By/a%2Fb%20%C3%A9.ts";
    }
    void streamUrlEncodesCredentialsAndKeepsHostAndExtension()
    {
        QFETCH(QString, kind);
        QFETCH(QString, streamId);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(streamUrl(account(), kind, streamId, extension), expected);
    }

    void uriComponentKeepsOnlyItsUnreservedSet()
    {
        QCOMPARE(encodeUriComponent(QStringLiteral("AZaz09-_.!~*'() /?#&=+%")),
                 QStringLiteral("AZaz09-_.!~*'()%20%2F%3F%23%26%3D%2B%25"));
        // Form style differs in more than the space: * and ' are encoded here but kept by
        // encodeUriComponent, while ~ is kept by both.
        QCOMPARE(encodeFormComponent(QStringLiteral("a b+c~*'é")), QStringLiteral("a+b%2Bc~%2A%27%C3%A9"));
    }

    void validDirectSource_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // A null QString and an empty one are told apart below, so rows that expect a refusal pass
        // QString() and not "".
        QTest::addColumn<QString>("expected"); // null: refused
        QTest::newRow("rtmp") << QJsonValue(QStringLiteral("rtmp://cdn.example/app/stream")) << "rtmp://cdn.example/app/stream";
        // An accepted address comes back rewritten, with scheme and host in lower case and the
        // space encoded, so callers must use the returned text and not their input.
        QTest::newRow("normalised") << QJsonValue(QStringLiteral("HTTP://CDN.Example/a b")) << "http://cdn.example/a%20b";
        QTest::newRow("udp multicast") << QJsonValue(QStringLiteral("udp://239.1.1.1:5000")) << "udp://239.1.1.1:5000";
        QTest::newRow("empty") << QJsonValue(QString()) << QString();
        QTest::newRow("relative") << QJsonValue(QStringLiteral("/live/1.ts")) << QString();
        QTest::newRow("file") << QJsonValue(QStringLiteral("file:///etc/passwd")) << QString();
        QTest::newRow("data") << QJsonValue(QStringLiteral("data:text/plain,hi")) << QString();
        // An accepted scheme is not enough; the address must also name a host, and one that is
        // valid, as the hyphen row shows.
        QTest::newRow("no host") << QJsonValue(QStringLiteral("http:///x")) << QString();
        QTest::newRow("mms") << QJsonValue(QStringLiteral("mms://h/x")) << QString();
        QTest::newRow("bad host") << QJsonValue(QStringLiteral("http://-h/a")) << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("number") << QJsonValue(5) << QString();
    }
    void validDirectSource()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name and would otherwise hide
        // the function under test.
        const std::optional<QString> accepted = ::validDirectSource(value);
        QCOMPARE(accepted.has_value(), !expected.isNull());
        if (accepted)
            QCOMPARE(*accepted, expected);
    }

    // The fast path must write back exactly what QUrl writes, or refuse and leave it to QUrl.
    void canonicalAddressesAreThoseQUrlKeeps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("canonical");
        QTest::newRow("plain") << "http://1.2.3.4:8080/live/u/p/1.ts" << true;
        QTest::newRow("query") << "https://cdn.example/a/b.m3u8?token=x&y=1;z=(2)*" << true;
        QTest::newRow("no path") << "http://h" << true;
        QTest::newRow("query only") << "http://h?x" << true;
        QTest::newRow("rtsp") << "rtsp://cam.local:554/stream" << true;
        QTest::newRow("upper host") << "http://H/x" << false;
        QTest::newRow("upper scheme") << "HTTP://h/x" << false;
        QTest::newRow("empty port") << "http://h:/x" << false;
        // QUrl keeps the port as a number, so 0080 would come back as 80 and the text would no
        // longer match.
        QTest::newRow("zero port") << "http://h:0080/x" << false;
        QTest::newRow("big port") << "http://h:99999/x" << false;
        QTest::newRow("dot") << "http://h/a/./b" << false;
        QTest::newRow("dot dot") << "http://h/a/.." << false;
        // Dot segments are resolved in the path alone. Behind the question mark the same
        // characters are ordinary text and stay.
        QTest::newRow("dots in query") << "http://h/a?x=/../" << true;
        QTest::newRow("percent") << "http://h/%7e" << false;
        QTest::newRow("space") << "http://h/a b" << false;
        QTest::newRow("fragment") << "http://h/a#b" << false;
        QTest::newRow("userinfo") << "rtp://@239.0.0.1:1234" << false;
        QTest::newRow("short ip") << "http://1.2.3/x" << false;
        QTest::newRow("hex ip") << "http://0x7f.1/x" << false;
        QTest::newRow("leading zero ip") << "http://01.2.3.4/x" << false;
        QTest::newRow("double dot host") << "http://h..a/a" << false;
        QTest::newRow("hyphen host") << "http://-h/a" << false;
        // A host label may have at most 63 characters, so these two rows sit on either side of the
        // limit.
        QTest::newRow("63-letter label") << u"http://"_s + QString(63, u'a') + u".example/a"_s << true;
        QTest::newRow("64-letter label") << u"http://"_s + QString(64, u'a') + u".example/a"_s << false;
        QTest::newRow("non ascii") << "http://h/é" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mms") << "mms://h/x" << false;
        // Long paths, read sixteen characters at a time.
        QTest::newRow("long path") << "http://line.example.com:8080/live/username123/password456/100001.ts" << true;
        QTest::newRow("long path, query") << "http://h/abcdefghijklmnopqrstuvwxyz0123456789?a=/./b&c=d.e" << true;
        // The 26 letters push the dot segment beyond the first sixteen characters of the path, so
        // a check limited to the start would miss it. The rows after it do the same with other
        // characters.
        QTest::newRow("long path, dot segment") << "http://h/abcdefghijklmnopqrstuvwxyz/./0123456789abcdef" << false;
        QTest::newRow("long path, final dots") << "http://h/abcdefghijklmnopqrstuvwxyz0123456789/.." << false;
        QTest::newRow("long path, space") << "http://h/abcdefghijklmnopqrstuvw xyz0123456789" << false;
        QTest::newRow("long path, brace") << "http://h/abcdefghijklmnopqrstuvwxyz0123456789{abcdefg" << false;
        QTest::newRow("long path, non ascii") << "http://h/abcdefghijklmnopqrstuvwxyzçabcdefghijkl" << false;
    }
    void canonicalAddressesAreThoseQUrlKeeps()
    {
        QFETCH(QString, url);
        QFETCH(bool, canonical);
        // The bytes need a named variable, because a string_view owns nothing and the path is
        // still read after the call.
        const QByteArray utf8 = url.toUtf8();
        std::string_view path;
        QCOMPARE(isCanonicalStreamUrl(std::string_view(utf8.constData(), size_t(utf8.size())), &path), canonical);
        if (canonical) {
            // Resolving against a base, as for a playlist entry, also removes dot segments. An
            // address that comes out unchanged therefore proves that accepting it as written was
            // right. The returned path must match too, without the query.
            const QUrl parsed = QUrl(QStringLiteral("http://base/dir/")).resolved(QUrl(url));
            QCOMPARE(parsed.toString(QUrl::FullyEncoded), url);
            QCOMPARE(QString::fromUtf8(path.data(), qsizetype(path.size())), parsed.path(QUrl::FullyEncoded));
        }
    }

    // Every byte, at every place of a long path and its query, gets the verdict it gets in a short one.
    void longPathsAgreeWithShortOnes()
    {
        // The length is passed explicitly, so the zero byte is tested like the others and does not
        // end the address.
        const auto canonical = [](const QByteArray &url) {
            return isCanonicalStreamUrl(std::string_view(url.constData(), size_t(url.size())));
        };
        for (int c = 0; c < 256; ++c) {
            // The short address is the yardstick: c stands between two plain letters, and the
            // verdict has to be the same wherever it stands in a long path.
            const bool expected = canonical(QByteArrayLiteral("http://h/a") + char(c) + "b");
            // Starting at 1 keeps a plain x in front of c, as in the short form. With 9 characters
            // up to the path's slash, c moves over indexes 10 to 48, the last one of the address,
            // and so crosses the borders of the sixteen-character steps.
            for (qsizetype at = 1; at < 40; ++at) {
                QByteArray url = QByteArrayLiteral("http://h/") + QByteArray(40, 'x');
                url[9 + at] = char(c);
                // The message is percent-encoded because many of the tried bytes cannot be
                // printed.
                QVERIFY2(canonical(url) == expected, url.toPercentEncoding().constData());
                const bool inQuery = canonical(QByteArrayLiteral("http://h/a?b") + char(c));
                // The query is checked apart from the path, since some characters get another
                // verdict there. Twenty letters follow c, so it is also tested well before the
                // end.
                QCOMPARE(canonical(QByteArrayLiteral("http://h/a?") + QByteArray(at, 'q') + char(c) + QByteArray(20, 'q')),
                         inQuery);
            }
        }
    }

    void everyPlainCharacterSurvivesQUrl()
    {
        // Covers the 94 printable ASCII characters without the space, each in path and query at
        // once. Refused ones are skipped, because QUrl handles those; an accepted one must come
        // back from QUrl unchanged.
        for (int c = 0x21; c < 0x7F; ++c) {
            const QByteArray url = QByteArrayLiteral("http://h/a") + char(c) + "b?q" + char(c) + "r";
            if (!isCanonicalStreamUrl(std::string_view(url.constData(), size_t(url.size()))))
                continue;
            QCOMPARE(QUrl(QString::fromLatin1(url)).toString(QUrl::FullyEncoded), QString::fromLatin1(url));
        }
    }

    void hostListTakesHostThenFiveOfHostsOnce()
    {
        PlaylistEntry entry = account();
        entry[QStringLiteral("host")] = QStringLiteral("A");
        entry[QStringLiteral("hosts")] = QJsonArray { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                                      QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                                      QStringLiteral("G") };
        // The first five of the list are A to E. A is already there as the host and is not
        // repeated, so five names remain; F and G lie past the limit.
        QCOMPARE(hostList(entry), QStringList({ u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s }));

        entry.remove(QStringLiteral("host"));
        entry[QStringLiteral("hosts")] = QJsonArray { QStringLiteral("B") };
        QCOMPARE(hostList(entry), QStringList({ u"B"_s }));

        entry.remove(QStringLiteral("hosts"));
        QCOMPARE(hostList(entry), QStringList());

        // A wrong type for the whole field counts as absent and raises nothing, unlike a wrong
        // element within the list.
        entry[QStringLiteral("host")] = 5; // not a string: ignored
        entry[QStringLiteral("hosts")] = QStringLiteral("B"); // not a list: ignored
        QCOMPARE(hostList(entry), QStringList());
    }

    void hostListFailsOnANonTextAmongTheFirstFive()
    {
        PlaylistEntry entry = account();
        entry[QStringLiteral("hosts")] = QJsonArray { QStringLiteral("B"), 7 };
        // The 7 is the second element and thus within the five that are read, so the call fails as
        // a whole and does not skip it.
        QVERIFY_THROWS_EXCEPTION(Failure, hostList(entry));
        // Elements after the fifth are never looked at.
        entry[QStringLiteral("hosts")] = QJsonArray { QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                                      QStringLiteral("E"), QStringLiteral("F"), 7 };
        // The host and five others make six, the longest result possible. The 7 is now the sixth
        // element and causes no failure.
        QCOMPARE(hostList(entry).size(), 6);
    }

    void playerApiUriEncodesTheFormStyleInOrder()
    {
        // The extra parameters keep the order given: stream_id stays before limit, which sorting
        // by name would reverse. Credentials and action come before them.
        const QUrl uri = playerApiUri(account(), QStringLiteral("get_short_epg"),
                                      { { QStringLiteral("stream_id"), QStringLiteral("9") },
                                        { QStringLiteral("limit"), QStringLiteral("12") } });
        QCOMPARE(uri.toString(QUrl::FullyEncoded),
                 QStringLiteral("http://a.example:8080/player_api.php?username=a+b&password=x%2By&action=get_short_epg"
                                "&stream_id=9&limit=12"));
        // With an empty action argument no action= is written for it, so the one in the list is
        // the single action in the query.
        const QUrl replaced = playerApiUri(account(), QString(), { { QStringLiteral("action"), QStringLiteral("x y") } });
        QCOMPARE(replaced.query(QUrl::FullyEncoded), QStringLiteral("username=a+b&password=x%2By&action=x+y"));
        QCOMPARE(accountInfoUri(account()).query(QUrl::FullyEncoded), QStringLiteral("username=a+b&password=x%2By"));
    }
};

// The moc file has to be included after the class, since Q_OBJECT is used in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestStreamAddress)
#include "tst_streamaddress.moc"
