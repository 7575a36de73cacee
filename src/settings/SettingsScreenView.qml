import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"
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

    objectName: "settingsScreenView"
    focus: true
    Keys.onEscapePressed: view.goBack()
    Keys.onBackPressed: view.goBack()
    Component.onCompleted: modeBlock.field.forceActiveFocus(Qt.TabFocusReason)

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
        OrvoComboBox {
            id: combo

            objectName: "choice-" + choice.choiceIndex
            Layout.fillWidth: true
            model: settings.labels[choice.choiceIndex]
            currentIndex: settings.currentIndexes[choice.choiceIndex]
            displayText: settings.currentLabels[choice.choiceIndex]
            Accessible.name: settings.titles[choice.choiceIndex]
            onActivated: (index) => settings.choose(choice.choiceIndex, index)
            onActiveFocusChanged: if (activeFocus) view.reveal(choice)
        }
    }

    component Entry: OrvoRow {
        id: entry

        Layout.fillWidth: true
        fill: Theme.surface
        leftPadding: 16
        rightPadding: 8
        topPadding: 10
        bottomPadding: 10
        onActiveFocusChanged: if (activeFocus) view.reveal(entry)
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
                // One column: every arrow the focused control leaves moves along it.
                Keys.onPressed: (event) => event.accepted = KeyFocus.arrowStep(view.Window.activeFocusItem, event.key)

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

                OrvoSwitch {
                    id: resumeSwitch

                    objectName: "resumeSwitch"
                    Layout.fillWidth: true
                    text: "Abrir o último canal ao iniciar"
                    checked: settings.resumeOnLaunch
                    onToggled: settings.setResume(checked)
                    onActiveFocusChanged: if (activeFocus) view.reveal(resumeSwitch)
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
                                font.family: Theme.fixedFont.family
                                color: "#C8D2DE"
                            }
                        }
                        OrvoIconButton {
                            objectName: "copyMacButton"
                            iconName: "copy"
                            tip: "Copiar"
                            onClicked: settings.copyDeviceMac()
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
