/*
 * Picks the orientations for a layout and accepts a request to apply them; the coroutine finishes
 * without suspending, so awaiting it returns at once.
 */
#include "platform/ScreenOrientation.h"

QList<ScreenOrientation> allowedOrientations(bool tvLayout)
{
    if (tvLayout)
        return { ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight };
    return { ScreenOrientation::PortraitUp, ScreenOrientation::LandscapeLeft, ScreenOrientation::PortraitDown,
             ScreenOrientation::LandscapeRight };
}

QCoro::Task<void> applyAllowedOrientations(QList<ScreenOrientation> orientations)
{
    Q_UNUSED(orientations);
    co_return;
}
