/*
 * Runs one PIN question at a time. `ask` resets the fields, opens the dialog and waits for
 * `finished`; `submit`, `cancel` or another `ask` leads to `close`, which emits that signal with
 * the answer. In unlock mode a right PIN closes at once, while change mode first waits for
 * `storeNewPin`. The busy flag holds off both `submit` and `cancel` during that wait.
 */
#include "library/ParentalPinDialog.h"

#include "app/AppController.h"
#include "library/ContentProtection.h"

#include <QCoroSignal>

namespace {

// Digits only, at most four.
QString pinField(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Filters instead of refusing: "12a345" becomes "1234". The explicit range keeps out
        // digits of other scripts, which QChar::isDigit would accept.
        if (c >= u'0' && c <= u'9' && digits.size() < 4)
            digits.append(c);
    }
    return digits;
}

} // namespace

ParentalPinDialog::ParentalPinDialog(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

QObject *ParentalPinDialog::controller() const
{
    return m_controller;
}

void ParentalPinDialog::setController(QObject *controller)
{
    // The cast gives null for an object of another type, which clears the controller; `submit`
    // then does nothing.
    setController(qobject_cast<AppController *>(controller));
}

void ParentalPinDialog::setController(AppController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

QString ParentalPinDialog::title() const
{
    return m_mode == Mode::Change ? QStringLiteral("Alterar PIN parental") : QStringLiteral("Conteúdo protegido");
}

QString ParentalPinDialog::prompt() const
{
    return m_mode == Mode::Change ? QString() : QStringLiteral("Introduz o PIN para abrir esta categoria.");
}

QString ParentalPinDialog::confirmLabel() const
{
    return m_mode == Mode::Change ? QStringLiteral("Guardar PIN") : QStringLiteral("Desbloquear");
}

void ParentalPinDialog::setPin(const QString &text)
{
    const QString value = pinField(text);
    // Compared after filtering, so a view writing the same text back causes no further signal.
    if (value == m_pin)
        return;
    m_pin = value;
    Q_EMIT fieldsChanged();
}

void ParentalPinDialog::setNewPin(const QString &text)
{
    const QString value = pinField(text);
    if (value == m_newPin)
        return;
    m_newPin = value;
    Q_EMIT fieldsChanged();
}

void ParentalPinDialog::setConfirmPin(const QString &text)
{
    const QString value = pinField(text);
    if (value == m_confirmPin)
        return;
    m_confirmPin = value;
    Q_EMIT fieldsChanged();
}

QCoro::Task<bool> ParentalPinDialog::ask(Mode mode)
{
    // Answers the earlier question with false before its state is overwritten; otherwise its
    // waiter would take the answer meant for the new one.
    if (m_open)
        close(false);
    m_mode = mode;
    m_pin.clear();
    m_newPin.clear();
    m_confirmPin.clear();
    m_errorText.clear();
    m_busy = false;
    m_open = true;
    // The signals wait until all the state is set, so a handler reading several properties never
    // sees a mix of two questions.
    Q_EMIT fieldsChanged();
    Q_EMIT errorTextChanged();
    Q_EMIT busyChanged();
    Q_EMIT openChanged();
    const bool result = co_await qCoro(this, &ParentalPinDialog::finished);
    co_return result;
}

void ParentalPinDialog::submit()
{
    if (!m_open || m_busy || !m_controller)
        return;
    // Examined before the current PIN, so a slip in the new one does not use up a counted attempt.
    if (m_mode == Mode::Change && (!isPinText(m_newPin) || m_newPin != m_confirmPin)) {
        setErrorText(QStringLiteral("O novo PIN e a confirmação devem ter quatro algarismos iguais."));
        return;
    }
    // One reading of the clock serves both the check and the lockout test, so the two cannot
    // disagree.
    const QDateTime now = m_clock();
    if (!m_controller->checkPin(m_pin, now)) {
        // `checkPin` gives no reason for a refusal, so it is read from the lock time, which this
        // very attempt may just have set.
        const bool lockedOut = m_controller->pinLockedUntil && *m_controller->pinLockedUntil > now;
        setErrorText(lockedOut ? QStringLiteral("Demasiadas tentativas. Aguarda um minuto.")
                               : QStringLiteral("PIN incorreto."));
        m_pin.clear();
        Q_EMIT fieldsChanged();
        return;
    }
    setBusy(true);
    if (m_mode == Mode::Unlock) {
        close(true);
        return;
    }
    storeNewPin();
}

QCoro::Task<void> ParentalPinDialog::storeNewPin()
{
    QPointer<ParentalPinDialog> self(this);
    QPointer<AppController> controller = m_controller;
    // `submit` does not await this task, so an exception leaving it would reach nobody. A failure
    // therefore just leaves this false.
    bool stored = false;
    try {
        co_await controller->setPin(m_newPin);
        stored = true;
    } catch (...) {
    }
    if (!self || !self->m_open)
        co_return;
    if (stored) {
        close(true);
        co_return;
    }
    // The dialog stays open with its fields kept, so the viewer can confirm again without
    // retyping.
    setBusy(false);
    setErrorText(QStringLiteral("Não foi possível guardar o PIN. Tenta novamente."));
}

void ParentalPinDialog::cancel()
{
    if (!m_open || m_busy)
        return;
    close(false);
}

void ParentalPinDialog::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void ParentalPinDialog::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ParentalPinDialog::close(bool result)
{
    // The state is settled before the signals go out, and `finished` comes last because it carries
    // the answer to the waiter in `ask`.
    m_open = false;
    setBusy(false);
    Q_EMIT openChanged();
    Q_EMIT finished(result);
}

QCoro::Task<bool> requestUnlock(ParentalPinDialog &dialog, AppController &controller)
{
    if (controller.adultUnlocked)
        co_return true;
    // The controller may be destroyed while the dialog is open, so it is reached through this
    // pointer after the wait.
    QPointer<AppController> guard(&controller);
    const bool result = co_await dialog.ask(ParentalPinDialog::Mode::Unlock);
    if (result && guard)
        guard->adultUnlocked = true;
    co_return result;
}
