// Draws the program's artwork: logo.png and doramas-promo.png. Not part of the build; run it
// when the artwork changes and commit the pictures:
//   g++ -std=c++20 -fPIC make_artwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_artwork
//   QT_QPA_PLATFORM=offscreen /tmp/make_artwork src/assets
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {

// The same values as Theme's accent and background, written out again here: a change of theme
// colours has to be made in both places.
const QColor accent(0x4E, 0xE4, 0xBD);
const QColor night(0x0B, 0x11, 0x1C);

QImage logo()
{
    const int side = 512;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The corners outside the rounded square are not painted
    // later, so this fill is what leaves them transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, side, side), side / 4.0, side / 4.0);
    QLinearGradient background(0, 0, side, side);
    background.setColorAt(0, QColor(0x1B, 0x3A, 0x4F));
    background.setColorAt(1, QColor(0x0D, 0x17, 0x26));
    p.fillPath(square, background);
    // The ring: an "O" that is also an orbit.
    QPen ring(accent, 52, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ring);
    // Angles are in sixteenths of a degree, anticlockwise from three o'clock. The arc starts at 70
    // degrees and spans 320, ending at 390, that is 30, which leaves the gap at the upper right.
    p.drawArc(QRectF(96, 96, 320, 320), 70 * 16, 320 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xFF, 0xEC));
    // Sits on the arc's start: 0.342 and 0.94 are the cosine and sine of 70 degrees, and 160 is
    // the ring's radius. The sine is subtracted because y grows downwards. A radius of 30 covers
    // the ring's round cap, whose radius is 26.
    p.drawEllipse(QPointF(256 + 160 * 0.342, 256 - 160 * 0.94), 30, 30);
    // The play mark in the middle.
    QPainterPath play;
    // The corners average to x = 260, close to the centre at 256, so the triangle looks centred
    // although its bounding box is centred on 280.
    play.moveTo(220, 180);
    play.lineTo(340, 256);
    play.lineTo(220, 332);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

// `feet` is the middle of the bottom edge and `height` reaches the top of the head; every other
// measure is a share of the height. For a height of 100 the head has radius 13 and spans 74 to 100
// above the feet.
void figure(QPainter &p, QPointF feet, qreal height, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal head = height * 0.13;
    p.drawEllipse(QPointF(feet.x(), feet.y() - height + head), head, head);
    QPainterPath body;
    body.moveTo(feet.x() - height * 0.16, feet.y());
    body.lineTo(feet.x() - height * 0.12, feet.y() - height * 0.68);
    // The curve peaks halfway between the shoulders (0.68) and its control point (0.8), at 0.74 of
    // the height, exactly where the head's lower edge lies. Changing one of these shares alone
    // opens a gap or sinks the head.
    body.quadTo(feet.x(), feet.y() - height * 0.8, feet.x() + height * 0.12, feet.y() - height * 0.68);
    body.lineTo(feet.x() + height * 0.16, feet.y());
    body.closeSubpath();
    p.drawPath(body);
}

void heart(QPainter &p, QPointF centre, qreal size, const QColor &colour)
{
    QPainterPath path;
    // Starts at the bottom tip, climbs the left lobe to the notch, then comes back down the
    // mirrored right lobe to the same tip, so the outline closes by itself.
    path.moveTo(centre.x(), centre.y() + size * 0.35);
    path.cubicTo(centre.x() - size, centre.y() - size * 0.3, centre.x() - size * 0.4, centre.y() - size,
                 centre.x(), centre.y() - size * 0.45);
    path.cubicTo(centre.x() + size * 0.4, centre.y() - size, centre.x() + size, centre.y() - size * 0.3,
                 centre.x(), centre.y() + size * 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// `at` is the centre of the note's head. The stem starts 0.3 of the size to its right, still
// inside the head's half-width of 0.38, so the two join.
void note(QPainter &p, QPointF at, qreal size, const QColor &colour)
{
    p.setPen(QPen(colour, size * 0.14));
    p.drawLine(at + QPointF(size * 0.3, 0), at + QPointF(size * 0.3, -size * 1.2));
    p.drawLine(at + QPointF(size * 0.3, -size * 1.2), at + QPointF(size * 0.8, -size));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, size * 0.38, size * 0.28);
}

// Romance at sunset under a blossoming tree.
void romance(QPainter &p, const QRectF &r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0xFF, 0x9A, 0x8B));
    sky.setColorAt(0.6, QColor(0xFF, 0xC8, 0x7A));
    sky.setColorAt(1, QColor(0x7A, 0x3E, 0x65));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE6, 0xA8));
    // For a panel 240 high the sun spans 24 to 120 above the bottom. The ground drawn next is 43.2
    // high and hides its lower edge, so the sun appears to be setting.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.3), r.height() * 0.2, r.height() * 0.2);
    p.setBrush(QColor(0x4A, 0x23, 0x45));
    p.drawRect(QRectF(r.left(), r.bottom() - r.height() * 0.18, r.width(), r.height() * 0.18));
    // Tree
    p.setBrush(QColor(0x3A, 0x1C, 0x33));
    p.drawRect(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.35, 10, r.height() * 0.5));
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(0xFF, 0xB7, 0xC9, 220 - i * 10));
        // Five columns and three rows share no factor, so the nine values of i land on nine
        // different spots.
        p.drawEllipse(QPointF(r.left() + r.width() * (0.04 + 0.03 * (i % 5)), r.top() + r.height() * (0.22 + 0.06 * (i % 3))), 22, 16);
    }
    const QColor silhouette(0x2B, 0x12, 0x28);
    // Both figures stand at 0.15 of the height, inside the ground's 0.18, so no sky shows under
    // their feet.
    figure(p, { r.left() + r.width() * 0.44, r.bottom() - r.height() * 0.15 }, r.height() * 0.5, silhouette);
    figure(p, { r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.15 }, r.height() * 0.56, silhouette);
    heart(p, { r.left() + r.width() * 0.52, r.top() + r.height() * 0.28 }, r.height() * 0.1, QColor(0xFF, 0x4F, 0x7B));
}

