import QtQuick

// What the application shell needs for panel messages: the check routine and its dialog.
// `shell` is the shell's item; `shellOnTop` is false while another screen or dialog is above it.
Item {
    id: root

    required property QtObject controller
    required property Item shell
    property bool shellOnTop: true
    readonly property MessageCheck check: messageCheck

    MessageCheck {
        id: messageCheck
        controller: root.controller
        shell: root.shell
        shellOnTop: root.shellOnTop
    }

    MessageDialog {
        check: messageCheck
    }
}
