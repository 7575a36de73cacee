#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include "library/DialogResult.h"
#include "panel/MessageCheck.h"
#include "update/UpdatePrompt.h"

class AppController;

// The application shell's update step: when the message check finds no message waiting, a valid
// offer is put to the viewer once per run; "Atualizar agora" opens the update screen, and the
// shell's checks resume when it closes.
class ShellUpdateStep : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(MessageCheck *check READ check WRITE setCheck NOTIFY checkChanged)
    Q_PROPERTY(UpdatePrompt *prompt READ prompt CONSTANT)
    Q_PROPERTY(bool updateOffered READ updateOffered NOTIFY stateChanged)
    Q_PROPERTY(bool screenOpen READ screenOpen NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap screenOffer READ screenOffer NOTIFY stateChanged)

public:
    explicit ShellUpdateStep(QObject *parent = nullptr);
    ~ShellUpdateStep() override;

    QObject *controller() const;
    void setController(QObject *controller);
    MessageCheck *check() const { return m_check; }
    void setCheck(MessageCheck *check);
    UpdatePrompt *prompt() const { return m_prompt; }
    bool updateOffered() const { return m_updateOffered; }
    bool screenOpen() const { return m_screenOpen; }
    QVariantMap screenOffer() const { return m_screenOffer; }

    // The update screen opened by this step has closed.
    Q_INVOKABLE void screenClosed();

Q_SIGNALS:
    void controllerChanged();
    void checkChanged();
    void stateChanged();

private:
    QCoro::Task<void> run();

    QPointer<AppController> m_controller;
    QPointer<MessageCheck> m_check;
    UpdatePrompt *m_prompt;
    bool m_updateOffered = false;
    bool m_screenOpen = false;
    QVariantMap m_screenOffer;
    DialogResult<bool> m_screenClosing;
};
