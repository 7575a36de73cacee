import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "../controls"

// A panel message: its title, its text (scrolled when long) and "Entendido". Every way of closing
// it - the button, the back key, Escape, a tap outside - tells the check that it was read.
Dialog {
    id: dialog

    required property MessageCheck check

    objectName: "messageDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.8 : 560, 560)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: check.messageTitle
    Material.elevation: 0
    Material.background: "#152131"
    visible: check.messageOpen

    onClosed: check.messageClosed()
    onOpened: understood.forceActiveFocus(Qt.TabFocusReason)

    contentItem: ScrollView {
        implicitHeight: Math.min(bodyText.implicitHeight, 360)
        clip: true
        Label {
            id: bodyText
            objectName: "messageBody"
            width: dialog.availableWidth
            text: dialog.check.messageBody
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Material.background: "transparent"
        OrvoButton {
            id: understood
            objectName: "understoodButton"
            text: "Entendido"
            filled: true
            focus: true
            onClicked: dialog.close()
        }
    }
}
