/*
 * Connects a media engine to a Qt Quick item. Setting an engine only schedules a frame; the
 * renderer then reads core() and swaps its own if it differs. The link is shared with the
 * renderer, so it can outlive the view.
 */
#include "player/VideoView.h"

#include "player/MpvMediaEngine.h"
#include "player/VideoRenderer.h"

VideoView::VideoView(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_link(std::make_shared<VideoViewLink>())
{
    m_link->view = this;
    setMirrorVertically(false);
}

VideoView::~VideoView()
{
    // Waits for a frame request already using the view to finish.
    QMutexLocker lock(&m_link->mutex);
    m_link->view = nullptr;
}

void VideoView::setEngine(MediaEngine *engine)
{
    if (m_engine == engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (auto *mpv = qobject_cast<MpvMediaEngine *>(engine))
        connect(mpv, &MpvMediaEngine::ready, this, &QQuickItem::update);
    if (engine) {
        // A closed engine lets the renderer free its context and the core go.
        connect(engine, &QObject::destroyed, this, &QQuickItem::update);
        // A new engine needs the current fit here, because setFit() returns early for an unchanged
        // value and would not pass it on.
        engine->setFit(m_fit);
    }
    update();
    Q_EMIT engineChanged();
}

void VideoView::setFit(PictureFit::Value fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    if (m_engine)
        m_engine->setFit(fit);
    Q_EMIT fitChanged();
}

QQuickFramebufferObject::Renderer *VideoView::createRenderer() const
{
    return new VideoRenderer;
}

std::shared_ptr<MpvHandle> VideoView::core() const
{
    auto *mpv = qobject_cast<MpvMediaEngine *>(m_engine.data());
    return mpv ? mpv->core() : nullptr;
}
