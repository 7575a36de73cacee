/*
 * Sends a payment request and tracks it from ready through sending to sent, or back to ready after
 * a failure. `press` ignores presses while a request is running or done, and `send` does the work.
 * One signal serves all the properties, since they derive from the same three fields.
 */
#include "library/PaymentRequestButton.h"

#include "app/AppController.h"

PaymentRequestButton::PaymentRequestButton(AppController *controller, QJsonValue playlistId, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_playlistId(std::move(playlistId))
{
}

QString PaymentRequestButton::label() const
{
    if (m_sent)
        return QStringLiteral("Pedido registado");
    if (m_sending)
        return QStringLiteral("A enviar pedido…");
    return QStringLiteral("Pedir dados de pagamento");
}

void PaymentRequestButton::press()
{
    if (enabled())
        send();
}

QCoro::Task<void> PaymentRequestButton::send()
{
    QPointer<PaymentRequestButton> self(this);
    m_sending = true;
    m_statusText.clear();
    Q_EMIT stateChanged();
    // Stays empty when the controller is gone or the call throws, so both end in the same
    // try-again text.
    std::optional<QJsonObject> answer;
    try {
        if (m_controller)
            answer = co_await m_controller->requestPaymentDetails(m_playlistId);
    } catch (...) {
    }
    // The button goes with its dialog: nothing to show once the dialog has closed.
    if (!self)
        co_return;
    if (answer) {
        m_sent = true;
        const QJsonValue answered = answer->value(QLatin1String("answered"));
        // A missing and a null member both mean no reply yet; another value, even false, selects
        // the second text.
        m_statusText = answered.isUndefined() || answered.isNull()
            ? QStringLiteral("Pedido registado. A resposta aparecerá nesta aplicação.")
            : QStringLiteral("Já recebeste uma resposta. Consulta-a ao abrir a aplicação.");
    } else {
        m_statusText = QStringLiteral("Não foi possível enviar. Verifica a ligação e tenta novamente.");
    }
    m_sending = false;
    Q_EMIT stateChanged();
}
