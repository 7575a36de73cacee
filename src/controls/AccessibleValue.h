#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

// The text a screen reader reads as the value of a slider, where the number alone says too little
// ("Volume 80 por cento" rather than "80"). Qt Quick's own `Accessible` names a control but has no
// value text, so a slider that sets this one gets an accessibility interface of ours: its name,
// role and description stay those of `Accessible`, its value text is this one, and the value
// itself, its range and its increase and decrease actions are the slider's.
//
//     Slider {
//         Accessible.name: "Volume"
//         AccessibleValue.text: "Volume " + Math.round(value) + " por cento"
//     }
class AccessibleValue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleValue is an attached property")
    QML_ATTACHED(AccessibleValue)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit AccessibleValue(QObject *control);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The attached object of `control`, or null when it sets no value text.
    static AccessibleValue *of(QObject *control);
    static AccessibleValue *qmlAttachedProperties(QObject *control);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
