#pragma once

#include "app/AppController.h"

#include <QtQml/qqml.h>

// Makes the controller a typed property in the views (`required property AppController controller`).
struct AppControllerQmlType
{
    Q_GADGET
    QML_FOREIGN(AppController)
    QML_NAMED_ELEMENT(AppController)
    QML_UNCREATABLE("The application controller is created at start-up.")
};
