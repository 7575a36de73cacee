import QtQuick
import Orvo

// The keyboard focus mark of every control: a thick ring in the accent colour, a little outside
// the control so that it reads from across a room on any fill. A control sets `shown` while it has
// the focus; the mark shows only while the viewer uses keys, never after a click or a tap.
Rectangle {
    property bool shown: false
    // The corner radius of what it rings.
    property real baseRadius: 8
    readonly property real gap: 3

    anchors.fill: parent
    anchors.margins: -gap
    radius: baseRadius + gap
    color: "transparent"
    border.width: 3
    border.color: Theme.accent
    visible: shown && KeyFocus.keyboardMode
    z: 10
}
