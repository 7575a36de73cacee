import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// An on/off switch with its label. OK toggles it like Space (RemoteKeys); the focus mark rings the
// whole row on keyboard focus.
Switch {
    id: control

    focusPolicy: Qt.StrongFocus
    Material.elevation: 0
    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 24
        radius: 12
        color: control.checked ? Theme.accent : "#3A4A5C"

        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: control.checked ? Theme.background : "#C8D2DE"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    background: Item {
        implicitHeight: 48

        FocusMark {
            shown: control.activeFocus
            baseRadius: Theme.radius
        }
    }
}
