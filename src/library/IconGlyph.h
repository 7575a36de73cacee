#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqml.h>

// A small line icon drawn with QPainter, by name: "sync", "calendar", "settings", "star",
// "star-outline", "live", "film", "collection", "radio", "cloud-off", "playlist", "search",
// "filter", "history", "payment", "check-circle", "send", "lock", "devices", "system-update",
// "copy", "chevron-right", "arrow-back". Drawn once per size and colour.
class IconGlyph : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit IconGlyph(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::white;
};
