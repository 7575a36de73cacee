#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include "library/ParentalPinDialog.h"

class AppController;

// The settings screen's state: it keeps nothing of its own. Every control shows the controller's
// current value; every choice goes straight to the controller, which stores it and notifies.
class SettingsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    // Per choice control (in screen order: 0 device type ... 4 buffer) its title and labels, and
    // the index of the controller's current value (-1 when it is none of the options).
    Q_PROPERTY(QStringList titles READ titles CONSTANT)
    Q_PROPERTY(QVariantList labels READ labels CONSTANT)
    Q_PROPERTY(QVariantList currentIndexes READ currentIndexes NOTIFY valuesChanged)
    Q_PROPERTY(QStringList currentLabels READ currentLabels NOTIFY valuesChanged)
    Q_PROPERTY(bool resumeOnLaunch READ resumeOnLaunch NOTIFY valuesChanged)
    Q_PROPERTY(QString deviceMac READ deviceMac NOTIFY valuesChanged)
    Q_PROPERTY(QString pinLine READ pinLine CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(ParentalPinDialog *pinDialog READ pinDialog CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool updateOpen READ updateOpen NOTIFY updateChanged)
    Q_PROPERTY(QVariantMap updateOffer READ updateOffer NOTIFY updateChanged)

public:
    static constexpr int choiceCount = 5;

    explicit SettingsScreen(QObject *parent = nullptr);
    ~SettingsScreen() override;

    QObject *controller() const;
    void setController(QObject *controller);
    QStringList titles() const;
    QVariantList labels() const;
    QVariantList currentIndexes() const;
    QStringList currentLabels() const;
    bool resumeOnLaunch() const;
    QString deviceMac() const;
    // Always names the PIN the program was built with, whatever PIN is in force.
    QString pinLine() const;
    QString versionLine() const;
    ParentalPinDialog *pinDialog() const { return m_pinDialog; }
    QString message() const { return m_message; }
    bool updateOpen() const { return m_updateOpen; }
    QVariantMap updateOffer() const { return m_updateOffer; }

    // The viewer picked option `option` of choice control `choice`.
    Q_INVOKABLE void choose(int choice, int option);
    Q_INVOKABLE void setResume(bool on);
    Q_INVOKABLE void openParentalControl();
    // Puts the device identifier on the system clipboard.
    Q_INVOKABLE void copyDeviceMac();
    Q_INVOKABLE void checkForUpdates();
    // The viewer went back: an update check still running ends without a word.
    Q_INVOKABLE void leave();
    // The update screen opened by the check has closed.
    Q_INVOKABLE void updateClosed();
    // A line at the bottom of the screen for four seconds.
    void showMessage(const QString &text);

    // The operations behind the controls, for callers that wait for them.
    QCoro::Task<void> applyChoice(int choice, int option);
    QCoro::Task<void> runUpdateCheck();

Q_SIGNALS:
    void controllerChanged();
    void valuesChanged();
    void messageChanged();
    void updateChanged();

private:
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_listener;
    ParentalPinDialog *m_pinDialog;
    QString m_message;
    QTimer m_messageTimer;
    bool m_updateOpen = false;
    bool m_left = false;
    QVariantMap m_updateOffer;
};
