#pragma once

#include <QObject>

#include <memory>

// Keeps the display awake while a stream plays. On a desktop with the freedesktop screen saver
// service on the session bus the lock is an inhibition of it; elsewhere holding it does nothing.
class WakeLock : public QObject
{
    Q_OBJECT
public:
    explicit WakeLock(QObject *parent = nullptr);
    ~WakeLock() override;

    // Takes or gives back the lock; repeating the current state does nothing.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    // The screen saver has confirmed the inhibition (false with no such service).
    bool isInhibiting() const { return m_cookie != 0; }

Q_SIGNALS:
    // The inhibition took effect or was given back (tests wait for it).
    void inhibitingChanged();

private:
    void inhibit();
    void release();

    bool m_held = false;
    quint32 m_cookie = 0;
    // The answer to an inhibition still on its way: released as soon as it arrives if the lock
    // was given back meanwhile.
    bool m_waiting = false;
};
