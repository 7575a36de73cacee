#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QObject>
#include <QtQml/qqml.h>

// The program's one dark theme, for every view (`Theme.accent`, `Theme.surface`, ...). The accent
// is also the Material primary colour.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QFont fixedFont READ fixedFont CONSTANT)

public:
    using QObject::QObject;

    static QColor accent() { return QColor(0x4E, 0xE4, 0xBD); }
    static QColor surface() { return QColor(0x15, 0x21, 0x31); } // cards, sheets, dialogs
    static int radius() { return 12; } // corners of surfaces and cards
    static QColor background() { return QColor(0x0B, 0x11, 0x1C); } // screens and app bars
    static QColor scrim() { return QColor(0, 0, 0, 0x99); } // darkens the screen behind a modal dialog
    // The system's own fixed-width font, for the device identifier: a family name such as
    // "monospace" is not resolved on every system (Windows has no such family).
    static QFont fixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }
};
