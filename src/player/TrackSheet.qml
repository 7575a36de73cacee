pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// The sheet of "Legendas" (six sizes, "Desativar legendas", the subtitle tracks) or of "Áudio"
// (the audio tracks, the engine's own choice first). It rises from the bottom over 75% of the
// screen; choosing an entry closes it. Up and Down go from entry to entry (Left and Right along
// the sizes), the content scrolls to the focused entry, and Back (as Escape) closes it.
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

    readonly property real restingY: parent ? parent.height * 0.25 : 0

    objectName: "trackSheet"
    parent: Overlay.overlay
    x: 0
    y: restingY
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
    Overlay.modal: DimmedBackdrop {}
    // It rises from the bottom edge and sinks back into it.
    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.restingY
            duration: 220
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "y"
            to: sheet.parent ? sheet.parent.height : 0
            duration: 180
            easing.type: Easing.InCubic
        }
    }
    onOpened: {
        // The rise wrote over the position; it follows the window again.
        y = Qt.binding(() => sheet.restingY);
        flick.contentY = 0;
        const first = sheet.kind === "audio" ? audioEntries.itemAt(0) : offEntry;
        (first ? first : flick).forceActiveFocus(Qt.TabFocusReason);
    }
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

    // Scrolls the content so that `item` is in view.
    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y;
        const bottom = top + item.height;
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 8);
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height + 8);
    }

    // The size button of the stored size, else the first.
    function sizeButton() {
        for (let i = 0; i < sizeButtons.count; ++i) {
            if (sizeButtons.itemAt(i).highlighted)
                return sizeButtons.itemAt(i);
        }
        return sizeButtons.itemAt(0);
    }

    component Entry: ItemDelegate {
        id: entry

        property string iconName
        property string secondLine
        // Functions giving the entries above and below, for Up and Down (a repeater's items are
        // created one after the other, so they are looked up when the key comes).
        property var above: () => null
        property var below: () => null

        function focusOn(target) {
            if (target)
                target.forceActiveFocus(Qt.TabFocusReason);
        }

        Layout.fillWidth: true
        Material.elevation: 0
        focusPolicy: Qt.StrongFocus
        highlighted: activeFocus
        Accessible.name: text
        onActiveFocusChanged: if (activeFocus) sheet.reveal(entry)
        Keys.onUpPressed: focusOn(above())
        Keys.onDownPressed: focusOn(below())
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

        FocusMark { shown: parent.activeFocus }
    }

    Flickable {
        id: flick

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
            Repeater {
                id: audioEntries

                objectName: "audioTracks"
                model: sheet.kind === "audio" ? sheet.screen.audioTracks : null
                delegate: Entry {
                    required property int index
                    required property string trackId
                    required property string label
                    objectName: "audioTrack" + index
                    text: label
                    iconName: "audio"
                    above: () => audioEntries.itemAt(index - 1)
                    below: () => audioEntries.itemAt(index + 1)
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
                    id: sizeButtons

                    model: sheet.sizes
                    delegate: Button {
                        id: sizeButton

                        required property int index
                        required property int modelData
                        objectName: "subtitleSize" + modelData
                        flat: true
                        Material.elevation: 0
                        focusPolicy: Qt.StrongFocus
                        text: Math.round(modelData / 28 * 100) + "%"
                        highlighted: Math.round(sheet.screen.subtitleSize) === modelData
                        onClicked: sheet.screen.setSubtitleSize(modelData)
                        onActiveFocusChanged: if (activeFocus) sheet.reveal(sizeButton)
                        Keys.onLeftPressed: {
                            const previous = sizeButtons.itemAt(index - 1);
                            if (previous)
                                previous.forceActiveFocus(Qt.TabFocusReason);
                        }
                        Keys.onRightPressed: {
                            const next = sizeButtons.itemAt(index + 1);
                            if (next)
                                next.forceActiveFocus(Qt.TabFocusReason);
                        }
                        Keys.onDownPressed: offEntry.forceActiveFocus(Qt.TabFocusReason)

                        FocusMark { shown: parent.activeFocus }
                    }
                }
            }
            Entry {
                id: offEntry

                objectName: "subtitlesOff"
                visible: sheet.kind === "subtitles"
                text: "Desativar legendas"
                iconName: "subtitlesOff"
                above: () => sheet.sizeButton()
                below: () => subtitleEntries.itemAt(0)
                onClicked: {
                    sheet.screen.disableSubtitles();
                    sheet.close();
                }
            }
            Repeater {
                id: subtitleEntries

                objectName: "subtitleTracks"
                model: sheet.kind === "subtitles" ? sheet.screen.subtitleTracks : null
                delegate: Entry {
                    required property int index
                    required property string trackId
                    required property string label
                    required property string detail
                    objectName: "subtitleTrack" + index
                    text: label
                    secondLine: detail
                    iconName: "subtitles"
                    above: () => index > 0 ? subtitleEntries.itemAt(index - 1) : offEntry
                    below: () => subtitleEntries.itemAt(index + 1)
                    onClicked: {
                        sheet.screen.chooseSubtitleTrack(trackId);
                        sheet.close();
                    }
                }
            }
            Label {
                objectName: "noSubtitles"
                visible: sheet.kind === "subtitles" && subtitleEntries.count === 0
                Layout.fillWidth: true
                Layout.margins: 16
                wrapMode: Text.Wrap
                text: "Este conteúdo não disponibiliza faixas de legendas."
            }
        }
    }
}
