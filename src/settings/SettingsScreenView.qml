import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../library"
import "../update"

// The settings: five choices, the parental PIN, reopening the last channel, the device
// identifier and the update check. Every value is the controller's; `SettingsScreen` decides.
FocusScope {
    id: view

    required property AppController controller
    readonly property SettingsScreen screen: settings

    // The viewer went back.
    signal closed()

    function goBack() {
        if (settings.updateOpen)
            return
        settings.leave()
        view.closed()
    }

    // Keeps the focused control in sight while keys move through the column.
    function reveal(item) {
        if (flick.height <= 0 || flick.contentHeight <= flick.height)
            return
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top - 12 < flick.contentY)
            flick.contentY = Math.max(0, top - 12)
        else if (bottom + 12 > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, bottom + 12 - flick.height))
    }

    function moveFocus(from, forward) {
        const next = from.nextItemInFocusChain(forward)
        if (next && next !== from)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    objectName: "settingsScreenView"
    focus: true
    Keys.onEscapePressed: view.goBack()
    Keys.onBackPressed: view.goBack()
    Component.onCompleted: modeBlock.field.forceActiveFocus()

    SettingsScreen {
        id: settings
        controller: view.controller
    }

    component Note: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: "#8D9AAD"
    }

    component ChoiceField: ColumnLayout {
        id: choice

        required property int choiceIndex
        property alias field: combo

        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 4

        Label {
            text: settings.titles[choice.choiceIndex]
            font.pixelSize: 13
            color: Theme.accent
        }
        ComboBox {
            id: combo

            objectName: "choice-" + choice.choiceIndex
            Layout.fillWidth: true
            Material.elevation: 0
            background: Rectangle {
                implicitHeight: 48
                radius: 8
                color: Theme.surface
                border.width: combo.visualFocus ? 2 : 0
                border.color: "white"
            }
            model: settings.labels[choice.choiceIndex]
            currentIndex: settings.currentIndexes[choice.choiceIndex]
            displayText: settings.currentLabels[choice.choiceIndex]
            Accessible.name: settings.titles[choice.choiceIndex]
            onActivated: (index) => settings.choose(choice.choiceIndex, index)
            onActiveFocusChanged: if (activeFocus) view.reveal(choice)
            // Up and down move between the controls (a remote has no Tab key); the list opens with
            // Enter or Space and takes its own keys while open.
            Keys.onUpPressed: view.moveFocus(combo, false)
            Keys.onDownPressed: view.moveFocus(combo, true)
            Keys.onReturnPressed: popup.open()
            Keys.onEnterPressed: popup.open()
        }
    }

    component Entry: ItemDelegate {
        id: entry

        property string title
        property string subtitle
        property bool monospace: false
        property Item leading
        property Component trailing

        Layout.fillWidth: true
        Material.elevation: 0
        leftPadding: 16
        rightPadding: 8
        topPadding: 10
        bottomPadding: 10
        onActiveFocusChanged: if (activeFocus) view.reveal(entry)
        Keys.onUpPressed: view.moveFocus(entry, false)
        Keys.onDownPressed: view.moveFocus(entry, true)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: Theme.radius
            color: entry.down ? "#1E2E42" : Theme.surface
            border.width: entry.visualFocus ? 2 : 0
            border.color: "white"
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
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
                    objectName: "settingsTitle"
                    Layout.fillWidth: true
                    text: "Definições"
                    font.pixelSize: 20
                    elide: Text.ElideRight
                }
            }
        }

        Flickable {
            id: flick

            objectName: "settingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column

                x: (flick.width - width) / 2
                y: 24
                width: Math.min(750, flick.width - 48)
                spacing: 8

                Label {
                    text: "Ecrã e reprodução"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }

                ChoiceField {
                    id: modeBlock
                    choiceIndex: 0
                }
                ChoiceField { choiceIndex: 1 }
                Note { text: "Seleciona PT-PT quando disponível. Se não existir, procura uma faixa portuguesa sem variante identificada. Podes escolher outra faixa no leitor." }
                ChoiceField { choiceIndex: 2 }
                Note { text: "Aplica-se às legendas de texto do leitor integrado. Legendas gravadas na imagem não podem ser ampliadas." }
                ChoiceField { choiceIndex: 3 }
                ChoiceField { choiceIndex: 4 }
                Note { text: "O buffer é aplicado ao abrir o leitor. Um valor maior usa mais memória e não aumenta a velocidade da Internet." }

                Item { Layout.preferredHeight: 8 }

                Entry {
                    id: parentalEntry

                    objectName: "parentalEntry"
                    onClicked: settings.openParentalControl()
                    contentItem: RowLayout {
                        spacing: 16
                        IconGlyph {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            name: "lock"
                            color: Theme.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: "Controlo parental"; font.pixelSize: 16 }
                            Label {
                                objectName: "pinLine"
                                Layout.fillWidth: true
                                text: settings.pinLine
                                color: "#8D9AAD"
                                wrapMode: Text.Wrap
                            }
                        }
                        IconGlyph {
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            name: "chevron-right"
                            color: "#8D9AAD"
                        }
                    }
                }

                Switch {
                    id: resumeSwitch

                    objectName: "resumeSwitch"
                    Layout.fillWidth: true
                    text: "Abrir o último canal ao iniciar"
                    Material.elevation: 0
                    checked: settings.resumeOnLaunch
                    indicator: Rectangle {
                        x: resumeSwitch.leftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 44
                        implicitHeight: 24
                        radius: 12
                        color: resumeSwitch.checked ? Theme.accent : "#3A4A5C"
                        border.width: resumeSwitch.visualFocus ? 2 : 0
                        border.color: "white"
                        Rectangle {
                            x: resumeSwitch.checked ? parent.width - width - 3 : 3
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 9
                            color: resumeSwitch.checked ? Theme.background : "#C8D2DE"
                            Behavior on x { NumberAnimation { duration: 120 } }
                        }
                    }
                    onToggled: settings.setResume(checked)
                    onActiveFocusChanged: if (activeFocus) view.reveal(resumeSwitch)
                    Keys.onUpPressed: view.moveFocus(resumeSwitch, false)
                    Keys.onDownPressed: view.moveFocus(resumeSwitch, true)
                    Keys.onReturnPressed: toggle(), toggled()
                    Keys.onEnterPressed: toggle(), toggled()
                    font.pixelSize: 16
                }

                Entry {
                    id: macEntry

                    objectName: "macEntry"
                    onClicked: settings.copyDeviceMac()
                    contentItem: RowLayout {
                        spacing: 16
                        IconGlyph {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            name: "devices"
                            color: Theme.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: "MAC do dispositivo"; font.pixelSize: 16; Layout.fillWidth: true }
                            Label {
                                objectName: "macText"
                                Layout.fillWidth: true
                                text: settings.deviceMac
                                font.family: "monospace"
                                color: "#C8D2DE"
                            }
                        }
                        ToolButton {
                            objectName: "copyMacButton"
                            Accessible.name: "Copiar"
                            ToolTip.visible: hovered || visualFocus
                            ToolTip.text: "Copiar"
                            contentItem: Item {
                                implicitWidth: 22
                                implicitHeight: 22
                                IconGlyph {
                                    anchors.fill: parent
                                    name: "copy"
                                }
                            }
                            onClicked: settings.copyDeviceMac()
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: "#6F7D90"
                    text: "Identificador do aparelho em formato MAC. A recuperação após reinstalar exige que esta versão já tenha ligado ao painel. Uma reposição de fábrica ou mudança de utilizador Android pode mudar a identidade."
                }

                Entry {
                    id: updateEntry

                    objectName: "updateEntry"
                    onClicked: settings.checkForUpdates()
                    contentItem: RowLayout {
                        spacing: 16
                        IconGlyph {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            name: "system-update"
                            color: Theme.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: "Verificar atualizações"; font.pixelSize: 16; Layout.fillWidth: true }
                            Label {
                                Layout.fillWidth: true
                                text: "Descarregar e instalar a versão mais recente"
                                color: "#8D9AAD"
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                Label {
                    objectName: "versionLine"
                    Layout.topMargin: 8
                    text: settings.versionLine
                    color: "#6F7D90"
                }
            }
        }
    }

    // The transient message: one line at the bottom for four seconds.
    Rectangle {
        objectName: "messageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 48
        radius: 8
        color: "#26364B"
        visible: settings.message.length > 0

        Label {
            objectName: "messageBarText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            text: settings.message
            elide: Text.ElideRight
        }
    }

    ParentalPinDialogView {
        dialog: settings.pinDialog
    }

    // The update screen over the whole settings screen, for the offer the check found.
    Loader {
        id: updateLoader

        anchors.fill: parent
        active: settings.updateOpen
        focus: active
        sourceComponent: UpdateScreenView {
            offer: settings.updateOffer
            onClosed: settings.updateClosed()
        }
        onLoaded: item.forceActiveFocus()
        onActiveChanged: if (!active) updateEntry.forceActiveFocus()
    }
}
