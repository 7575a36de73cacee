#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QString>

#include <QCoroTask>

class AppController;

// The application shell's check routine for panel messages. After every controller notification
// (and once at the start) it waits for the next frame, then - when the shell is in a window, shows
// nothing of its own and has no screen or dialog above it - opens the first eligible message.
// When the dialog closes, however it was closed, the message is reported as read and the next
// check follows. With no eligible message left, `noMessagePending` lets the update offer run.
class MessageCheck : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QQuickItem *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(bool shellOnTop READ shellOnTop WRITE setShellOnTop NOTIFY shellOnTopChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool messageOpen READ messageOpen NOTIFY messageChanged)
    Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY messageChanged)
    Q_PROPERTY(QString messageBody READ messageBody NOTIFY messageChanged)

public:
    explicit MessageCheck(QObject *parent = nullptr);
    ~MessageCheck() override;

    QObject *controller() const;
    void setController(QObject *controller);
    QQuickItem *shell() const { return m_shell; }
    void setShell(QQuickItem *shell);
    bool shellOnTop() const { return m_shellOnTop; }
    void setShellOnTop(bool onTop);
    // True while the shell shows a message or another prompt of its own (the update offer).
    bool showing() const { return m_showing; }
    void setShowing(bool showing);
    bool messageOpen() const { return m_messageOpen; }
    QString messageTitle() const { return m_title; }
    QString messageBody() const { return m_body; }
    const QSet<QString> &shownMessageIds() const { return m_shownMessageIds; }

    // Runs a check after the next frame, unless the shell is not in a window or is showing something.
    Q_INVOKABLE void schedule();
    // The message dialog has closed (button, back key, tap outside: all count as read).
    Q_INVOKABLE void messageClosed();

Q_SIGNALS:
    void controllerChanged();
    void shellChanged();
    void shellOnTopChanged();
    void showingChanged();
    void messageChanged();
    void dialogClosed();
    // A check found no message to show: the shell may offer an update now.
    void noMessagePending();

private:
    bool mounted() const;
    QCoro::Task<void> check();

    QPointer<AppController> m_controller;
    QMetaObject::Connection m_listener;
    QPointer<QQuickItem> m_shell;
    QMetaObject::Connection m_frameWait;
    bool m_shellOnTop = true;
    bool m_showing = false;
    bool m_messageOpen = false;
    QString m_title;
    QString m_body;
    QSet<QString> m_shownMessageIds;
};
