// The wake lock against a screen saver service on a private session bus (the test runs under
// dbus-run-session): holding it inhibits the screen saver, giving it back releases the very
// inhibition, and without the service holding it does nothing.
#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint active = 0;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls.append(QStringLiteral("Inhibit %1 %2").arg(application, reason));
        active = 41;
        return active;
    }
    void UnInhibit(uint cookie)
    {
        calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
        if (cookie == active)
            active = 0;
    }
};

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

class TestWakeLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    }

    void withoutTheServiceNothingHappens()
    {
        WakeLock lock;
        lock.setHeld(true);
        QVERIFY(lock.isHeld());
        QTest::qWait(50);
        QVERIFY(!lock.isInhibiting());
        lock.setHeld(false);
    }

    void inhibitsWhileHeld()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeScreenSaver saver;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(serviceName));

        {
            WakeLock lock;
            QSignalSpy changed(&lock, &WakeLock::inhibitingChanged);
            lock.setHeld(true);
            lock.setHeld(true); // once only
            QTRY_VERIFY(lock.isInhibiting());
            QCOMPARE(saver.calls, QStringList { QStringLiteral("Inhibit Orvo Player A reproduzir") });
            lock.setHeld(false);
            QTRY_COMPARE(saver.active, 0u);
            QCOMPARE(saver.calls.last(), QStringLiteral("UnInhibit 41"));

            // Given back before the answer arrived: released as soon as it does.
            lock.setHeld(true);
            lock.setHeld(false);
            QTRY_COMPARE(saver.calls.size(), 4);
            QTRY_COMPARE(saver.active, 0u);

            // Destroyed while held.
            lock.setHeld(true);
            QTRY_VERIFY(lock.isInhibiting());
        }
        QTRY_COMPARE(saver.active, 0u);
        bus.unregisterService(serviceName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }
};

QTEST_GUILESS_MAIN(TestWakeLock)
#include "tst_wakelock.moc"
