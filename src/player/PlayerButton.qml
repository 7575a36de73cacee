import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "../controls"

// An icon button of the player: its text is the tooltip and the accessible label.
ToolButton {
    id: button

    property string iconName
    property string tip
    property color iconColor: "white"

    Material.elevation: 0
    focusPolicy: Qt.StrongFocus
    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: tip
    contentItem: Item {
        PlayerIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            name: button.iconName
            color: button.iconColor
        }
    }
    ToolTip.visible: hovered || (activeFocus && KeyFocus.keyboardMode)
    ToolTip.delay: 400
    ToolTip.text: tip

    FocusMark { shown: parent.activeFocus }
}
