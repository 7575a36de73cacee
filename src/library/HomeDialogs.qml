import QtQuick
import Orvo

// The home screen's PIN and payment dialogs, each made when it first opens and kept from then on,
// so that a start-up does not pay for dialogs it may never show. (The loaders live in a file of
// their own: a loader cannot make a component of a view whose components are bound to it.)
Item {
    id: root

    required property HomeScreen screen

    Loader {
        id: pinLoader

        readonly property bool wanted: root.screen.pinDialog ? root.screen.pinDialog.open : false

        active: false
        onWantedChanged: if (wanted) pinLoader.active = true
        sourceComponent: ParentalPinDialogView {
            dialog: root.screen.pinDialog
        }
    }

    Loader {
        id: paymentLoader

        readonly property bool wanted: root.screen.paymentDialog ? root.screen.paymentDialog.open : false

        active: false
        onWantedChanged: if (wanted) paymentLoader.active = true
        sourceComponent: PaymentRequestDialogView {
            dialog: root.screen.paymentDialog
        }
    }
}
