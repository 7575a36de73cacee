import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "../controls"

// A panel message: its title, its text (scrolled when long) and "Entendido". Every way of closing
// it - the button, the back key, Escape, a tap outside - tells the check that it was read.
OrvoDialog {
    id: dialog

    required property MessageCheck check

    objectName: "messageDialog"
    width: Math.min(parent ? parent.width * 0.8 : 560, 560)
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: check.messageTitle
    visible: check.messageOpen

    onClosed: check.messageClosed()
    onOpened: understood.forceActiveFocus(Qt.TabFocusReason)

    contentItem: DialogText {
        labelName: "messageBody"
        text: dialog.check.messageBody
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
