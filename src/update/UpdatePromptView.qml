import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo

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

    onOpened: updateNowButton.forceActiveFocus()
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
        Button {
            objectName: "updateLater"
            text: "Mais tarde"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: promptView.prompt.answer(false)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            id: updateNowButton

            objectName: "updateNow"
            text: "Atualizar agora"
            font.capitalization: Font.MixedCase
            Material.elevation: 0
            Material.foreground: Theme.background
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: Theme.accent
                border.width: updateNowButton.visualFocus ? 2 : 0
                border.color: "white"
            }
            onClicked: promptView.prompt.answer(true)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
