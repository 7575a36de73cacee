#pragma once

class AppController;
class QQmlApplicationEngine;

// With ORVO_TRACE_STARTUP set, start-up prints on standard error how many milliseconds after the
// start of `main` each step ended ("orvo-player: startup 42 ms: views loaded"); the start-up
// benchmark reads these lines. Without it, every call returns at once.
namespace startupTrace {

// Starts the clock; the first thing `main` does.
void begin();
void mark(const char *step);
// Marks the first frame drawn, the first with the home screen ("home screen drawn after N ms"),
// and the first in which the home screen shows a loaded catalogue.
void watchFrames(QQmlApplicationEngine &engine, AppController &controller);

} // namespace startupTrace
