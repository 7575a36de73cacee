#include "app/Startup.h"

#include "app/AppController.h"
#include "app/StartupTrace.h"

#include <QQmlApplicationEngine>
#include <QWindow>

namespace {

void showFailureWindow(QQmlApplicationEngine &engine)
{
    const QList<QObject *> previous = engine.rootObjects();
    // The failure window opens before the root one goes, so the program never has no window.
    engine.setInitialProperties({});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvo/app/FailureApp.qml")));
    for (QObject *root : previous) {
        if (auto *window = qobject_cast<QWindow *>(root))
            window->setVisible(false);
    }
}

} // namespace

bool showRootApp(QQmlApplicationEngine &engine, AppController &controller)
{
    // The Orvo module lives under qrc:/qt/qml; Qt before 6.5 does not look there by itself.
    const QString moduleRoot = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(moduleRoot))
        engine.addImportPath(moduleRoot);
    engine.setInitialProperties({ { QStringLiteral("controller"), QVariant::fromValue(&controller) } });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvo/app/RootApp.qml")));
    return !engine.rootObjects().isEmpty();
}

QCoro::Task<bool> completeStartup(QQmlApplicationEngine &engine, AppController &controller)
{
    try {
        co_await controller.initialize();
        startupTrace::mark("controller ready");
        if (controller.isTvLayout())
            co_await controller.applyOrientationRule();
        co_return true;
    } catch (...) {
        // Whatever went wrong, the viewer gets the one restart message.
    }
    showFailureWindow(engine);
    co_return false;
}
