#pragma once

#include "player/MediaEngine.h"
#include "player/PictureFit.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvHandle;
struct VideoViewLink;

// The picture view: draws the engine's video on black, scaled by `fit`. It renders through
// libmpv's OpenGL render API on the scene graph's render thread (see VideoRenderer); an engine
// that is not a libmpv one (a test double) leaves it black.
class VideoView : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(PictureFit::Value fit READ fit WRITE setFit NOTIFY fitChanged)
public:
    explicit VideoView(QQuickItem *parent = nullptr);
    ~VideoView() override;

    MediaEngine *engine() const { return m_engine; }
    void setEngine(MediaEngine *engine);
    PictureFit::Value fit() const { return m_fit; }
    void setFit(PictureFit::Value fit);

    Renderer *createRenderer() const override;

    // Read by the renderer while the user-interface thread is blocked (synchronisation).
    std::shared_ptr<MpvHandle> core() const;
    std::shared_ptr<VideoViewLink> link() const { return m_link; }

Q_SIGNALS:
    void engineChanged();
    void fitChanged();

private:
    QPointer<MediaEngine> m_engine;
    PictureFit::Value m_fit = PictureFit::Contain;
    std::shared_ptr<VideoViewLink> m_link;
};
