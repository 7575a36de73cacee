#include "app/DefaultPanel.h"

// The built-in panel of every test program: an address where the sentinel listens during a test
// run (see CMakeLists.txt here). A test that starts the controller names its own panel or none; one
// that falls through to the built-in panel is recorded there and fails the run.
QString defaultPanelUrl()
{
    return QStringLiteral(ORVO_SENTINEL_PANEL_URL);
}
