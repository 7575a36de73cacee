pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo

// The sheet of "Legendas" (six sizes, "Desativar legendas", the subtitle tracks) or of "Áudio"
// (the audio tracks, the engine's own choice first). It rises from the bottom over 75% of the
// screen; choosing an entry closes it.
Popup {
    id: sheet

    required property PlayerScreen screen
    // "subtitles" or "audio"
    property string kind: "subtitles"
    readonly property var sizes: [18, 24, 28, 36, 44, 56]

    function openFor(which) {
        kind = which;
        screen.trackSheetOpened();
        open();
    }

    objectName: "trackSheet"
    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height * 0.25 : 0
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.75 : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.elevation: 0
    background: Rectangle {
        color: Theme.surface
        radius: Theme.radius
    }
    onOpened: (sheet.kind === "audio" ? audioList : offEntry).forceActiveFocus()
    onClosed: screen.trackSheetClosed()

    Connections {
        target: sheet.screen
        function onSubtitleSizeStored() {
            if (sheet.opened)
                sheet.close();
        }
        // Protected content locked while the sheet was open: nothing of the player stays.
        function onChanged() {
            if (sheet.opened && sheet.screen.blocked)
                sheet.close();
        }
    }

    component Entry: ItemDelegate {
        id: entry

        property string iconName
        property string secondLine

        Layout.fillWidth: true
        width: ListView.view ? ListView.view.width : implicitWidth
        Material.elevation: 0
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 16
            PlayerIcon {
                name: entry.iconName
                size: 22
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: entry.text
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: entry.secondLine.length > 0
                    text: entry.secondLine
                    font.pixelSize: 12
                    opacity: 0.7
                }
            }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 0

            Label {
                objectName: "sheetHeading"
                text: sheet.kind === "audio" ? "Faixa de áudio" : "Legendas"
                font.pixelSize: 22
                Layout.bottomMargin: 15
            }

            // Audio
            ListView {
                id: audioList

                objectName: "audioTracks"
                visible: sheet.kind === "audio"
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                interactive: false
                keyNavigationEnabled: true
                model: sheet.screen.audioTracks
                delegate: Entry {
                    required property string trackId
                    required property string label
                    text: label
                    iconName: "audio"
                    onClicked: {
                        sheet.screen.chooseAudioTrack(trackId);
                        sheet.close();
                    }
                }
            }

            // Subtitles
            Flow {
                objectName: "subtitleSizes"
                visible: sheet.kind === "subtitles"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.sizes
                    delegate: Button {
                        required property int modelData
                        flat: true
                        Material.elevation: 0
                        text: Math.round(modelData / 28 * 100) + "%"
                        highlighted: Math.round(sheet.screen.subtitleSize) === modelData
                        onClicked: sheet.screen.setSubtitleSize(modelData)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }
            Entry {
                id: offEntry

                objectName: "subtitlesOff"
                visible: sheet.kind === "subtitles"
                text: "Desativar legendas"
                iconName: "subtitlesOff"
                KeyNavigation.down: subtitleList
                onClicked: {
                    sheet.screen.disableSubtitles();
                    sheet.close();
                }
            }
            ListView {
                id: subtitleList

                objectName: "subtitleTracks"
                visible: sheet.kind === "subtitles" && count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                interactive: false
                keyNavigationEnabled: true
                model: sheet.screen.subtitleTracks
                delegate: Entry {
                    required property string trackId
                    required property string label
                    required property string detail
                    text: label
                    secondLine: detail
                    iconName: "subtitles"
                    onClicked: {
                        sheet.screen.chooseSubtitleTrack(trackId);
                        sheet.close();
                    }
                }
            }
            Label {
                objectName: "noSubtitles"
                visible: sheet.kind === "subtitles" && subtitleList.count === 0
                Layout.fillWidth: true
                Layout.margins: 16
                wrapMode: Text.Wrap
                text: "Este conteúdo não disponibiliza faixas de legendas."
            }
        }
    }
}
