import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// A text button: filled in the accent colour when `filled`, flat otherwise. OK presses it like
// Space (RemoteKeys); the focus mark shows keyboard focus.
Button {
    id: control

    property bool filled: false

    focusPolicy: Qt.StrongFocus
    font.capitalization: Font.MixedCase
    Material.elevation: 0
    Material.foreground: !enabled ? "#7D8A9A" : filled ? Theme.background : Theme.accent
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: 20
        color: !control.filled ? (control.down ? "#1E2E42" : "transparent")
            : !control.enabled ? "#3A4A5C"
            : control.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent

        FocusMark {
            shown: control.activeFocus
            baseRadius: 20
        }
    }
}
