import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The message shown once every address of an item has failed, or when protected content was
// locked: "Tentar novamente" (not when locked) and "Voltar".
Pane {
    id: card

    required property PlayerScreen screen

    objectName: "errorCard"
    width: Math.min(600, parent ? parent.width - 32 : 600)
    padding: 24
    Material.elevation: 0
    background: Rectangle {
        color: Theme.surface
        radius: Theme.radius
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        PlayerIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: 40
            color: Material.color(Material.Red, Material.Shade300)
        }
        Label {
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.screen.errorText
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            spacing: 12

            Button {
                id: retryButton

                objectName: "retryButton"
                visible: !card.screen.blocked
                text: "Tentar novamente"
                highlighted: true
                Material.elevation: 0
                font.capitalization: Font.MixedCase
                focusPolicy: Qt.StrongFocus
                onClicked: card.screen.retry()

                FocusMark { shown: parent.activeFocus }
            }
            Button {
                id: backButton

                objectName: "errorBackButton"
                text: "Voltar"
                flat: true
                Material.elevation: 0
                font.capitalization: Font.MixedCase
                focusPolicy: Qt.StrongFocus
                onClicked: card.screen.errorBack()

                FocusMark { shown: parent.activeFocus }
            }
        }
    }

    // Focuses the default button ("Tentar novamente", else "Voltar"); false when none is shown.
    function takeFocus() {
        const button = retryButton.visible ? retryButton : backButton;
        if (!button.visible)
            return false;
        button.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }
}
