#include "app/SecureStore.h"
#include "support/TemporaryProfile.h"

#include <QFile>
#include <QProcess>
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
    }
};

QTEST_GUILESS_MAIN(TestPlayerSmoke)
#include "tst_playersmoke.moc"
