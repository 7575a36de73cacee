// orvo-cli as a process on small files: the track choice of a preference, and the item commands'
// JSON, which must be exactly what Qt's own JSON writer makes of the same items. The stream
// writer behind it is also held against Qt's writer value by value.
#include "JsonStream.h"
#include "catalog/CatalogItem.h"
#include "catalog/M3uParser.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <functional>

namespace {

// The exit code stays -1 when the process cannot start, runs out of time or crashes, which no test
// here expects. Only standard output is kept.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
};

CliRun runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVO_CLI_BINARY), arguments);
    CliRun run;
    // Leaving here destroys the QProcess, which kills a process that is still running.
    if (!process.waitForFinished(20000))
        return run;
    // After a crash exitCode() has no meaning, so -1 takes its place.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    return run;
}

// Gives back the bytes that `write` makes a JsonStream put out, by way of a temporary file, as the
// stream writes to a C FILE.
QByteArray streamed(const std::function<void(JsonStream &)> &write)
{
    std::FILE *file = std::tmpfile();
    if (!file)
        return {};
    {
        // The inner block ends the stream's life before the file is read, so nothing its
        // destructor may still do comes too late.
        JsonStream out(file);
        write(out);
    }
    // C requires a repositioning between writing to a stream and reading from it, besides the need
    // to start at the first byte.
    std::rewind(file);
    QByteArray bytes;
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(read));
    std::fclose(file);
    return bytes;
}