// A historical drama: a moonlit palace roof and a swordsman.
void history(QPainter &p, const QRectF &r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x0E, 0x1A, 0x3A));
    sky.setColorAt(1, QColor(0x2C, 0x3E, 0x6B));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xEE, 0xD0));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.25), r.height() * 0.12, r.height() * 0.12);
    for (int i = 0; i < 14; ++i) {
        p.setBrush(QColor(255, 255, 255, 140));
        // The remainders scatter the stars in the same way on every run. In a panel 240 by 240, i
        // = 7 gives x = 259 % 240 = 19 and y = 8 + 161 % 96 = 73. The rectangle must be at least 1
        // wide and 2.5 high, or a divisor becomes zero.
        p.drawEllipse(QPointF(r.left() + (i * 37) % int(r.width()), r.top() + 8 + (i * 23) % int(r.height() * 0.4)), 1.5, 1.5);
    }
    // Palace roof with upturned eaves
    const QColor roof(0x12, 0x16, 0x2A);
    p.setBrush(roof);
    QPainterPath eaves;
    const qreal base = r.bottom() - r.height() * 0.38;
    eaves.moveTo(r.left() + r.width() * 0.02, base - 14);
    eaves.quadTo(r.left() + r.width() * 0.15, base, r.left() + r.width() * 0.25, base - 30);
    eaves.lineTo(r.left() + r.width() * 0.45, base - 30);
    eaves.quadTo(r.left() + r.width() * 0.55, base, r.left() + r.width() * 0.68, base - 14);
    // The lower edge goes 2 below `base`, where the wall begins, so roof and wall overlap without
    // a seam.
    eaves.lineTo(r.left() + r.width() * 0.68, base + 2);
    eaves.lineTo(r.left() + r.width() * 0.02, base + 2);
    eaves.closeSubpath();
    p.drawPath(eaves);
    // The wall reaches slightly below the panel's bottom edge; the clip set in promo() cuts it
    // off.
    p.drawRect(QRectF(r.left() + r.width() * 0.08, base, r.width() * 0.54, r.height() * 0.4));
    p.setBrush(QColor(0xFF, 0xC8, 0x5A));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + r.width() * (0.14 + 0.16 * i), base + 14, 16, 20));
    p.setBrush(QColor(0x0A, 0x0D, 0x18));
    p.drawRect(QRectF(r.left(), r.bottom() - 14, r.width(), 14));
    figure(p, { r.left() + r.width() * 0.8, r.bottom() - 12 }, r.height() * 0.55, QColor(0x0A, 0x0D, 0x18));
    // figure() leaves the painter without a pen, so the pen for the blade has to be set after it.
    // The line starts within the body's outline, as if held.
    p.setPen(QPen(QColor(0xD8, 0xE2, 0xF0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.84, r.bottom() - r.height() * 0.38),
               QPointF(r.left() + r.width() * 0.96, r.bottom() - r.height() * 0.7));
}

