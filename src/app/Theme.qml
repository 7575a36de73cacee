pragma Singleton
import QtQuick

// The program's one dark theme. The accent is also the Material primary colour.
QtObject {
    readonly property color accent: "#4EE4BD"
    readonly property color surface: "#152131"   // cards, sheets, dialogs
    readonly property int radius: 12              // corners of surfaces and cards
    readonly property color background: "#0B111C" // screens and app bars
}
