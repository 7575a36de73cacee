#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <functional>

class AppController;

// The parental PIN dialog's state: unlock mode asks for the PIN, change mode for the current PIN
// and a new one twice. Its view binds to it; `ask` opens it and answers when it closes.
class ParentalPinDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool changeMode READ changeMode NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPin READ newPin WRITE setNewPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPin READ confirmPin WRITE setConfirmPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum class Mode { Unlock, Change };

    explicit ParentalPinDialog(QObject *parent = nullptr);

    QObject *controller() const;
    void setController(QObject *controller);
    void setController(AppController *controller);
    // The clock that PIN checks read (tests pass their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    bool isOpen() const { return m_open; }
    bool changeMode() const { return m_mode == Mode::Change; }
    QString title() const;
    QString prompt() const;
    QString confirmLabel() const;
    QString pin() const { return m_pin; }
    void setPin(const QString &text);
    QString newPin() const { return m_newPin; }
    void setNewPin(const QString &text);
    QString confirmPin() const { return m_confirmPin; }
    void setConfirmPin(const QString &text);
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    // Opens the dialog in `mode` and answers when it closes: true for a right PIN (unlock mode) or
    // a stored new PIN (change mode); false however else it was closed.
    QCoro::Task<bool> ask(Mode mode);

    // The confirm button or Enter in any field.
    Q_INVOKABLE void submit();
    // "Cancelar", Escape or the back key; ignored while busy.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void controllerChanged();
    void openChanged();
    void fieldsChanged();
    void errorTextChanged();
    void busyChanged();
    void finished(bool result);

private:
    QCoro::Task<void> storeNewPin();
    void setErrorText(const QString &text);
    void setBusy(bool busy);
    void close(bool result);

    QPointer<AppController> m_controller;
    std::function<QDateTime()> m_clock;
    Mode m_mode = Mode::Unlock;
    bool m_open = false;
    QString m_pin;
    QString m_newPin;
    QString m_confirmPin;
    QString m_errorText;
    bool m_busy = false;
};

// Answers whether protected content may show: at once when it is unlocked, otherwise after the
// dialog in unlock mode; a right PIN unlocks it (the caller redraws).
QCoro::Task<bool> requestUnlock(ParentalPinDialog &dialog, AppController &controller);
