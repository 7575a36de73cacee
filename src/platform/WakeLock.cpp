/*
 * Turns a wanted state into D-Bus calls to the session's screen saver: inhibiting is asynchronous
 * and yields a cookie, and releasing sends that cookie back. The wanted state (m_held) and the
 * confirmed one (m_cookie, 0 for none) are kept apart, because the lock can be given back while
 * the answer is still on its way.
 */
#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, service, method);
}

bool screenSaverPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(service).value();
}

} // namespace

WakeLock::WakeLock(QObject *parent)
    : QObject(parent)
{
}

WakeLock::~WakeLock()
{
    m_held = false;
    release();
}

void WakeLock::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    if (held)
        inhibit();
    else
        release();
}

void WakeLock::inhibit()
{
    // One request at most is out or in force: a second cookie would overwrite the first, which
    // could then no longer be given back.
    if (m_cookie != 0 || m_waiting || !screenSaverPresent())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Orvo Player") << QStringLiteral("A reproduzir");
    m_waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        m_waiting = false;
        const QDBusPendingReply<quint32> reply = *answer;
        if (reply.isError() || reply.value() == 0)
            return;
        m_cookie = reply.value();
        Q_EMIT inhibitingChanged();
        // After hold, release, hold within one wait, m_held is true again and this single answer
        // serves the last hold.
        if (!m_held)
            release();
    });
}

void WakeLock::release()
{
    if (m_cookie == 0)
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Zeroed before the signal, so a listener already sees isInhibiting() as false.
    m_cookie = 0;
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    Q_EMIT inhibitingChanged();
}
