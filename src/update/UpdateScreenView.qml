pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"
import "../settings"

// The update screen for one offer: the download starts by itself after the first frame; while it
// runs (or the installer is being opened) the screen cannot be left.
FocusScope {
    id: view

    required property var offer
    readonly property UpdateScreen screen: update
    property bool firstFrameSeen: false

    // The viewer went back (never while busy).
    signal closed()

    function goBack() {
        if (update.busy)
            return
        update.leave()
        view.closed()
    }

    objectName: "updateScreenView"
    focus: true
    Keys.onEscapePressed: view.goBack()
    Keys.onBackPressed: view.goBack()
    Component.onCompleted: {
        view.forceActiveFocus()
        if (view.Window.window)
            view.Window.window.update()
    }

    UpdateScreen {
        id: update
        offer: view.offer
    }

    // Starts the download once the first frame is on screen.
    Connections {
        target: view.Window.window
        enabled: !view.firstFrameSeen
        function onAfterAnimating() {
            view.firstFrameSeen = true
            Qt.callLater(update.begin)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The screen covers whatever it was opened over: no click, tap or wheel passes to it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: Theme.background

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                spacing: 8

                ToolButton {
                    objectName: "backButton"
                    visible: !update.busy
                    Accessible.name: "Voltar"
                    focusPolicy: Qt.NoFocus
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        IconGlyph {
                            anchors.fill: parent
                            name: "arrow-back"
                        }
                    }
                    onClicked: view.goBack()
                }
                Label {
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: update.busy ? 12 : 0
                    text: update.title
                    font.pixelSize: 20
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(600, parent.width - 48)
                spacing: 20

                IconGlyph {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 88
                    Layout.preferredHeight: 88
                    name: "system-update"
                    color: Theme.accent
                }
                Label {
                    objectName: "updateStatus"
                    Layout.fillWidth: true
                    text: update.status
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 17
                }
                OrvoButton {
                    id: actionButton

                    objectName: "updateAction"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !update.busy
                    focus: true
                    filled: true
                    text: update.actionText
                    leftPadding: 24
                    rightPadding: 24
                    onClicked: update.act()
                    // Back after the download, the button takes the keys again.
                    onVisibleChanged: if (visible && view.activeFocus) forceActiveFocus(Qt.TabFocusReason)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: update.busy
                    spacing: 8

                    ProgressBar {
                        objectName: "updateProgress"
                        Layout.fillWidth: true
                        indeterminate: update.progress === undefined || update.progress === null
                        from: 0
                        to: 100
                        value: indeterminate ? 0 : update.progress
                    }
                    Label {
                        objectName: "updatePercent"
                        Layout.alignment: Qt.AlignHCenter
                        visible: text.length > 0
                        text: update.progressText
                    }
                }
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.margins: 24
            text: "As listas, favoritos e o MAC são conservados. O Orvo fecha para o instalador substituir os ficheiros; conclui os passos da instalação."
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: "#8D9AAD"
        }
    }
}
