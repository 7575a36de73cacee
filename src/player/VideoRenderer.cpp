/*
 * Draws libmpv's picture into the framebuffer of a Qt Quick item. synchronize() takes over the
 * view's link and core, render() creates the context once there is a core and then draws, and
 * frameReady() asks the view for another frame through the link.
 */
#include "player/VideoRenderer.h"

#include "player/MpvHandle.h"
#include "player/MpvLibrary.h"
#include "player/VideoView.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <mpv/render_gl.h>

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Called on a libmpv thread when a new frame is ready.
void frameReady(void *data)
{
    auto *link = static_cast<VideoViewLink *>(data);
    // Held across both the test and the post, so the view cannot clear itself in between. The
    // queued call makes update() run on the view's own thread.
    QMutexLocker lock(&link->mutex);
    if (link->view)
        QMetaObject::invokeMethod(link->view.data(), &QQuickItem::update, Qt::QueuedConnection);
}

} // namespace

VideoRenderer::~VideoRenderer()
{
    freeContext();
}

void VideoRenderer::synchronize(QQuickFramebufferObject *item)
{
    auto *view = static_cast<VideoView *>(item);
    if (!m_link)
        m_link = view->link();
    auto core = view->core();
    if (core != m_core) {
        // Must come before the assignment: m_core still holds the old core here, and a render
        // context has to be freed before its core goes.
        freeContext();
        m_core = std::move(core);
    }
}

void VideoRenderer::render()
{
    if (!m_context && m_core) {
        mpv_opengl_init_params glInit { procAddress, nullptr };
        mpv_render_param params[] = {
            { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
            { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit },
            { MPV_RENDER_PARAM_INVALID, nullptr },
        };
        // After a failure the pointer stays null, so this frame is black and the next render()
        // tries again. On success the callback gets a raw pointer to the link, which m_link keeps
        // alive.
        if (mpv().renderContextCreate(&m_context, m_core->get(), params) < 0)
            m_context = nullptr;
        else
            mpv().renderContextSetUpdateCallback(m_context, frameReady, m_link.get());
    }
    QOpenGLFramebufferObject *fbo = framebufferObject();
    if (!m_context) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    mpv_opengl_fbo target { static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0 };
    int flipY = 0;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_OPENGL_FBO, &target },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    mpv().renderContextRender(m_context, params);
    // libmpv leaves OpenGL state changed, which would disturb what Qt Quick draws next.
    QQuickOpenGLUtils::resetOpenGLState();
}

void VideoRenderer::freeContext()
{
    if (!m_context)
        return;
    // The callback is removed first, so no frame request comes from a context being freed.
    mpv().renderContextSetUpdateCallback(m_context, nullptr, nullptr);
    mpv().renderContextFree(m_context);
    m_context = nullptr;
}
