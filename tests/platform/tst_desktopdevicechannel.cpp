/*
 * Exercises the desktop device channel by calling its methods by name and checking the answers
 * they complete with: stable identity, TV detection and external player. The identity, orientation
 * and platform tests only compare returned values. The player tests let the channel start a real
 * process, a shell script written by writeFakePlayer(), and learn from the record file it leaves
 * what it was given. A missing record therefore means that the player was not started.
 */
#include "app/DeviceIdentity.h"
#include "platform/DesktopDeviceChannel.h"
#include "platform/ExternalPlayer.h"
#include "platform/MachineIdentity.h"
#include "platform/ScreenOrientation.h"

#include "app/Completed.h"
#include "support/TemporaryProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A stand-in player that writes its arguments, one a line, and the playlist it was given (its last
// argument) into `record`.
QString writeFakePlayer(const QString &folder, const QString &record)
{
    // The caller's folder must outlive the run of the script, since the script, its temporary
    // output and the record all live there in these tests.
    const QString path = folder + QStringLiteral("/fakeplayer");
    QFile script(path);
    // An empty path tells the caller that no script was written.
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // Everything goes to a .tmp file first and mv puts it in place at the end, so a test that sees
    // the record exist can read it whole. The loop leaves the last argument in `last`, which is
    // how the playlist is found.
    script.write("#!/bin/sh\n"
                 "out=\"" + record.toUtf8() + "\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; last=\"$a\"; done > \"$out.tmp\"\n"
                 "echo ==== >> \"$out.tmp\"\n"
                 "cat \"$last\" >> \"$out.tmp\"\n"
                 "mv \"$out.tmp\" \"$out\"\n");
    // The file has to be closed before it is run: this flushes the text, and Linux refuses to
    // execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data fills the table
// for the slot of the same name, which then runs once a row.
class TestDesktopDeviceChannel : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;

private Q_SLOTS:
    void stableIdentityIsAKeyedDigestOfTheMachine()
    {
        const QByteArray machine = QByteArrayLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4");
        const std::optional<StableIdentity> identity = stableIdentityFor(machine);
        QVERIFY(identity);
        QVERIFY(isRecoveryKey(identity->recoveryKey));
        QVERIFY(isDeviceMac(identity->mac));
        // The second hex digit holds the low bits of the first octet. 2, 6, A and E all end in
        // binary 10, which marks a locally administered unicast address, so it cannot clash with a
        // manufacturer's.
        QVERIFY(QStringLiteral("26AE").contains(identity->mac.at(1)));
        // The machine's own identifier must not be readable in the key derived from it.
        QVERIFY(!identity->recoveryKey.contains(QString::fromLatin1(machine)));
        QCOMPARE(stableIdentityFor(machine)->recoveryKey, identity->recoveryKey); // stable
        QVERIFY(stableIdentityFor("another machine")->recoveryKey != identity->recoveryKey);
        QVERIFY(!stableIdentityFor({}));
    }

    void stableIdentityAnswerIsAcceptedByTheStartUp()
    {
        DesktopDeviceChannel channel(QStringLiteral("xcb"));
        const QVariant answer = completed(channel.call(QStringLiteral("stableIdentity")));
        // A machine without an identifier gets an invalid answer rather than a made-up identity,
        // and there is nothing more to compare.
        if (machineIdentifier().isEmpty()) {
            QVERIFY(!answer.isValid());
            return;
        }
        const std::optional<HostIdentity> accepted = acceptHostIdentity(answer);
        QVERIFY(accepted);
        // Ties the channel's answer to the same derivation from the same identifier, so the trip
        // through QVariant must not change the key.
        QCOMPARE(accepted->recoveryKey, stableIdentityFor(machineIdentifier())->recoveryKey);
    }

    void isTv_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("tv");
        // Qt Test turns the plain literals into QString, which matches the column's type.
        QTest::newRow("eglfs kiosk") << "eglfs" << true;
        QTest::newRow("linuxfb kiosk") << "linuxfb" << true;
        QTest::newRow("x11 desktop") << "xcb" << false;
        QTest::newRow("wayland desktop") << "wayland" << false;
        QTest::newRow("windows") << "windows" << false;
        QTest::newRow("headless") << "offscreen" << false;
    }

    void isTv()
    {
        QFETCH(QString, platform);
        QFETCH(bool, tv);
        DesktopDeviceChannel channel(platform);
        const QVariant answer = completed(channel.call(QStringLiteral("isTV")));
        // toBool() would also convert numbers and strings, so the type is checked on its own.
        QCOMPARE(answer.typeId(), QMetaType::Bool);
        QCOMPARE(answer.toBool(), tv);
    }

    void unknownMethodFails()
    {
        DesktopDeviceChannel channel;
        QVERIFY(!awaitTask(channel.call(QStringLiteral("reboot"))).ok());
    }

    void orientations()
    {
        // List comparison is sensitive to order, so the order of the orientations is part of what
        // is tested.
        QCOMPARE(allowedOrientations(true),
                 QList<ScreenOrientation>({ ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight }));
        QCOMPARE(allowedOrientations(false),
                 QList<ScreenOrientation>({ ScreenOrientation::PortraitUp, ScreenOrientation::LandscapeLeft,
                                            ScreenOrientation::PortraitDown, ScreenOrientation::LandscapeRight }));
    }

    void externalPlayerGetsTheStreamOutOfItsArguments()
    {
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("record"));
        const QString player = writeFakePlayer(folder.path(), record);
        // The list pairs a program with its argument templates; %title% is replaced by the title
        // of the call.
        DesktopDeviceChannel channel(QString(), { { player, { QStringLiteral("--title=%title%") } } });
        const QString url = QStringLiteral("http://provider.example:8080/live/user/pass/1.ts");
        const QVariant answer = completed(channel.call(
            QStringLiteral("externalPlayer"),
            { { QStringLiteral("url"), url }, { QStringLiteral("title"), QStringLiteral("RTP 1\n--x") }, { QStringLiteral("mime"), QStringLiteral("video/*") } }));
        QCOMPARE(answer, QVariant(true));
        // The player is a separate process, so the answer can arrive before the script has
        // finished writing.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The record reads: 0 the title option, 1 the separator, 2 the playlist path, 3 the ====
        // mark, and from 4 on the playlist's own lines.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The line break in the title has become a space. Left in, it would have put --x on a line
        // of its own.
        QCOMPARE(lines.at(0), QStringLiteral("--title=RTP 1 --x"));
        // By convention -- ends the options, so what follows is taken as a file name.
        QCOMPARE(lines.at(1), QStringLiteral("--"));
        const QString playlist = lines.at(2);
        // The credentials never appear among the arguments, only in the owner-only playlist.
        QVERIFY(!lines.mid(0, 3).join(QLatin1Char(' ')).contains(QStringLiteral("pass")));
        QVERIFY(playlist.startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"))));
        QCOMPARE(QFile::permissions(playlist) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        QCOMPARE(lines.at(3), QStringLiteral("===="));
        QCOMPARE(lines.at(4), QStringLiteral("#EXTM3U"));
        // A line break here would split the entry and make --x look like the stream's address,
        // which must be the next line.
        QCOMPARE(lines.at(5), QStringLiteral("#EXTINF:-1,RTP 1 --x"));
        QCOMPARE(lines.at(6), url);
    }

    void externalPlayerRefusesWhatIsNotAWebStream_data()
    {
        QTest::addColumn<QString>("url");
        // The rows cover text without a scheme, schemes other than web ones, a web scheme without
        // a host, and nothing at all.
        QTest::newRow("option") << "--script=/tmp/evil.lua";
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("shell text") << "$(touch /tmp/orvo-pwned)";
        QTest::newRow("other scheme") << "rtmp://host/live";
        QTest::newRow("no host") << "http://";
        QTest::newRow("empty") << "";
    }

    void externalPlayerRefusesWhatIsNotAWebStream()
    {
        QFETCH(QString, url);
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("record"));
        DesktopDeviceChannel channel(QString(), { { writeFakePlayer(folder.path(), record), {} } });
        const QVariant answer = completed(channel.call(QStringLiteral("externalPlayer"), { { QStringLiteral("url"), url } }));
        QCOMPARE(answer, QVariant(false));
        // Absence can only be checked after some time: a player started by mistake gets 200 ms to
        // write its record.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
    }

    void externalPlayerAnswersFalseWithoutAPlayer()
    {
        const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // Playlists left by other runs may already be there, so the test compares with this
        // listing instead of expecting none.
        const QStringList before = runtime.entryList({ QStringLiteral("orvo-stream-*") });
        // One bare name and one absolute path, so that both ways of naming a player come up empty.
        DesktopDeviceChannel channel(QString(), { { QStringLiteral("orvo-no-such-player"), {} },
                                                  { QStringLiteral("/nonexistent/player"), {} } });
        const QVariant answer = completed(channel.call(QStringLiteral("externalPlayer"),
                                                       { { QStringLiteral("url"), QStringLiteral("https://a.example/x.m3u8") } }));
        QCOMPARE(answer, QVariant(false));
        // No playlist is left behind either.
        QCOMPARE(runtime.entryList({ QStringLiteral("orvo-stream-*") }), before);
    }
};

// Runs with a QCoreApplication, so no display is needed; the platform names above are only strings
// handed to the channel.
QTEST_GUILESS_MAIN(TestDesktopDeviceChannel)
#include "tst_desktopdevicechannel.moc"
