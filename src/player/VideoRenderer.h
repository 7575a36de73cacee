#pragma once

#include <QMutex>
#include <QPointer>
#include <QQuickFramebufferObject>

#include <memory>

class MpvHandle;
struct mpv_render_context;

// What libmpv's threads may reach of a view: they ask for a new frame to be drawn through it. The
// view clears it when it goes, under the lock, so a late request finds nothing.
struct VideoViewLink
{
    QMutex mutex;
    QPointer<QQuickItem> view;
};

// Runs on the render thread. It creates the libmpv render context on its first frame and frees it
// there, before it lets go of the core, whenever the view's engine changes or the view goes.
class VideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    VideoRenderer() = default;
    ~VideoRenderer() override;

    void synchronize(QQuickFramebufferObject *item) override;
    void render() override;

private:
    void freeContext();

    std::shared_ptr<MpvHandle> m_core;
    std::shared_ptr<VideoViewLink> m_link;
    mpv_render_context *m_context = nullptr;
};
