pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The expiring-list notice with the payment request button. A tap outside closes it.
OrvoDialog {
    id: paymentView

    required property PaymentRequestDialog dialog
    readonly property PaymentRequestButton button: dialog ? dialog.button : null

    objectName: "paymentDialog"
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: dialog ? dialog.open : false
    title: dialog ? dialog.title : ""

    onOpened: understood.forceActiveFocus(Qt.TabFocusReason)

    // Arrows between the request button and "Entendido", from the text or the button row.
    function move(key) {
        return KeyFocus.moveAlong(paymentView.contentItem.Window.activeFocusItem, key, [requestButton, understood])
    }
    onClosed: if (dialog) dialog.close()

    contentItem: ColumnLayout {
        spacing: 14
        Keys.onPressed: (event) => event.accepted = paymentView.move(event.key)

        Label {
            objectName: "paymentText"
            Layout.fillWidth: true
            text: paymentView.dialog ? paymentView.dialog.text : ""
            wrapMode: Text.Wrap
        }
        // PaymentRequestButton: the button and, when set, the status text under it.
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 290
            spacing: 6

            OrvoButton {
                id: requestButton

                objectName: "paymentRequestButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 290
                enabled: paymentView.button ? paymentView.button.enabled : false
                contentItem: Row {
                    spacing: 8
                    IconGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        name: paymentView.button && paymentView.button.sent ? "check-circle" : "payment"
                        color: requestButton.enabled ? Theme.accent : "#7D8A9A"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: paymentView.button ? paymentView.button.label : ""
                        color: requestButton.enabled ? Theme.accent : "#7D8A9A"
                        font.weight: 500
                    }
                }
                onClicked: paymentView.button.press()
                // Disabled while the request is sent (and for good once it is registered): the
                // keys move on to "Entendido" rather than to nothing.
                onEnabledChanged: if (!enabled && paymentView.opened)
                    understood.forceActiveFocus(Qt.TabFocusReason)
            }
            Label {
                objectName: "paymentStatus"
                Layout.fillWidth: true
                visible: text.length > 0
                text: paymentView.button ? paymentView.button.statusText : ""
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#9AA8BA"
            }
        }
    }

    footer: DialogButtonBox {
        Material.background: "transparent"
        Keys.onPressed: (event) => event.accepted = paymentView.move(event.key)
        OrvoButton {
            id: understood

            objectName: "paymentUnderstood"
            text: "Entendido"
            filled: true
            onClicked: paymentView.close()
        }
    }
}
