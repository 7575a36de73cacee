// The floor of start-up on this machine: the least a Qt Quick program with this player's stack
// does before its first frame, drawn with the same graphics driver. startup.py runs it beside the
// player, in turns, so the player's figures stand next to it under the same load.
//
//   bench_first_frame_floor [--controls]
//
// Without options: an OpenGL window of the player's size with one line of text. With --controls:
// a Material ApplicationWindow with a label, the toolkit the player's views are made with. It
// prints the player's start-up lines ("orvo-player: startup N ms: first frame") on standard error.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>

namespace {

QElapsedTimer sinceMain;

void mark(const char *step)
{
    std::fprintf(stderr, "orvo-player: startup %lld ms: %s\n", static_cast<long long>(sinceMain.elapsed()), step);
    std::fflush(stderr);
}

constexpr char bareWindow[] = R"(import QtQuick
Window {
    visible: true
    width: 1280
    height: 720
    color: "#101418"
    Text { x: 48; y: 48; color: "white"; font.pixelSize: 28; text: "Orvo Player" }
}
)";

constexpr char controlsWindow[] = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow {
    visible: true
    width: 1280
    height: 720
    Material.theme: Material.Dark
    Label { x: 48; y: 48; font.pixelSize: 28; text: "Orvo Player" }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    sinceMain.start();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    const bool controls = argc > 1 && std::strcmp(argv[1], "--controls") == 0;
    if (controls)
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(controls ? controlsWindow : bareWindow);
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    mark("views loaded");
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] {
        if (drawn)
            return;
        drawn = true;
        mark("first frame");
        mark("home screen drawn");
    });
    return application.exec();
}
