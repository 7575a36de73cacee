import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The update offer: "Mais tarde" or "Atualizar agora" (which has the focus). A tap outside or the
// back key closes it as "Mais tarde".
Dialog {
    id: promptView

    required property UpdatePrompt prompt

    objectName: "updatePrompt"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 48 : 520)
    modal: true
    visible: prompt ? prompt.open : false
    title: prompt ? prompt.title : ""
    Material.elevation: 0
    Material.background: Theme.surface

    onOpened: updateNowButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (prompt && prompt.open) prompt.answer(false)

    contentItem: ScrollView {
        implicitHeight: Math.min(notes.implicitHeight, 320)
        clip: true

        Label {
            id: notes

            objectName: "updatePromptText"
            width: promptView.availableWidth
            text: promptView.prompt ? promptView.prompt.text : ""
            wrapMode: Text.Wrap
        }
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
