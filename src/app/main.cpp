#include "app/AppController.h"
#include "app/Localization.h"
#include "app/Startup.h"
#include "app/StartupTrace.h"
#include "player/MpvHandle.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <clocale>

Q_IMPORT_QML_PLUGIN(OrvoPlugin)

int main(int argc, char *argv[])
{
    startupTrace::begin();
    // The media engine draws through OpenGL, which must be chosen before the first window (other
    // platforms default to another graphics API).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    startupTrace::mark("application made");
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvo Player"));
    // The media engine reads numbers in the C locale; the toolkit has just set the user's.
    std::setlocale(LC_NUMERIC, "C");
    installPortugueseLocale(application);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    startupTrace::mark("locale and style");

    AppController controller;
    QQmlApplicationEngine engine;
    startupTrace::mark("controller and QML engine made");
    if (!showRootApp(engine, controller))
        return 1;
    startupTrace::mark("views loaded");
    startupTrace::watchFrames(engine, controller);
    // Start-up runs once the event loop turns, so the waiting indicator is drawn first.
    QTimer::singleShot(0, &controller, [&engine, &controller] { completeStartup(engine, controller); });
    // The media engine's library is opened in the background once the home screen has had time to
    // draw itself and its catalogue, so that neither waits for it, and the first channel does not.
    QTimer::singleShot(2000, &controller, [] { MpvHandle::preload(); });

    // Automated smoke runs end the program after this many milliseconds.
    bool timed = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("ORVO_QUIT_AFTER_MS", &timed);
    if (timed && quitAfterMs > 0)
        QTimer::singleShot(quitAfterMs, &application, &QCoreApplication::quit);

    return application.exec();
}
