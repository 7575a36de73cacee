/*
 * Paints one of a fixed set of icons, chosen by name and drawn in the chosen colour, as a Qt Quick
 * item. A new name or colour schedules a repaint; paint then centres a square drawing area in the
 * item, sets up a common pen and an empty brush, and runs the branch for the name. Branches that
 * need a filled shape or another pen change the painter themselves, and a name without a branch
 * draws nothing.
 */
#include "library/IconGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Alternates ten points between the two radii, 36 degrees apart, which gives five tips and five
// notches. Starting at -90 degrees puts the first tip straight up, since y grows downwards: centre
// (12, 12.5) with outer 10 starts at (12, 2.5).
QPainterPath starPath(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

IconGlyph::IconGlyph(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void IconGlyph::setName(const QString &name)
{
    // An unchanged name causes neither a repaint nor a signal.
    if (name == m_name)
        return;
    m_name = name;
    update();
    Q_EMIT nameChanged();
}

void IconGlyph::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

// Every icon is drawn on a 24 by 24 grid, scaled to the item.
void IconGlyph::paint(QPainter *painter)
{
    // The largest centred square is used, so icons keep their proportions: a 48 by 30 item gives
    // side 30, an offset of (9, 0) and a scale of 1.25, which also makes the 2-unit pen 2.5 wide.
    const qreal side = qMin(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Shifted before scaling, so the offset counts in item units, not grid units.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    QPen pen(m_color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QString &n = m_name;

    if (n == u"star") {
        // The outline pen stays on, so it rounds the tips and adds one unit around the filled
        // star.
        painter->setBrush(m_color);
        painter->drawPath(starPath({ 12, 12.5 }, 10, 4.2));
    } else if (n == u"star-outline") {
        painter->drawPath(starPath({ 12, 12.5 }, 9.5, 4.2));
    } else if (n == u"sync") {
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
        // cover 30 to 180 and 210 to 360 degrees, leaving two 30-degree gaps by the arrowheads.
        painter->drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        painter->drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        painter->drawPolyline(QPolygonF({ { 2.5, 9 }, { 4.8, 12.5 }, { 7.8, 9.8 } }));
        painter->drawPolyline(QPolygonF({ { 21.5, 15 }, { 19.2, 11.5 }, { 16.2, 14.2 } }));
    } else if (n == u"calendar") {
        painter->drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        painter->drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter->drawLine(QPointF(8, 3), QPointF(8, 6.5));
        painter->drawLine(QPointF(16, 3), QPointF(16, 6.5));
        painter->setBrush(m_color);
        // Without a pen the squares keep their 2.2 size; a 2-unit outline would close the 1.8 gaps
        // between them.
        painter->setPen(Qt::NoPen);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column)
                painter->drawRect(QRectF(6.5 + column * 4, 12 + row * 4, 2.2, 2.2));
        }
    } else if (n == u"settings") {
        QPen thick = pen;
        thick.setWidthF(3.2);
        // Flat caps end the eight teeth at radius 9.8 instead of rounding past it.
        thick.setCapStyle(Qt::FlatCap);
        painter->setPen(thick);
        for (int i = 0; i < 8; ++i) {
            const qreal angle = i * M_PI / 4;
            painter->drawLine(QPointF(12 + 6.5 * qCos(angle), 12 + 6.5 * qSin(angle)),
                              QPointF(12 + 9.8 * qCos(angle), 12 + 9.8 * qSin(angle)));
        }
        painter->setPen(pen);
        painter->drawEllipse(QPointF(12, 12), 6.5, 6.5);
        painter->drawEllipse(QPointF(12, 12), 2.6, 2.6);
    } else if (n == u"live") {
        painter->drawRoundedRect(QRectF(2.5, 6.5, 19, 13), 2, 2);
        painter->drawPolyline(QPolygonF({ { 8, 2.5 }, { 12, 6.5 }, { 16, 2.5 } }));
    } else if (n == u"film") {
        painter->drawRoundedRect(QRectF(4, 3, 16, 18), 1.5, 1.5);
        painter->drawLine(QPointF(8, 3), QPointF(8, 21));
        painter->drawLine(QPointF(16, 3), QPointF(16, 21));
        painter->drawLine(QPointF(8, 12), QPointF(16, 12));
        for (qreal y : { 7.0, 12.0, 17.0 }) {
            painter->drawLine(QPointF(4, y), QPointF(8, y));
            painter->drawLine(QPointF(16, y), QPointF(20, y));
        }
    } else if (n == u"collection") {
        painter->drawRoundedRect(QRectF(7, 3, 14, 14), 1.5, 1.5);
        painter->drawPolyline(QPolygonF({ { 3, 7 }, { 3, 21 }, { 17, 21 } }));
        painter->setBrush(m_color);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(QPolygonF({ { 12, 7 }, { 17, 10 }, { 12, 13 } }));
    } else if (n == u"radio") {
        painter->drawRoundedRect(QRectF(2.5, 8, 19, 13), 2, 2);
        painter->drawLine(QPointF(5, 8), QPointF(17, 3));
        painter->drawEllipse(QPointF(15.5, 14.5), 3, 3);
        painter->drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
        painter->drawLine(QPointF(6, 16.5), QPointF(10, 16.5));
    } else if (n == u"cloud-off") {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // A negative sweep runs clockwise: up the left bump, over the top, then down the right one
        // to (18, 19). Closing the path draws the flat base along y 19 back to (7, 19).
        cloud.arcTo(QRectF(2, 10, 9, 9), 270, -180);
        cloud.arcTo(QRectF(6, 4, 12, 12), 160, -150);
        cloud.arcTo(QRectF(14, 10, 8, 9), 90, -180);
        cloud.closeSubpath();
        painter->drawPath(cloud);
        painter->drawLine(QPointF(3, 3), QPointF(21, 21));
    } else if (n == u"playlist") {
        painter->drawLine(QPointF(3, 6), QPointF(15, 6));
        painter->drawLine(QPointF(3, 11), QPointF(15, 11));
        painter->drawLine(QPointF(3, 16), QPointF(10, 16));
        painter->setBrush(m_color);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(QPolygonF({ { 14, 13 }, { 21, 17 }, { 14, 21 } }));
    } else if (n == u"search") {
        painter->drawEllipse(QPointF(10, 10), 6, 6);
        painter->drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
    } else if (n == u"filter") {
        painter->drawLine(QPointF(3, 6), QPointF(21, 6));
        painter->drawLine(QPointF(6, 12), QPointF(18, 12));
        painter->drawLine(QPointF(10, 18), QPointF(14, 18));
    } else if (n == u"history") {
        // Starts at the lower left and sweeps 270 degrees clockwise over the top, leaving the
        // lower quarter open.
        painter->drawArc(QRectF(4, 3.5, 17, 17), -150 * 16, -270 * 16);
        painter->drawPolyline(QPolygonF({ { 2, 10 }, { 4.6, 13 }, { 7.5, 10.5 } }));
        painter->drawPolyline(QPolygonF({ { 12.5, 7.5 }, { 12.5, 12 }, { 15.5, 14 } }));
    } else if (n == u"replay") {
        // The history arrow around a play mark: a channel whose past programmes play again.
        painter->drawArc(QRectF(4, 3.5, 17, 17), -150 * 16, -270 * 16);
        painter->drawPolyline(QPolygonF({ { 2, 10 }, { 4.6, 13 }, { 7.5, 10.5 } }));
        painter->setBrush(m_color);
        painter->drawPolygon(QPolygonF({ { 10.5, 8.5 }, { 16.5, 12 }, { 10.5, 15.5 } }));
    } else if (n == u"payment") {
        painter->drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        QPen band = pen;
        band.setWidthF(3);
        // Flat caps stop the stripe on the card's side lines; round ones would reach 1.5 units
        // further.
        band.setCapStyle(Qt::FlatCap);
        painter->setPen(band);
        painter->drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
        painter->setPen(pen);
        painter->drawLine(QPointF(6, 15), QPointF(10, 15));
    } else if (n == u"check") {
        painter->drawPolyline(QPolygonF({ { 5, 12.5 }, { 10, 17.5 }, { 19.5, 7 } }));
    } else if (n == u"check-circle") {
        painter->drawEllipse(QPointF(12, 12), 9, 9);
        painter->drawPolyline(QPolygonF({ { 7.5, 12.5 }, { 10.5, 15.5 }, { 16.5, 9 } }));
    } else if (n == u"send") {
        painter->setBrush(m_color);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(QPolygonF({ { 2.5, 3.5 }, { 21.5, 12 }, { 2.5, 20.5 }, { 4.5, 13.5 }, { 13, 12 }, { 4.5, 10.5 } }));
    } else if (n == u"lock") {
        painter->drawRoundedRect(QRectF(4.5, 10.5, 15, 10.5), 2, 2);
        // The half circle ends at y 8.5, the middle of its rectangle; the two lines carry it down
        // to the body at 10.5.
        painter->drawArc(QRectF(7.5, 3, 9, 11), 0, 180 * 16);
        painter->drawLine(QPointF(7.5, 8.5), QPointF(7.5, 10.5));
        painter->drawLine(QPointF(16.5, 8.5), QPointF(16.5, 10.5));
    } else if (n == u"devices") {
        // A monitor with a phone in front of it.
        painter->drawRoundedRect(QRectF(2.5, 4, 15, 10.5), 1.5, 1.5);
        painter->drawLine(QPointF(6.5, 19), QPointF(12, 19));
        painter->drawLine(QPointF(9.5, 14.5), QPointF(9.5, 19));
        // A fixed dark fill, not the icon colour, hides the monitor's edge behind the phone, so
        // the phone must be drawn after the monitor.
        painter->setBrush(QColor(0x0B, 0x11, 0x1C));
        painter->drawRoundedRect(QRectF(15, 9, 6.5, 11.5), 1.2, 1.2);
        painter->drawPoint(QPointF(18.25, 18));
    } else if (n == u"system-update") {
        // A phone with a downward arrow.
        painter->drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
        painter->drawLine(QPointF(12, 7), QPointF(12, 15));
        painter->drawPolyline(QPolygonF({ { 8.8, 12 }, { 12, 15.2 }, { 15.2, 12 } }));
    } else if (n == u"copy") {
        painter->drawRoundedRect(QRectF(8.5, 8.5, 12, 12.5), 1.5, 1.5);
        // The back sheet is left open where the front one covers it: it stops at (5.5, 15.5) and
        // (15.5, 5.5), 3 units short of the front sheet's edges.
        QPainterPath back;
        back.moveTo(5.5, 15.5);
        back.lineTo(4.5, 15.5);
        back.lineTo(4.5, 3.5);
        back.lineTo(15.5, 3.5);
        back.lineTo(15.5, 5.5);
        painter->drawPath(back);
    } else if (n == u"chevron-right") {
        painter->drawPolyline(QPolygonF({ { 9, 5.5 }, { 15.5, 12 }, { 9, 18.5 } }));
    } else if (n == u"arrow-back") {
        painter->drawLine(QPointF(4.5, 12), QPointF(20, 12));
        // The arrowhead's middle point is where the shaft starts, so they join at the left tip.
        painter->drawPolyline(QPolygonF({ { 11, 5.5 }, { 4.5, 12 }, { 11, 18.5 } }));
    }
}
