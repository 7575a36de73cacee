#pragma once

#include <QList>

#include <QCoroTask>

// Orientations the window may take, in the host's order of preference.
enum class ScreenOrientation {
    PortraitUp,
    LandscapeLeft,
    PortraitDown,
    LandscapeRight,
};

// Landscape left and right on a TV layout; otherwise every orientation, portrait up first.
QList<ScreenOrientation> allowedOrientations(bool tvLayout);

// Asks the host to allow only `orientations`. A desktop window has no orientation to lock, so on
// the desktop this answers at once and changes nothing.
QCoro::Task<void> applyAllowedOrientations(QList<ScreenOrientation> orientations);
