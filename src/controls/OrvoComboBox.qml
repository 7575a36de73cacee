import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// A drop-down field. OK opens the list (RemoteKeys); in the open list the arrows move and OK
// chooses. The list is modal: nothing beneath it takes a key or a click while it is open.
ComboBox {
    id: control

    focusPolicy: Qt.StrongFocus
    Material.elevation: 0
    popup.modal: true
    popup.dim: false
    // Closed, Up and Down leave the field instead of changing its value: for the regions given
    // here (see KeyFocus), else for the previous or next control.
    property var upRegions: []
    property var downRegions: []

    function moveFocus(event, forward) {
        if (popup.visible)
            return
        event.accepted = true
        const regions = forward ? downRegions : upRegions
        if (regions.length === 0 || !KeyFocus.enter(regions))
            KeyFocus.step(control, forward)
    }

    Keys.onUpPressed: (event) => moveFocus(event, false)
    Keys.onDownPressed: (event) => moveFocus(event, true)
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 48
        radius: 8
        color: Theme.surface

        FocusMark {
            shown: control.activeFocus
            baseRadius: 8
        }
    }
}
