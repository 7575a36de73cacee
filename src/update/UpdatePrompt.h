#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include "library/DialogResult.h"

// The dialog that offers an update: its view binds to it; `ask` opens it and answers true for
// "Atualizar agora", false for "Mais tarde" or any other way of closing it.
class UpdatePrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString text READ text NOTIFY openChanged)

public:
    using QObject::QObject;

    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

    QCoro::Task<bool> ask(QJsonObject offer);
    Q_INVOKABLE void answer(bool updateNow);

Q_SIGNALS:
    void openChanged();

private:
    bool m_open = false;
    QString m_title;
    QString m_text;
    DialogResult<bool> m_closing;
};
