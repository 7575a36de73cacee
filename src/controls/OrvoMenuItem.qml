import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// An entry of a menu. `marked` shows the check mark of the entry in force; choosing the entry that
// is already marked keeps it marked (the entry is not a toggle). OK chooses it (RemoteKeys).
MenuItem {
    id: control

    property bool marked: false

    focusPolicy: Qt.StrongFocus
    height: 48
    leftPadding: 48
    Material.elevation: 0

    IconGlyph {
        objectName: "menuMark"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        visible: control.marked
        name: "check"
        color: Theme.accent
    }
    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 48
        color: control.down ? "#1E2E42" : control.highlighted ? "#1C2A3C" : "transparent"

        FocusMark {
            shown: control.activeFocus
            baseRadius: 4
            anchors.margins: 2
        }
    }
}