// What QJsonDocument writes for one value (a scalar inside an array, the brackets taken off).
QByteArray qtCompact(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object at the top, hence the array. Compact output
    // has no spaces or line end: "[0.1]" is 5 bytes, and the 3 from position 1 are "0.1".
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The item lists as Qt's writer makes them from the items' own values.
QByteArray qtItems(const QList<CatalogItem> &items, bool withPlaylist)
{
    QJsonArray list;
    for (const CatalogItem &item : items) {
        QJsonObject headers;
        const QMap<QString, QString> itemHeaders = item.headers();
        for (auto header = itemHeaders.begin(); header != itemHeaders.end(); ++header)
            headers.insert(header.key(), header.value());
        // QJsonObject keeps its keys sorted, so the order here does not matter: "alternativeUrls",
        // inserted later, is still written between "adult" and "category".
        QJsonObject object { { QStringLiteral("id"), item.id() }, { QStringLiteral("title"), item.title() },
            { QStringLiteral("url"), item.url() }, { QStringLiteral("category"), item.category() },
            { QStringLiteral("logo"), item.logo() }, { QStringLiteral("kind"), item.kind() },
            { QStringLiteral("categoryIndex"), item.categoryIndex() },
            { QStringLiteral("adult"), item.adult() },
            { QStringLiteral("epgChannelId"), item.epgChannelId() }, { QStringLiteral("headers"), headers } };
        if (withPlaylist) {
            object.insert(
                QStringLiteral("alternativeUrls"), QJsonArray::fromStringList(item.alternativeUrls()));
            const std::optional<PlaylistEntry> playlist = item.playlist();
            // An item without a playlist gets an explicit null; the key is not left out.
            object.insert(QStringLiteral("playlist"), playlist ? QJsonValue(*playlist) : QJsonValue());
        }
        list.append(object);
    }
    // Compact output ends at the bracket, so the line end expected of the command is added here.
    return QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n';
}

// Three entries with characters that try the escaping: quotes, a backslash, a tab, control bytes,
// an emoji and U+2028, written as \xe2\x80\xa8. The space before "fim" also ends that escape: "f"
// is a hex digit and would be taken into it.
const QByteArray playlistText
    = "#EXTM3U\n"
      "#EXTINF:-1 tvg-id=\"rtp1.pt\" tvg-logo=\"http://logo.example/a.png\" group-title=\"Notícias\","
      "RTP 1 \"HD\" \\ barra\ttab\x01\x7f\n"
      "#EXTVLCOPT:http-user-agent=Agente/1.0 \"x\"\n"
      "#EXTVLCOPT:http-referrer=https://ref.example/\n"
      "http://tv.example/live/1.ts\n"
      "#EXTINF:-1 group-title=\"Filmes XXX\",Filme ☃ 😀 \xe2\x80\xa8 fim\n"
      "relative/2.mp4\n"
      "#EXTINF:-1,Rádio ação\n"
      "http://radio.example/3.mp3\n";

// "big" is 2^53 + 1, which no double can hold: passed through one it would come out as
// 9007199254740992. The text serves both as the entry of the xtream command and as the "nested"
// row of valuesAsQtWritesThem.
const QByteArray entryText = "{\"type\": \"xtream\", \"host\": \"http://h.example:8080\",\n"
    "    \"hosts\": [\"http://h.example:8080\", \"https://b.example\"], \"username\": \"u\", \"password\": \"p\\\"w\\\\\",\n"
    "    \"id\": 42, \"ratio\": 0.1, \"big\": 9007199254740993, \"tiny\": 1.5e-7, \"huge\": 1e300, \"none\": null,\n"
    "    \"name\": \"Lista ☃ \\u0001\", \"nested\": {\"é\": [1, 2.5, null, true, {}], \"A\": []},\n"
    // Keys around and equal to those an item sets in its playlist.
    "    \"Zona\": 1, \"_a\": 2, \"_streamId\": \"old\", \"_t\": 3, \"hostname\": 4, \"ê\": 5}";
// The ids come as a string and as a number, and the streams below refer to them in the same two
// ways.
const QByteArray categoriesText = "[{\"category_id\": \"1\", \"category_name\": \"Desporto \\\"PT\\\"\"},\n"
    "    {\"category_id\": 2, \"category_name\": \"Adultos\"}]";
// The stream ids mix numbers and a string too, and category "9" of the last stream is not in the
// table above.
const QByteArray streamsText = "[\n"
    "    {\"stream_id\": 101, \"name\": \"Canal\\u0001 \\\\ \\\"1\\\"\\t\", \"category_id\": \"1\", \"stream_icon\": \"http://i.example/x.png\",\n"
    "     \"epg_channel_id\": \"c1\", \"direct_source\": \"\"},\n"
    "    {\"stream_id\": \"102\", \"name\": \"\\ud83d\\ude00 😀 \\u2028\", \"category_id\": 2},\n"
    "    {\"stream_id\": 103, \"name\": \"Sem categoria\", \"category_id\": \"9\", \"stream_type\": \"live\"}]";

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name with "_data" added, so the two names must change together.
class OrvoCliTest : public QObject
{
    Q_OBJECT

private:
    // Returns the full path, or an empty string if the file could not be written whole. The file
    // is closed on return, so a process started afterwards finds all its bytes.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void matchTrack_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "TRACKS" stands for the tracks file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        // The answer is the id as a JSON string, though the file has it as a number. Neither "por"
        // nor "Português" begins with "pt", so a plain prefix test would not find track 2.
        QTest::newRow("language prefix")
            << QStringList { QStringLiteral("--preference"), QStringLiteral("pt"), QStringLiteral("TRACKS") }
            << 0 << QByteArray("\"2\"\n");
        QTest::newRow("off") << QStringList { QStringLiteral("--preference"), QStringLiteral("off"),
            QStringLiteral("TRACKS") }
                             << 0 << QByteArray("\"no\"\n");
        // No choice is a valid result here: null with exit code 0, unlike the wrong calls below,
        // which give 2 and print nothing.
        QTest::newRow("auto") << QStringList { QStringLiteral("--preference"), QStringLiteral("auto"),
            QStringLiteral("TRACKS") }
                              << 0 << QByteArray("null\n");
        // Every language starts with the empty text: the first real track.
        QTest::newRow("empty preference")
            << QStringList { QStringLiteral("--preference"), QString(), QStringLiteral("TRACKS") } << 0
            << QByteArray("\"1\"\n");
        QTest::newRow("preference after the file")
            << QStringList { QStringLiteral("TRACKS"), QStringLiteral("--preference"), QString() } << 0
            << QByteArray("\"1\"\n");
        QTest::newRow("no preference") << QStringList { QStringLiteral("TRACKS") } << 2 << QByteArray();
        QTest::newRow("preference without its value")
            << QStringList { QStringLiteral("TRACKS"), QStringLiteral("--preference") } << 2 << QByteArray();
        QTest::newRow("no file") << QStringList { QStringLiteral("--preference"), QStringLiteral("pt") } << 2
                                 << QByteArray();
    }
    void matchTrack()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        const QString tracks
            = write(QStringLiteral("tracks.json"), R"([{"id": 1, "title": null, "language": "eng"},
                                                                         {"id": 2, "title": "Português", "language": "por"}])");
        // Changes only the fetched copy, and only here, since the path of the file is not known
        // when the rows are made.
        arguments.replaceInStrings(QStringLiteral("TRACKS"), tracks);
        arguments.prepend(QStringLiteral("match-track"));
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
    }

    void itemCommandsWriteWhatQtWrites_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("m3u") << QStringLiteral("m3u");
        QTest::newRow("xtream-items") << QStringLiteral("xtream-items");
    }
    // The items are built here from the same bytes that the command gets as files, so the
    // comparison is about the writing of the JSON.
    void itemCommandsWriteWhatQtWrites()
    {
        QFETCH(QString, command);
        QStringList arguments { command };
        QList<CatalogItem> items;
        bool withPlaylist = false;
        if (command == u"m3u") {
            const QUrl base(QStringLiteral("http://lists.example/dir/list.m3u"));
            arguments << write(QStringLiteral("list.m3u"), playlistText) << QStringLiteral("--base")
                      << base.toString();
            items = parseM3uUtf8(bodyAsUtf8(playlistText), base);
        } else {
            arguments << QStringLiteral("--entry") << write(QStringLiteral("entry.json"), entryText)
                      << QStringLiteral("--kind") << QStringLiteral("live") << QStringLiteral("--categories")
                      << write(QStringLiteral("categories.json"), categoriesText)
                      << QStringLiteral("--streams") << write(QStringLiteral("streams.json"), streamsText);
            const CategoryTable categories
                = CategoryTable::fromAnswer(QJsonDocument::fromJson(categoriesText).array());
            items = buildXtreamItems(scanStreamList(streamsText, ItemKind::Live), categories, ItemKind::Live,
                QJsonDocument::fromJson(entryText).object());
            withPlaylist = true;
        }
        // Without this check two empty lists would agree and the test would prove nothing.
        QCOMPARE(items.size(), 3);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, qtItems(items, withPlaylist));

        // This appends to `arguments` itself, so it has to come after the run without the option.
        const CliRun counted = runCli(arguments << QStringLiteral("--count"));
        QCOMPARE(counted.exitCode, 0);
        QCOMPARE(counted.out, QByteArray("3\n"));
    }

    // Every UTF-16 code unit alone and in a row (lone halves of surrogate pairs included), and
    // whole pairs.
    void stringsAsQtWritesThem()
    {
        QString every;
        QJsonArray alone;
        // The counter is an int because a char16_t would wrap from 0xffff to 0 and the loop would
        // never end. In `every` the halves stay unpaired except where 0xdbff meets 0xdc00, which
        // together are U+10FC00.
        for (int unit = 0; unit <= 0xffff; ++unit) {
            every.append(QChar(char16_t(unit)));
            alone.append(QString(QChar(char16_t(unit))));
        }
        // All 65536 strings go into one array, so that one file and one comparison do for them.
        const QByteArray streamedAlone = streamed([&](JsonStream &out) {
            out.raw('[');
            for (int unit = 0; unit <= 0xffff; ++unit) {
                if (unit > 0)
                    out.raw(',');
                out.string(QString(QChar(char16_t(unit))));
            }
            out.raw(']');
        });
        QCOMPARE(streamedAlone, QJsonDocument(alone).toJson(QJsonDocument::Compact));
        QCOMPARE(streamed([&](JsonStream &out) { out.string(every); }), qtCompact(every));
        // The bytes f4 8f bf bf are U+10FFFF, the last code point. The lone halves are added as
        // QChar because UTF-8 cannot carry them: a high one before a plain letter and a low one at
        // the very end.
        const QString pairs
            = QString::fromUtf8("😀 𝄞 \xf4\x8f\xbf\xbf") + QChar(0xd800) + QStringLiteral("x") + QChar(0xdc00);
        QCOMPARE(streamed([&](JsonStream &out) { out.string(pairs); }), qtCompact(pairs));
    }

    void valuesAsQtWritesThem_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("false") << QJsonValue(false);
        // One past 2^53 in size, so a writer that went through double would lose the last digit.
        QTest::newRow("integer") << QJsonValue(qint64(-9007199254740993LL));
        QTest::newRow("largest integer") << QJsonValue(std::numeric_limits<qint64>::max());
        QTest::newRow("one tenth") << QJsonValue(0.1);
        QTest::newRow("negative zero") << QJsonValue(-0.0);
        QTest::newRow("tiny") << QJsonValue(1.5e-7);
        QTest::newRow("huge") << QJsonValue(1e300);
        QTest::newRow("whole double") << QJsonValue(123456789012.0);
        // JSON has no infinity; Qt writes null for it.
        QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity());
        QTest::newRow("nested") << QJsonValue(QJsonDocument::fromJson(entryText).object());
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        QTest::newRow("empty array") << QJsonValue(QJsonArray());
        // Ａ is U+FF21 and 😀 is U+1F600, whose first UTF-16 unit is 0xd83d: by code point Ａ comes
        // first, by code unit 😀 does, so the row tells the two orders apart. The last key needs
        // escaping itself.
        QTest::newRow("keys out of order") << QJsonValue(QJsonObject { { QStringLiteral("b"), 1 },
            { QStringLiteral("B"), 2 }, { QString::fromUtf8("é"), 3 }, { QString::fromUtf8("😀"), 4 },
            { QString::fromUtf8("Ａ"), 5 }, { QStringLiteral("a\"\\\n"), 6 } });
    }
    void valuesAsQtWritesThem()
    {
        QFETCH(QJsonValue, value);
        QCOMPARE(streamed([&](JsonStream &out) { out.value(value); }), qtCompact(value));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below brings in the
// meta-object code that a Q_OBJECT class in a .cpp file needs.
QTEST_GUILESS_MAIN(OrvoCliTest)
#include "tst_orvocli.moc"
