import QtQuick
import Orvo

// The card of both promotion tiles: rounded, a dark horizontal gradient, an accent border.
Rectangle {
    radius: 12
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#10283A" }
        GradientStop { position: 1.0; color: "#152131" }
    }
}
