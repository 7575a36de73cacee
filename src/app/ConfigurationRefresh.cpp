#include "app/AppController.h"

// Stands in for the panel's configuration refresh until the panel client exists: with nothing to
// fetch, a refresh has nothing to do.
QCoro::Task<void> AppController::refreshConfiguration(bool registerDevice)
{
    Q_UNUSED(registerDevice);
    co_return;
}
