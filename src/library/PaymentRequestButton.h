#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <QCoroTask>

class AppController;

// The button that asks the panel for payment details for one playlist: ready, sending, sent,
// with a status text under it. One button per opening of the payment dialog.
class PaymentRequestButton : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the payment dialog.")
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY stateChanged)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)

public:
    PaymentRequestButton(AppController *controller, QJsonValue playlistId, QObject *parent = nullptr);

    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    QString label() const;
    bool enabled() const { return !m_sending && !m_sent; }
    QString statusText() const { return m_statusText; }

    Q_INVOKABLE void press();
    QCoro::Task<void> send();

Q_SIGNALS:
    void stateChanged();

private:
    QPointer<AppController> m_controller;
    QJsonValue m_playlistId;
    bool m_sending = false;
    bool m_sent = false;
    QString m_statusText;
};
