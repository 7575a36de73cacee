/*
 * Draws a line icon picked by name and stroked in the chosen colour. The setters store a changed
 * value, request a repaint and signal; paint then maps the fixed grid onto the largest centred
 * square and draws the matching shape. A name that matches no branch leaves the item blank.
 */
#include "settings/SettingsGlyph.h"

#include <QPainter>
#include <QPainterPath>

SettingsGlyph::SettingsGlyph(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void SettingsGlyph::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
    Q_EMIT nameChanged();
}

void SettingsGlyph::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void SettingsGlyph::paint(QPainter *painter)
{
    const qreal side = qMin(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The shift comes before the scale, so it counts in item units: a 72 by 48 item has side 48,
    // moves 12 to the right and doubles the grid. The other way round the shift would double too.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    painter->setPen(QPen(m_color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);

    if (m_name == u"devices") {
        // A monitor with a phone in front of it.
        painter->drawRoundedRect(QRectF(2.5, 4, 15, 10.5), 1.5, 1.5);
        painter->drawLine(QPointF(6.5, 19), QPointF(12, 19));
        painter->drawLine(QPointF(9.5, 14.5), QPointF(9.5, 19));
        // The opaque fill hides the monitor's right edge at x 17.5 behind the phone, which starts
        // at x 15, so the phone must be drawn after the monitor.
        painter->setBrush(QColor(0x0B, 0x11, 0x1C));
        painter->drawRoundedRect(QRectF(15, 9, 6.5, 11.5), 1.2, 1.2);
        // With the round cap a point becomes a dot 2 units wide.
        painter->drawPoint(QPointF(18.25, 18));
    } else if (m_name == u"system-update") {
        // A phone with a downward arrow.
        painter->drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
        painter->drawLine(QPointF(12, 7), QPointF(12, 15));
        painter->drawPolyline(QPolygonF({ { 8.8, 12 }, { 12, 15.2 }, { 15.2, 12 } }));
    } else if (m_name == u"copy") {
        painter->drawRoundedRect(QRectF(8.5, 8.5, 12, 12.5), 1.5, 1.5);
        QPainterPath back;
        back.moveTo(5.5, 15.5);
        back.lineTo(4.5, 15.5);
        back.lineTo(4.5, 3.5);
        back.lineTo(15.5, 3.5);
        back.lineTo(15.5, 5.5);
        painter->drawPath(back);
    } else if (m_name == u"chevron-right") {
        painter->drawPolyline(QPolygonF({ { 9, 5.5 }, { 15.5, 12 }, { 9, 18.5 } }));
    } else if (m_name == u"arrow-back") {
        painter->drawLine(QPointF(4.5, 12), QPointF(20, 12));
        painter->drawPolyline(QPolygonF({ { 11, 5.5 }, { 4.5, 12 }, { 11, 18.5 } }));
    }
}
