import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import "PlayerKeys.js" as PlayerKeys

// An icon button of the player: its text is the tooltip and the accessible label. Enter, Return
// and the remote's select key press it as Space does.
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
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 400
    ToolTip.text: tip
    Keys.onPressed: event => PlayerKeys.pressOnOk(button, event)

    PlayerFocusMark {}
}
