#pragma once

#include "player/MpvMediaEngine.h"
#include "player/PlayerScreen.h"
#include "support/ScreenWindow.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// What the view tests of the player share: catalogue items, a libmpv engine without sound, and a
// window showing the player's view the way the shell pushes it.
namespace PlayerView {

inline CatalogItem item(const QString &id, const QString &url, const QString &kind, const QString &title)
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = title;
    fields.url = url;
    fields.kind = kind;
    fields.category = kind == u"live" ? QStringLiteral("Notícias") : QStringLiteral("Filmes de Teste");
    return CatalogItem(fields);
}

inline PlayerScreen::Options silentAudio()
{
    MediaEngineConfig config;
    config.audioOutput = QStringLiteral("null");
    PlayerScreen::Options options;
    options.engine = std::make_unique<MpvMediaEngine>(config);
    return options;
}

inline bool playsFrames(PlayerScreen &screen)
{
    return screen.isPlaying() && !screen.isBuffering() && screen.position() > 0.5;
}

// Pushes the view of `screen` on an active window and starts the screen; the view, or null.
inline QQuickItem *show(ScreenWindow &window, PlayerScreen &screen)
{
    window.window()->requestActivate();
    if (!QTest::qWaitForWindowActive(window.window()))
        qWarning("the window never became active");
    QQuickItem *view = window.push(QStringLiteral("player/PlayerScreenView.qml"),
        { { QStringLiteral("screen"), QVariant::fromValue<QObject *>(&screen) } });
    screen.start();
    return view;
}

// A mouse click at the centre of `item`.
inline void click(QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

// The scene rectangle of `item`.
inline QRectF sceneRect(const QQuickItem *item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

} // namespace PlayerView