// A music drama: a singer under stage lights.
void music(QPainter &p, const QRectF &r)
{
    p.fillRect(r, QColor(0x1A, 0x0F, 0x2E));
    p.setPen(Qt::NoPen);
    const QColor beams[] = { QColor(0x9B, 0x5C, 0xFF, 90), QColor(0x4E, 0xE4, 0xBD, 80), QColor(0xFF, 0x6B, 0xD6, 90) };
    for (int i = 0; i < 3; ++i) {
        QPainterPath beam;
        const qreal x = r.left() + r.width() * (0.2 + 0.3 * i);
        beam.moveTo(x - 6, r.top());
        beam.lineTo(x + 6, r.top());
        // The beams start at 0.2, 0.5 and 0.8 of the width but share one foot, 100 wide, around
        // the singer. Their colours are translucent, so they mix where they cross.
        beam.lineTo(r.center().x() + 50, r.bottom() - 20);
        beam.lineTo(r.center().x() - 50, r.bottom() - 20);
        beam.closeSubpath();
        p.setBrush(beams[i]);
        p.drawPath(beam);
    }
    QRadialGradient glow(QPointF(r.center().x(), r.bottom() - 20), r.width() * 0.4);
    glow.setColorAt(0, QColor(0xFF, 0xE7, 0xA0, 160));
    glow.setColorAt(1, QColor(0xFF, 0xE7, 0xA0, 0));
    p.setBrush(glow);
    // The ellipse is centred on the floor's top edge. The floor, drawn next, covers its lower half
    // inside the panel and leaves only the glow above.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - 20), r.width() * 0.4, 30);
    p.setBrush(QColor(0x0C, 0x06, 0x18));
    p.drawRect(QRectF(r.left(), r.bottom() - 20, r.width(), 20));
    figure(p, { r.center().x(), r.bottom() - 20 }, r.height() * 0.6, QColor(0x0C, 0x06, 0x18));
    p.setPen(QPen(QColor(0x0C, 0x06, 0x18), 4));
    p.drawLine(QPointF(r.center().x() + 22, r.bottom() - 20), QPointF(r.center().x() + 22, r.bottom() - r.height() * 0.45));
    note(p, { r.left() + r.width() * 0.18, r.top() + r.height() * 0.5 }, 18, QColor(0xFF, 0xD6, 0x6B));
    note(p, { r.left() + r.width() * 0.78, r.top() + r.height() * 0.38 }, 22, QColor(0x4E, 0xE4, 0xBD));
    note(p, { r.left() + r.width() * 0.86, r.top() + r.height() * 0.7 }, 14, QColor(0xFF, 0x8F, 0xD8));
}

QImage promo()
{
    const QSize size(720, 240);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(night);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal panel = size.width() / 3.0;
    // The order here is the order of the panels from left to right. The panel width and the loop
    // both count on three scenes.
    const std::function<void(QPainter &, const QRectF &)> scenes[] = { romance, history, music };
    for (int i = 0; i < 3; ++i) {
        const QRectF r(i * panel, 0, panel, size.height());
        p.save();
        // Keeps shapes that overrun their rectangle out of the neighbouring panel. The save and
        // restore around it drop this clip and the scene's pen and brush before the next one.
        p.setClipRect(r);
        scenes[i](p, r);
        p.restore();
    }
    // Drawn after the scenes so that they cannot paint over the dividers; each line is 4 wide and
    // takes 2 from either side.
    p.setPen(QPen(night, 4));
    p.drawLine(QPointF(panel, 0), QPointF(panel, size.height()));
    p.drawLine(QPointF(2 * panel, 0), QPointF(2 * panel, size.height()));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // A failed save of the logo skips the second picture, and either failure gives exit code 1.
    // The folder must already exist, as save() does not create it.
    const bool ok = logo().save(folder + QStringLiteral("/logo.png"))
        && promo().save(folder + QStringLiteral("/doramas-promo.png"));
    return ok ? 0 : 1;
}
