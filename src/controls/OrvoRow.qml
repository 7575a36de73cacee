import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// A row of a list or a settings column that the viewer activates. Unlike a plain ItemDelegate it
// takes keyboard focus, so arrows reach it; OK presses it (RemoteKeys); the focus mark shows
// keyboard focus.
ItemDelegate {
    id: control

    property color fill: "transparent"
    property real cornerRadius: Theme.radius

    focusPolicy: Qt.StrongFocus
    Material.elevation: 0
    background: Rectangle {
        implicitHeight: 48
        radius: control.cornerRadius
        color: control.down ? "#1E2E42" : control.highlighted ? "#1C2A3C" : control.fill

        FocusMark {
            shown: control.activeFocus
            baseRadius: control.cornerRadius
        }
    }
}
