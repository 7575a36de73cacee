import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// An icon button: its text is the tooltip (shown on hover and on keyboard focus) and the
// accessible name. OK presses it like Space (RemoteKeys); the focus mark shows keyboard focus.
ToolButton {
    id: control

    property string iconName
    property string tip
    property color iconColor: "white"
    property int iconSize: 22

    focusPolicy: Qt.StrongFocus
    Material.elevation: 0
    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: tip
    contentItem: Item {
        IconGlyph {
            anchors.centerIn: parent
            width: control.iconSize
            height: control.iconSize
            name: control.iconName
            color: control.iconColor
        }
    }
    background: Rectangle {
        implicitWidth: 44
        implicitHeight: 44
        radius: width / 2
        color: control.down ? "#22FFFFFF" : control.hovered ? "#14FFFFFF" : "transparent"

        FocusMark {
            shown: control.activeFocus
            baseRadius: parent.radius
        }
    }
    ToolTip.visible: tip.length > 0 && (hovered || (activeFocus && KeyFocus.keyboardMode))
    ToolTip.delay: 400
    ToolTip.text: tip
}
