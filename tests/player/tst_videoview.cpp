// The picture view draws real frames through libmpv's OpenGL render API (needs an X server: the
// test runs under Xvfb) and scales them by its fit.
#include "AwaitTask.h"
#include "EngineProbe.h"
#include "MediaServer.h"
#include "TestMedia.h"
#include "player/MpvHandle.h"
#include "player/MpvMediaEngine.h"
#include "player/VideoView.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

namespace {

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

bool isGreen(QRgb pixel)
{
    return qGreen(pixel) > 180 && qRed(pixel) < 80 && qBlue(pixel) < 80;
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 30 && qGreen(pixel) < 30 && qBlue(pixel) < 30;
}

} // namespace

class TestVideoView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_media = std::make_unique<TestMedia>();
        QVERIFY2(m_media->isReady(), qPrintable(m_media->error()));
        m_server = std::make_unique<MediaServer>(m_media->folder());
    }

    void cleanupTestCase()
    {
        MpvHandle::waitForShutdowns();
    }

    // red.ts is twice as wide as high, red above and green below, shown in a square window.
    void drawsFramesScaledByFit()
    {
        QQuickWindow window;
        window.resize(400, 400);
        window.setColor(Qt::blue);
        auto *view = new VideoView(window.contentItem());
        view->setSize(QSizeF(400, 400));

        MediaEngineConfig config;
        config.audioOutput = QStringLiteral("null");
        MpvMediaEngine engine(config);
        EngineProbe probe(&engine);
        view->setEngine(&engine);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!awaitTask(engine.stop()));
        QVERIFY(!awaitTask(engine.open(m_server->url(QStringLiteral("/media/red.ts")), streamRequestHeaders({}), true)));
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames() && probe.position > 0.5, qPrintable(probe.describe()), 10000);

        const auto grab = [&] {
            QTest::qWait(300);
            return window.grabWindow();
        };
        // contain: the whole picture, upright, black bands above and below.
        QImage image = grab();
        QVERIFY2(isRed(image.pixel(200, 150)), qPrintable(QString::number(image.pixel(200, 150), 16)));
        QVERIFY(isGreen(image.pixel(200, 250)));
        QVERIFY(isBlack(image.pixel(200, 20)));
        QVERIFY(isBlack(image.pixel(200, 380)));
        QVERIFY(isRed(image.pixel(5, 150)));
        image.save(QStringLiteral("videoview-contain.png"));

        // cover and fill: the picture reaches every edge.
        for (const auto fit : { PictureFit::Cover, PictureFit::Fill }) {
            view->setFit(fit);
            QTRY_VERIFY_WITH_TIMEOUT(isRed(window.grabWindow().pixel(200, 20)), 5000);
            image = grab();
            QVERIFY(isGreen(image.pixel(200, 380)));
            QVERIFY(isRed(image.pixel(5, 150)));
        }
        view->setFit(PictureFit::Contain);
        QTRY_VERIFY_WITH_TIMEOUT(isBlack(window.grabWindow().pixel(200, 20)), 5000);
    }

private:
    std::unique_ptr<TestMedia> m_media;
    std::unique_ptr<MediaServer> m_server;
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestVideoView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videoview.moc"
