#include "app/SecureStore.h"
#include "support/TemporaryProfile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// The real program, headless, with a fresh profile: it starts, prepares its identity and ends
// cleanly when asked to.
class TestPlayerSmoke : public QObject
{
    Q_OBJECT

    TemporaryProfile m_profile;

private Q_SLOTS:
    void startsAndEndsCleanly()
    {
        // The profile names an empty panel: the program contacts none, whatever its built-in one.
        {
            QSettings settings(QStringLiteral("Orvo"), QStringLiteral("OrvoPlayer"));
            settings.setValue(QStringLiteral("server"), QString());
        }
        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVO_QUIT_AFTER_MS"), QStringLiteral("1500"));
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral(ORVO_PLAYER_PATH), {});
        QVERIFY(player.waitForStarted(5000));
        QVERIFY(player.waitForFinished(20000));
        const QString errors = QString::fromUtf8(player.readAllStandardError());
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        // No view failed to load or bind.
        QVERIFY2(!errors.contains(QStringLiteral("qrc:/")), qPrintable(errors));
        QVERIFY(QFile::exists(SecureStore::defaultFallbackFile()));
        // Start-up steps are printed only when asked for.
        QVERIFY2(!errors.contains(QStringLiteral("orvo-player: startup")), qPrintable(errors));
    }

    // With ORVO_TRACE_STARTUP, each step of start-up is printed once, in order, with the time
    // since main; the start-up benchmark reads these lines.
    void tracesStartupSteps()
    {
        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVO_QUIT_AFTER_MS"), QStringLiteral("30000"));
        environment.insert(QStringLiteral("ORVO_TRACE_STARTUP"), QStringLiteral("1"));
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral(ORVO_PLAYER_PATH), {});
        QVERIFY(player.waitForStarted(5000));
        QString errors;
        const bool drawn = QTest::qWaitFor(
            [&] {
                player.waitForReadyRead(100);
                errors += QString::fromUtf8(player.readAllStandardError());
                return errors.contains(QStringLiteral("home screen drawn after"));
            },
            30000);
        player.kill();
        player.waitForFinished(5000);
        QVERIFY2(drawn, qPrintable(errors));

        const QStringList expected { QStringLiteral("application made"), QStringLiteral("locale and style"),
            QStringLiteral("controller and QML engine made"), QStringLiteral("views loaded"),
            QStringLiteral("first frame"), QStringLiteral("home screen drawn") };
        const QRegularExpression step(
            QStringLiteral("^orvo-player: startup (\\d+) ms: (.+)$"), QRegularExpression::MultilineOption);
        QStringList seen;
        int previous = 0;
        for (const QRegularExpressionMatch &match : step.globalMatch(errors)) {
            const int ms = match.captured(1).toInt();
            QVERIFY2(ms >= previous, qPrintable(errors));
            previous = ms;
            if (expected.contains(match.captured(2)))
                seen.append(match.captured(2));
        }
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(TestPlayerSmoke)
#include "tst_playersmoke.moc"
