pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The parental PIN dialog: masked four-digit fields, Enter submits, the error in amber below
// the fields. A tap outside does not close it; Escape (and Back) cancels, except while a new PIN
// is being saved: the dialog then stays until the save has ended, to show if it failed.
OrvoDialog {
    id: pinView

    required property ParentalPinDialog dialog

    objectName: "pinDialog"
    closePolicy: dialog && dialog.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    visible: dialog ? dialog.open : false
    title: dialog ? dialog.title : ""

    onOpened: firstFieldBlock.field.forceActiveFocus(Qt.TabFocusReason)

    // Arrows: down the fields, then to the buttons.
    function move(key) {
        return KeyFocus.moveAlong(pinView.contentItem.Window.activeFocusItem, key,
                                  [firstFieldBlock.field, newPinBlock.field, confirmBlock.field, cancelButton, confirmButton])
    }
    onClosed: if (dialog && dialog.open) dialog.cancel()

    component PinField: ColumnLayout {
        id: pinField

        property string label
        property alias field: input
        property string value
        signal edited(string text)

        spacing: 2
        Layout.fillWidth: true

        Label {
            text: pinField.label
            font.pixelSize: 12
            color: "#9AA8BA"
        }
        TextField {
            id: input

            objectName: "pinField-" + pinField.label
            Layout.fillWidth: true
            text: pinField.value
            echoMode: TextInput.Password
            passwordCharacter: "•"
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            onTextEdited: pinField.edited(text)
            onAccepted: pinView.dialog.submit()
            background: Rectangle {
                implicitHeight: 44
                radius: 8
                color: "#0E1826"

                FocusMark {
                    shown: input.activeFocus
                    baseRadius: 8
                }
            }
        }
    }

    contentItem: ColumnLayout {
        implicitWidth: 320
        spacing: 10
        Keys.onPressed: (event) => event.accepted = pinView.move(event.key)

        Label {
            objectName: "pinPrompt"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pinView.dialog ? pinView.dialog.prompt : ""
            wrapMode: Text.Wrap
        }
        PinField {
            id: firstFieldBlock
            label: pinView.dialog && pinView.dialog.changeMode ? "PIN atual" : "PIN"
            value: pinView.dialog ? pinView.dialog.pin : ""
            onEdited: (text) => pinView.dialog.pin = text
        }
        PinField {
            id: newPinBlock
            visible: pinView.dialog ? pinView.dialog.changeMode : false
            label: "Novo PIN"
            value: pinView.dialog ? pinView.dialog.newPin : ""
            onEdited: (text) => pinView.dialog.newPin = text
        }
        PinField {
            id: confirmBlock
            visible: pinView.dialog ? pinView.dialog.changeMode : false
            label: "Confirmar novo PIN"
            value: pinView.dialog ? pinView.dialog.confirmPin : ""
            onEdited: (text) => pinView.dialog.confirmPin = text
        }
        Label {
            objectName: "pinError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pinView.dialog ? pinView.dialog.errorText : ""
            color: "#FFC107"
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Material.background: "transparent"
        Keys.onPressed: (event) => event.accepted = pinView.move(event.key)
        OrvoButton {
            id: cancelButton

            objectName: "pinCancel"
            text: "Cancelar"
            enabled: pinView.dialog ? !pinView.dialog.busy : false
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: pinView.dialog.cancel()
        }
        OrvoButton {
            id: confirmButton

            objectName: "pinConfirm"
            text: pinView.dialog ? pinView.dialog.confirmLabel : ""
            filled: true
            enabled: pinView.dialog ? !pinView.dialog.busy : false
            onClicked: pinView.dialog.submit()
        }
    }
}
