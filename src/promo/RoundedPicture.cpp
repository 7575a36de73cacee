/*
 * Shows an image cropped around its centre and clipped to rounded corners: a new source is loaded
 * at once in the setter, so paint only draws what is already in memory.
 */
#include "promo/RoundedPicture.h"

#include <QPainter>
#include <QPainterPath>

RoundedPicture::RoundedPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedPicture::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_image = QImage(source);
    update();
    Q_EMIT sourceChanged();
}

void RoundedPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void RoundedPicture::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    // Crop the middle of the picture to the item's proportions.
    const qreal scale = qMax(box.width() / m_image.width(), box.height() / m_image.height());
    // The visible part, in picture pixels. A 200 by 100 picture in a 100 by 100 item has scale
    // max(0.5, 1) = 1, so 100 by 100 pixels show, starting at x 50.
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(box, m_image, source);
}
