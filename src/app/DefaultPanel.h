#pragma once

#include <QString>

// The panel base URL used when the profile names none: the build setting ORVO_DEFAULT_PANEL_URL
// (empty: no panel). It is the only place that setting is read, and it is linked on its own, so
// the test programs link an address of their own instead and never reach the build's panel.
QString defaultPanelUrl();
