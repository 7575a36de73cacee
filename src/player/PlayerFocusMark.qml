import QtQuick
import Orvo

// The ring around the control that holds the keyboard focus, thick enough to read from across a
// room. A click gives focus without the ring; keys and a screen opening give it with the ring.
Rectangle {
    readonly property Item control: parent

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: -3
    radius: Math.min(height / 2, 10)
    color: "transparent"
    border.width: 3
    border.color: Theme.accent
    z: 100
    visible: control !== null && control.activeFocus && control.focusReason !== Qt.MouseFocusReason
}
