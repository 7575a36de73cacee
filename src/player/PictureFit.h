#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the picture fills its view: contain shows the whole picture, cover fills the view and crops,
// fill stretches the picture to the view.
namespace PictureFit {
Q_NAMESPACE
QML_ELEMENT
enum Value { Contain, Cover, Fill };
Q_ENUM_NS(Value)

// contain → cover → fill → contain
inline Value next(Value fit)
{
    switch (fit) {
    case Contain:
        return Cover;
    case Cover:
        return Fill;
    case Fill:
        break;
    }
    return Contain;
}
} // namespace PictureFit
