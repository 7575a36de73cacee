#pragma once

#include "catalog/PlaylistEntry.h"
#include "library/PaymentRequestButton.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <QCoroTask>

class AppController;

// The expiring-list notice: title and text for the time left, the payment request button and
// "Entendido". A tap outside, Escape or the button close it.
class PaymentRequestDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen.")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString text READ text NOTIFY openChanged)
    Q_PROPERTY(PaymentRequestButton *button READ button NOTIFY openChanged)

public:
    explicit PaymentRequestDialog(AppController *controller, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    PaymentRequestButton *button() const { return m_button; }

    // Shows the notice for `entry` with `remainingSeconds` left and answers when it has closed.
    QCoro::Task<void> show(PlaylistEntry entry, qint64 remainingSeconds);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void openChanged();
    void closed();

private:
    QPointer<AppController> m_controller;
    bool m_open = false;
    QString m_title;
    QString m_text;
    QPointer<PaymentRequestButton> m_button;
};
