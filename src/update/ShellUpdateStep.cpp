/*
 * Offers a waiting update once the message check has no message left, and holds that check back
 * until the viewer is done. The check's signal starts run, which waits twice: for the prompt's
 * answer and then, if the viewer agreed, for screenClosed. Meanwhile the check counts as showing;
 * afterwards it is released and scheduled again.
 */
#include "update/ShellUpdateStep.h"

#include "app/AppController.h"
#include "panel/MessageCheck.h"
#include "update/UpdateOffer.h"
#include "update/UpdatePrompt.h"

#include <QQuickItem>

ShellUpdateStep::ShellUpdateStep(QObject *parent)
    : QObject(parent)
    , m_prompt(new UpdatePrompt(this))
{
}

ShellUpdateStep::~ShellUpdateStep() = default;

QObject *ShellUpdateStep::controller() const
{
    return m_controller.data();
}

void ShellUpdateStep::setController(QObject *controller)
{
    auto *appController = qobject_cast<AppController *>(controller);
    if (appController == m_controller)
        return;
    m_controller = appController;
    Q_EMIT controllerChanged();
}

void ShellUpdateStep::setCheck(MessageCheck *check)
{
    if (check == m_check)
        return;
    // Without this the old check could still start run.
    if (m_check)
        QObject::disconnect(m_check, nullptr, this, nullptr);
    m_check = check;
    if (m_check)
        connect(m_check, &MessageCheck::noMessagePending, this, [this] { run(); });
    Q_EMIT checkChanged();
}

void ShellUpdateStep::screenClosed()
{
    if (!m_screenOpen)
        return;
    m_screenOpen = false;
    Q_EMIT stateChanged();
    m_screenClosing.resolve(true);
}

QCoro::Task<void> ShellUpdateStep::run()
{
    if (m_updateOffered || !m_controller || !m_check || m_check->showing())
        co_return;
    const std::optional<QJsonObject> offer = currentUpdateOffer(*m_controller);
    if (!offer || offer->value(QLatin1String("versionCode")).toDouble() <= currentVersionCode)
        co_return;

    // Both flags are set before the first wait, so a signal arriving meanwhile stops at the guard
    // above.
    m_check->setShowing(true);
    m_updateOffered = true;
    Q_EMIT stateChanged();
    QPointer<ShellUpdateStep> self(this);
    const bool updateNow = co_await m_prompt->ask(*offer);
    if (!self)
        co_return;
    // Only while the shell is still in its window.
    if (updateNow && m_check && m_check->shell() && m_check->shell()->window()) {
        // The offer is in place before the signal, so the view reads it together with screenOpen.
        m_screenOffer = offer->toVariantMap();
        m_screenOpen = true;
        Q_EMIT stateChanged();
        co_await m_screenClosing.wait();
        if (!self)
            co_return;
    }
    if (m_check) {
        m_check->setShowing(false);
        m_check->schedule();
    }
}
