/*
 * Times start-up and reports it on standard error while tracing is on. begin() settles the switch
 * and starts the clock that the other calls read, so it has to run before them.
 */
#include "app/StartupTrace.h"

#include "app/AppController.h"
#include "library/HomeScreen.h"
#include "library/LibraryItemModel.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

namespace startupTrace {

namespace {

bool enabled = false;
QElapsedTimer sinceMain;

} // namespace

void begin()
{
    enabled = !qEnvironmentVariableIsEmpty("ORVO_TRACE_STARTUP");
    sinceMain.start();
}

void mark(const char *step)
{
    if (enabled)
        std::fprintf(
            stderr, "orvo-player: startup %lld ms: %s\n", static_cast<long long>(sinceMain.elapsed()), step);
}

void watchFrames(QQmlApplicationEngine &engine, AppController &controller)
{
    // value(0) gives null for an empty list, so an engine without a root window ends here too.
    auto *window = enabled ? qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)) : nullptr;
    if (!window)
        return;
    // 0: nothing drawn yet, 1: a first frame, 2: the home screen, 3: its catalogue.
    auto stage = std::make_shared<int>(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, &controller, stage] {
        if (*stage == 0) {
            *stage = 1;
            mark("first frame");
        }
        // No else between the stages: a single frame may pass several, and each mark still names
        // the first frame that met its condition.
        if (*stage == 1 && controller.isReady()) {
            *stage = 2;
            mark("home screen drawn");
            std::fprintf(stderr, "orvo-player: home screen drawn after %lld ms\n",
                static_cast<long long>(sinceMain.elapsed()));
        }
        if (*stage == 2) {
            // Searched again on each frame of stage 2, until the catalogue has rows.
            auto *home = window->findChild<HomeScreen *>();
            if (home && !home->loading() && home->itemModel()->rowCount() > 0) {
                *stage = 3;
                mark("catalogue drawn");
            }
        }
    });
}

} // namespace startupTrace
