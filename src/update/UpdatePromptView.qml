import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The update offer: "Mais tarde" or "Atualizar agora" (which has the focus). A tap outside or the
// back key closes it as "Mais tarde".
OrvoDialog {
    id: promptView

    required property UpdatePrompt prompt

    objectName: "updatePrompt"
    width: Math.min(520, parent ? parent.width - 48 : 520)
    visible: prompt ? prompt.open : false
    title: prompt ? prompt.title : ""

    onOpened: updateNowButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (prompt && prompt.open) prompt.answer(false)

    contentItem: DialogText {
        labelName: "updatePromptText"
        maximumHeight: 320
        text: promptView.prompt ? promptView.prompt.text : ""
    }

    footer: DialogButtonBox {
        Material.background: "transparent"
        Keys.onPressed: (event) => event.accepted = KeyFocus.moveAlong(promptView.contentItem.Window.activeFocusItem, event.key, [laterButton, updateNowButton])
        OrvoButton {
            id: laterButton

            objectName: "updateLater"
            text: "Mais tarde"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: promptView.prompt.answer(false)
        }
        OrvoButton {
            id: updateNowButton

            objectName: "updateNow"
            text: "Atualizar agora"
            filled: true
            onClicked: promptView.prompt.answer(true)
        }
    }
}
