/*
 * Runs a loop of schedule, check, show and report. Controller, shell and screen changes all end in
 * `schedule`, which waits for one frame and then starts `check`. That coroutine suspends while the
 * dialog is open; `messageClosed` wakes it through `dialogClosed`, and it then reports the message
 * and schedules the next round. `m_showing` keeps a second check from starting during this time.
 */
#include "panel/MessageCheck.h"

#include "app/AppController.h"
#include "app/NextEmission.h"
#include "panel/MessageEligibility.h"

#include <QQuickWindow>

MessageCheck::MessageCheck(QObject *parent)
    : QObject(parent)
{ }

MessageCheck::~MessageCheck()
{
    QObject::disconnect(m_frameWait);
}

QObject *MessageCheck::controller() const
{
    return m_controller.data();
}

void MessageCheck::setController(QObject *controller)
{
    auto *appController = qobject_cast<AppController *>(controller);
    if (appController == m_controller)
        return;
    // The old listener must go before `m_controller` and `m_listener` are overwritten, since both
    // are needed to remove it.
    if (m_controller)
        m_controller->removeListener(m_listener);
    m_controller = appController;
    if (m_controller)
        m_listener = m_controller->addListener(this, [this] { schedule(); });
    Q_EMIT controllerChanged();
    schedule();
}

void MessageCheck::setShell(QQuickItem *shell)
{
    if (shell == m_shell)
        return;
    if (m_shell)
        QObject::disconnect(m_shell, &QQuickItem::windowChanged, this, nullptr);
    m_shell = shell;
    if (m_shell)
        connect(m_shell, &QQuickItem::windowChanged, this, [this] { schedule(); });
    Q_EMIT shellChanged();
    schedule();
}

void MessageCheck::setShellOnTop(bool onTop)
{
    if (onTop == m_shellOnTop)
        return;
    m_shellOnTop = onTop;
    Q_EMIT shellOnTopChanged();
    // Back on top: what was held back while another screen was open may be shown now.
    if (m_shellOnTop)
        schedule();
}

void MessageCheck::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    Q_EMIT showingChanged();
}

bool MessageCheck::mounted() const
{
    return m_shell && m_shell->window() && m_controller;
}

void MessageCheck::schedule()
{
    // A live `m_frameWait` means a check is already on its way, so several notifications before
    // one frame lead to a single check.
    if (!mounted() || m_showing || m_frameWait)
        return;
    QQuickWindow *window = m_shell->window();
    m_frameWait = connect(
        window, &QQuickWindow::afterAnimating, this,
        [this] {
            QObject::disconnect(m_frameWait);
            m_frameWait = {};
            check();
        },
        Qt::QueuedConnection);
    // An idle window draws no frames; without this request `afterAnimating` might not come and the
    // check would keep waiting.
    window->update();
}

void MessageCheck::messageClosed()
{
    // A dialog may report its closing more than once; only the first call gets past this, so one
    // message gives one `dialogClosed`.
    if (!m_messageOpen)
        return;
    m_messageOpen = false;
    Q_EMIT messageChanged();
    Q_EMIT dialogClosed();
}

QCoro::Task<void> MessageCheck::check()
{
    // The conditions are tested again because they may have changed between `schedule` and the
    // frame.
    if (!mounted() || m_showing || !m_shellOnTop)
        co_return;
    const std::optional<qsizetype> index = nextEligibleMessage(m_controller->messages, m_shownMessageIds);
    if (!index) {
        Q_EMIT noMessagePending();
        co_return;
    }
    const QJsonObject message = m_controller->messages.at(*index);
    const QString id = message.value(QStringLiteral("id")).toString();
    setShowing(true);
    // The id is recorded before the dialog opens, so a failed report cannot bring the same message
    // back in this run.
    m_shownMessageIds.insert(id);
    m_title = message.value(QStringLiteral("title")).toString();
    m_body = message.value(QStringLiteral("body")).toString();
    m_messageOpen = true;
    Q_EMIT messageChanged();

    // This object can be destroyed while the coroutine is suspended, so `self` is tested after
    // each wait before any member is touched.
    QPointer<MessageCheck> self(this);
    co_await nextEmission(this, &MessageCheck::dialogClosed);
    if (!self || !m_controller)
        co_return;
    try {
        co_await m_controller->markMessageRead(id);
    } catch (const std::exception &) {
        // The message stays shown for this run; the panel will report it unread again next run.
    }
    if (!self)
        co_return;
    setShowing(false);
    schedule();
}
