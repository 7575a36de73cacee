import QtQuick
import Orvo

// What the application shell needs for panel messages: the check routine and its dialog.
// `shellItem` is the shell's item; `shellOnTop` is false while another screen or dialog is above it.
Item {
    id: root

    required property QtObject controller
    required property Item shellItem
    property bool shellOnTop: true
    readonly property MessageCheck check: messageCheck

    MessageCheck {
        id: messageCheck
        controller: root.controller
        shell: root.shellItem
        shellOnTop: root.shellOnTop
    }

    // The dialog is made when the first message opens, and kept.
    Loader {
        id: messageLoader

        readonly property bool wanted: messageCheck.messageOpen

        active: false
        onWantedChanged: if (wanted) messageLoader.active = true
        sourceComponent: MessageDialog {
            check: messageCheck
        }
    }
}
