// orvo-cli over the network against the demo server, with the playlists the demo panel assigns:
// the Xtream account fails over from its dead first host, the M3U playlist carries its headers,
// and both guides load.
#include "support/DemoServerProcess.h"
#include "support/PlainHttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the command-line tool as a child process and judges it by exit code, JSON on standard
// output and lines on standard error. initTestCase must succeed first: it reads the command names
// from the help text, starts the server, registers a device and saves each playlist entry it is
// assigned to a file. The later tests share those file paths and the command set, and hand the
// right file to the tool through runCli. Expected addresses are built from the running server's
// own base, so no port is fixed here.
QString cliBinary()
{
    const QString configured = qEnvironmentVariable("ORVO_CLI_BINARY");
    // A variable that is set but empty counts as unset.
    if (!configured.isEmpty())
        return configured;
    // Resolved from the test executable's folder, not the working directory, so the test can be
    // started from anywhere.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../tools/orvo-cli/orvo-cli"));
}

// The exit code stays -1 unless the process ended normally, so a comparison with 0 also catches a
// crash, a timeout or a program that never started.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QStringList errorLines;
};

Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(cliBinary(), arguments);
    Run run;
    // False after 60 seconds, and also when the process could not start. The second wait lets the
    // killed child end before QProcess is destroyed; its output is dropped.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, hence the check of the
    // status first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    // Skipping empty parts drops the piece after the final newline, which would otherwise upset
    // the exact line counts below.
    run.errorLines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Only the body comes back, not the status. A refused request therefore shows up later, when the
// parsed configuration lacks its two playlists.
QByteArray exchange(const QUrl &url, const QByteArray &method, const QByteArray &body, const QByteArray &secret)
{
    return plainHttp(url, method, body, { { "Content-Type", "application/json" }, { "Authorization", "Bearer " + secret } }).body;
}

} // namespace

class TestCliAgainstDemo : public QObject
{
    Q_OBJECT

private:
    DemoServerProcess m_demo;
    // Deleted with the test object, so the playlist files outlast every run of the tool.
    QTemporaryDir m_folder;
    QSet<QString> m_commands;
    QString m_xtream; // the panel's playlist entries, as files for orvo-cli
    QString m_m3u;

    bool hasCommand(const QString &name) const { return m_commands.contains(name); }

private Q_SLOTS:
    // When a check fails here, Qt Test skips the test functions, so they can rely on both paths
    // being set.
    void initTestCase()
    {
        QVERIFY(QFile::exists(cliBinary()));
        const Run help = runCli({ QStringLiteral("--help") });
        const QRegularExpression command(QStringLiteral("^  (\\S+) "));
        for (const QString &line : QString::fromUtf8(help.out).split(QLatin1Char('\n'))) {
            const auto match = command.match(line);
            if (match.hasMatch())
                m_commands.insert(match.captured(1));
        }

        QVERIFY2(m_demo.start(), qPrintable(m_demo.output().join(QLatin1Char('\n'))));
        // The entries come from the demo panel, as a device receives them.
        const QByteArray secret = "c11c11c11c11c11c11c11c11c11c11c1";
        const QByteArray mac = "CC:11:00:00:00:01";
        // Registration comes before the configuration request, which names the same device and
        // carries the same secret as its bearer token.
        exchange(QUrl(m_demo.base() + QStringLiteral("/api/device/register")), "POST",
            "{\"mac\":\"" + mac + "\",\"secret\":\"" + secret + "\",\"platform\":\"Windows\",\"version\":\"1.0.19\"}", secret);
        // The MAC address again, with its colons percent-encoded; it has to change together with
        // the one registered above.
        const QJsonObject config = QJsonDocument::fromJson(
            exchange(QUrl(m_demo.base() + QStringLiteral("/api/device/CC%3A11%3A00%3A00%3A00%3A01/config")), "GET", {}, secret))
                                       .object();
        const QJsonArray playlists = config.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(playlists.size(), 2);
        for (const QJsonValue &playlist : playlists) {
            const QString type = playlist.toObject().value(QStringLiteral("type")).toString();
            // The file is named after the type and closed at the end of each pass, so its content
            // is on disk before the tool reads it.
            QFile file(m_folder.filePath(type + QStringLiteral(".json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(playlist.toObject()).toJson());
            (type == QLatin1String("xtream") ? m_xtream : m_m3u) = file.fileName();
        }
        // Two entries of one type would pass the count of two but leave one of these paths empty.
        QVERIFY(!m_xtream.isEmpty() && !m_m3u.isEmpty());
    }

    // The kind is both the --kind argument and the value each item must report. The count is
    // exact, while the title may stand anywhere in the list.
    void catalogFailsOverToTheLiveHost_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("live") << "live" << 5 << "Orvo Notícias";
        QTest::newRow("radio") << "radio" << 2 << "Rádio Orvo";
        QTest::newRow("films") << "vod" << 3 << "O Farol";
        QTest::newRow("series") << "series" << 1 << "A Travessia";
    }

    void catalogFailsOverToTheLiveHost()
    {
        QVERIFY2(hasCommand(QStringLiteral("catalog")), "orvo-cli lacks its catalog command");
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, title);
        const Run run = runCli({ QStringLiteral("catalog"), m_xtream, QStringLiteral("--kind"), kind });
        QCOMPARE(run.exitCode, 0);

        // Both requests of the load (categories and streams) try the dead host first.
        const QString dead = QStringLiteral("attempt 1 on %1: network").arg(m_demo.deadHost());
        const QString live = QStringLiteral("attempt 2 on %1: catalog_ok").arg(m_demo.base());
        // count() compares whole lines, so any extra text on a line breaks the match. With two
        // dead and two live attempts, the total of four below rules out any other output on
        // standard error.
        QCOMPARE(run.errorLines.count(dead), 2);
        QCOMPARE(run.errorLines.count(live), 2);
        QCOMPARE(run.errorLines.size(), 4);

        // Output that is not a JSON array parses to an empty one and fails the count.
        const QJsonArray items = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(items.size(), count);
        QStringList titles;
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            titles.append(item.value(QStringLiteral("title")).toString());
            QCOMPARE(item.value(QStringLiteral("kind")).toString(), kind);
            // Stream addresses point at the host that answered.
            if (kind != QLatin1String("series"))
                QVERIFY2(item.value(QStringLiteral("url")).toString().startsWith(m_demo.base()), qPrintable(item.value(QStringLiteral("url")).toString()));
        }
        QVERIFY2(titles.contains(title), qPrintable(titles.join(QStringLiteral(", "))));
    }

