/*
 * Shows the expiry notice for one playlist until it is closed. `show` prepares the texts and a
 * fresh button, then waits for the signal that `close` emits. A second `show` closes the earlier
 * notice first, which releases its waiter.
 */
#include "library/PaymentRequestDialog.h"

#include "app/AppController.h"
#include "library/ExpiryNotice.h"

#include <QCoroSignal>

PaymentRequestDialog::PaymentRequestDialog(AppController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
}

QCoro::Task<void> PaymentRequestDialog::show(PlaylistEntry entry, qint64 remainingSeconds)
{
    if (m_open)
        close();
    const ExpiryNotice notice = ExpiryNotice::forRemaining(remainingSeconds, jsonText(entry.value(QLatin1String("name"))));
    m_title = notice.title;
    m_text = notice.text;
    // Made before `openChanged`, the signal on which a view reads the button.
    m_button = new PaymentRequestButton(m_controller, entry.value(QLatin1String("id")), this);
    m_open = true;
    Q_EMIT openChanged();
    co_await qCoro(this, &PaymentRequestDialog::closed);
}

void PaymentRequestDialog::close()
{
    if (!m_open)
        return;
    // Cleared first, so a handler that calls `close` again returns at once.
    m_open = false;
    // A request still in flight finds its button gone and shows nothing.
    if (m_button)
        m_button->deleteLater();
    Q_EMIT openChanged();
    Q_EMIT closed();
}
