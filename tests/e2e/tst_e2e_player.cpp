// The real orvo-player executable against the demo server: a fresh profile whose legacy "server"
// preference names the demo registers, fetches its configuration and reports its activity; a
// second start with the same profile is the same device; a profile that names its last channel
// (on an X server, since the picture needs OpenGL) reopens that channel, which plays.
#include "support/DemoServerProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString playerBinary()
{
    const QString configured = qEnvironmentVariable("ORVO_PLAYER_BINARY");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../src/orvo-player"));
}

} // namespace

class TestPlayerAgainstDemo : public QObject
{
    Q_OBJECT

private:
    DemoServerProcess m_demo;
    QTemporaryDir m_profile;
    QProcess m_player;

    QString settingsFile(const QTemporaryDir &profile) const
    {
        return profile.path() + QStringLiteral("/config/Orvo/OrvoPlayer.conf");
    }
    QString settingsFile() const { return settingsFile(m_profile); }

    void writeSettings(const QTemporaryDir &profile)
    {
        QDir().mkpath(QFileInfo(settingsFile(profile)).path());
        QFile settings(settingsFile(profile));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nserver=" + m_demo.base().toUtf8() + "\n");
    }

    void startPlayer() { startPlayer(m_profile, QStringLiteral("offscreen")); }

    void startPlayer(const QTemporaryDir &profile, const QString &platform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = profile.path();
        for (const auto sub : { "/config", "/cache", "/data", "/home", "/runtime" })
            QDir().mkpath(root + QLatin1String(sub));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // No session bus: the player keeps its secrets in its owner-only fallback file.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_player.setProcessEnvironment(environment);
        m_player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_player.start(playerBinary(), {});
        QVERIFY2(m_player.waitForStarted(10000), qPrintable(m_player.errorString()));
    }

    void stopPlayer()
    {
        if (m_player.state() == QProcess::NotRunning)
            return;
        m_player.terminate();
        if (!m_player.waitForFinished(10000)) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
    }

    // The demo line, or nothing when it does not come in time or the player has ended meanwhile.
    QString waitFor(const QString &pattern, qsizetype from, int timeoutMs = 30000)
    {
        const QRegularExpression expression(pattern);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QString line = m_demo.waitForLine(expression, 200, from);
            if (!line.isEmpty())
                return line;
            if (m_player.state() == QProcess::NotRunning) {
                qWarning("orvo-player ended with exit code %d", m_player.exitCode());
                return {};
            }
        }
        return {};
    }

    // A key pressed on the player's window as the X server delivers it (xdotool), once the
    // window is there and has the focus; the dialog it answers shows a moment after the window.
    bool pressKeyInPlayerWindow(const QString &key)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("Orvo Player") });
        if (!search.waitForFinished(20000) || search.exitCode() != 0)
            return false;
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
        if (window.isEmpty())
            return false;
        QTest::qWait(1500);
        return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }) == 0
            && QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key }) == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(playerBinary()));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.output().join(QLatin1Char('\n'))));
        // A fresh profile, as scripts/run leaves it: only the legacy panel address.
        writeSettings(m_profile);
    }

    void cleanupTestCase() { stopPlayer(); }

    void freshProfileRegistersAndReports()
    {
        const qsizetype mark = m_demo.output().size();
        startPlayer();
        const QString mac = QStringLiteral("((?:[A-F0-9]{2}:){5}[A-F0-9]{2})");
        const QString registered = waitFor(QStringLiteral("POST /api/device/register → 200 .*register ") + mac
                + QStringLiteral(" · new device · Windows 1\\.0\\.19"),
            mark);
        QVERIFY2(!registered.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));
        const QString device = QRegularExpression(mac).match(registered.mid(registered.indexOf(QStringLiteral("register ")))).captured(1);

        const QString configuration = waitFor(QStringLiteral("GET /api/device/") + QRegularExpression::escape(device)
                + QStringLiteral("/config → 200 .*2 playlist\\(s\\)"),
            mark);
        QVERIFY2(!configuration.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));
        // Every successful refresh ends with an activity report; an idle device says so.
        const QString activity = waitFor(QStringLiteral("activity ") + QRegularExpression::escape(device), mark);
        QVERIFY2(!activity.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));

        // The legacy preference has been moved to the secure store.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QVERIFY(!settings.contains(QStringLiteral("server")));
        m_device = device;
    }

    void secondStartIsTheSameDevice()
    {
        QVERIFY(!m_device.isEmpty());
        stopPlayer();
        const qsizetype mark = m_demo.output().size();
        startPlayer();
        const QString line = waitFor(QStringLiteral("register ") + QRegularExpression::escape(m_device) + QStringLiteral(" · known device"), mark);
        QVERIFY2(!line.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));
        QVERIFY(!waitFor(QStringLiteral("/api/device/") + QRegularExpression::escape(m_device) + QStringLiteral("/config → 200"), mark).isEmpty());
        stopPlayer();
    }

    void lastChannelReopensAndPlays()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("the picture needs an X server (CTest runs this test under xvfb-run)");
        stopPlayer();
        // The channel the viewer watched last: its digest, its playlist, and resume on.
        const QByteArray channelId = "demo-xtream:live:101";
        const QByteArray digest = QCryptographicHash::hash(channelId, QCryptographicHash::Sha256).toHex();
        // The same profile as before: the demo panel knows this device by its secret.
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("resumeOnLaunch"), QStringList { QStringLiteral("bool"), QStringLiteral("true") });
            settings.setValue(QStringLiteral("lastChannelId"), QString::fromLatin1(digest));
            settings.setValue(QStringLiteral("lastPlaylistId"), QStringLiteral("demo-xtream"));
        }
        const qsizetype mark = m_demo.output().size();
        startPlayer(m_profile, QStringLiteral("xcb"));
        // The demo panel's welcome message is still unread, and the last channel waits until
        // nothing covers the home screen: the viewer answers the message with OK first.
        QVERIFY(!waitFor(QStringLiteral("activity ") + QRegularExpression::escape(m_device), mark).isEmpty());
        QVERIFY2(pressKeyInPlayerWindow(QStringLiteral("Return")), "xdotool could not reach the player's window");
        const QString read = waitFor(QStringLiteral("read notice ") + QRegularExpression::escape(m_device), mark, 20000);
        QVERIFY2(!read.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));
        const QString playing = waitFor(QStringLiteral("activity \\S+ · playing · \\S+ “Orvo Notícias”"), mark, 60000);
        QVERIFY2(!playing.isEmpty(), qPrintable(m_demo.output().mid(mark).join(QLatin1Char('\n'))));
        // The stream itself was asked of the provider.
        const QStringList requests = m_demo.output().mid(mark);
        QVERIFY2(requests.join(QLatin1Char('\n')).contains(QStringLiteral("/live/")),
                 qPrintable(requests.join(QLatin1Char('\n'))));
        stopPlayer();
    }

private:
    QString m_device;
};

QTEST_GUILESS_MAIN(TestPlayerAgainstDemo)
#include "tst_e2e_player.moc"