    void liveItemsPlayOnEveryAddress()
    {
        QVERIFY2(hasCommand(QStringLiteral("catalog")), "orvo-cli lacks its catalog command");
        const Run run = runCli({ QStringLiteral("catalog"), m_xtream, QStringLiteral("--kind"), QStringLiteral("live") });
        QCOMPARE(run.exitCode, 0);
        const QJsonArray items = QJsonDocument::fromJson(run.out).array();
        // Must precede items.first() below, which needs an element.
        QVERIFY(!items.isEmpty());
        int adult = 0;
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            adult += item.value(QStringLiteral("category")).toString().contains(QStringLiteral("18+")) ? 1 : 0;
        }
        QCOMPARE(adult, 1);
        // The first channel: its own address and its HLS form, both on the host that answered (the
        // item's entry names that host first, and the dead one no more).
        const QStringList alternatives = items.first().toObject().value(QStringLiteral("alternativeUrls")).toVariant().toStringList();
        // The size is settled before the two entries are indexed.
        QCOMPARE(alternatives.size(), 2);
        QVERIFY(alternatives[0].startsWith(m_demo.base()) && alternatives[0].endsWith(QLatin1String(".ts")));
        QVERIFY(alternatives[1].startsWith(m_demo.base()) && alternatives[1].endsWith(QLatin1String(".m3u8")));
    }

    void catalogOfTheM3uPlaylist()
    {
        QVERIFY2(hasCommand(QStringLiteral("catalog")), "orvo-cli lacks its catalog command");
        const Run run = runCli({ QStringLiteral("catalog"), m_m3u, QStringLiteral("--kind"), QStringLiteral("live") });
        QCOMPARE(run.exitCode, 0);
        // One line in all: this playlist is loaded with a single request that succeeds at once,
        // against four attempts for the Xtream account.
        QCOMPARE(run.errorLines, QStringList { QStringLiteral("attempt 1 on %1: catalog_ok").arg(m_demo.base()) });
        const QJsonArray items = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(items.size(), 5);
        // Items without headers are allowed, so the loop alone would pass if none had any; this
        // flag demands at least one.
        bool withHeaders = false;
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            QVERIFY(item.value(QStringLiteral("logo")).toString().endsWith(QLatin1String(".png")));
            const QJsonObject headers = item.value(QStringLiteral("headers")).toObject();
            if (!headers.isEmpty()) {
                withHeaders = true;
                QCOMPARE(headers.value(QStringLiteral("User-Agent")).toString(), QStringLiteral("OrvoDemo/1.0 (Set-Top Box)"));
                QCOMPARE(headers.value(QStringLiteral("Referer")).toString(), m_demo.base() + QStringLiteral("/portal/"));
            }
        }
        QVERIFY(withHeaders);
    }

    // The --channel filter is tried with a dotted identifier in one row and a spaced name in the
    // other.
    void guidesOfBothPlaylists_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("channel");
        QTest::newRow("Xtream account") << true << "orvo.noticias";
        QTest::newRow("M3U playlist, its header's guide") << false << "Orvo Cinema";
    }

    void guidesOfBothPlaylists()
    {
        QVERIFY2(hasCommand(QStringLiteral("guide")), "orvo-cli lacks its guide command");
        QFETCH(bool, xtream);
        QFETCH(QString, channel);
        const QString entry = xtream ? m_xtream : m_m3u;
        const Run all = runCli({ QStringLiteral("guide"), entry });
        QCOMPARE(all.exitCode, 0);
        const QJsonArray programmes = QJsonDocument::fromJson(all.out).array();
        // A day has 48 half-hours; where every third hour is one programme, 8 hours lose one each,
        // leaving 40. Five channels with at least 40 give the bound of 200.
        QVERIFY(programmes.size() > 5 * 40);
        QSet<QString> channels;
        for (const QJsonValue &programme : programmes)
            channels.insert(programme.toObject().value(QStringLiteral("channelName")).toString());
        QCOMPARE(channels.size(), 5);
        QVERIFY(channels.contains(QStringLiteral("Orvo Notícias")));

        const Run one = runCli({ QStringLiteral("guide"), entry, QStringLiteral("--channel"), channel });
        QCOMPARE(one.exitCode, 0);
        const QJsonArray ofChannel = QJsonDocument::fromJson(one.out).array();
        // A day of half-hour programmes; the news channel makes every third hour one programme.
        QVERIFY(ofChannel.size() >= 40);
        QVERIFY(!ofChannel.first().toObject().value(QStringLiteral("title")).toString().isEmpty());
    }
};

// Creates the QCoreApplication that applicationDirPath() in cliBinary depends on, without needing
// a display.
QTEST_GUILESS_MAIN(TestCliAgainstDemo)
#include "tst_e2e_cli.moc"
