#pragma once

#include <QCoroTask>

class AppController;
class QQmlApplicationEngine;

// Shows the root application for `controller`: from now on the waiting indicator is visible.
// False when the views cannot be loaded.
bool showRootApp(QQmlApplicationEngine &engine, AppController &controller);

// Runs the controller's start-up and, on a TV layout, restricts the orientations. Any failure
// replaces the root application by the bare failure window, which stays until the viewer closes
// the program. True when start-up succeeded.
QCoro::Task<bool> completeStartup(QQmlApplicationEngine &engine, AppController &controller);

// The text of the failure window.
inline constexpr auto startupFailureText = "Não foi possível preparar a aplicação. Fecha e abre novamente.";
