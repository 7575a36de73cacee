pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Orvo
import "../controls"
import "PlayerKeys.js" as PlayerKeys
import "SpatialFocus.js" as SpatialFocus

// Films, episodes, radio and live channels in full screen: the picture over the whole screen,
// the top bar (title, category, buffer setting) and the bottom panel (guide line, seek slider,
// control row). A tap shows or hides the controls; the keys the focused control leaves go to
// `PlayerScreen.handleKey`. While the controls are hidden the layout itself holds the focus, so
// no hidden control ever receives a key.
FocusScope {
    id: layout

    required property PlayerScreen screen
    required property Item picture
    // False while something above the layout (a sheet, a dialog) takes the keys.
    property bool keysEnabled: true
    // The room the subtitles leave free at the bottom while the control row is shown.
    readonly property real controlsClearance: bottomPanel.visible ? bottomColumn.height + 16 : 0
    signal subtitlesRequested()
    signal audioRequested()

    // The control that had the focus when the controls hid; it gets it back when they show.
    property Item lastControl: null

    // Gives the focus to a control that is shown: `preferred` when it can take it, else the error
    // card's default button, else play/pause.
    function takeFocus(preferred) {
        if (!layout.screen.controlsVisible)
            return;
        if (preferred && preferred.visible && preferred.enabled)
            preferred.forceActiveFocus(Qt.TabFocusReason);
        else if (!errorCard.visible || !errorCard.takeFocus())
            playButton.forceActiveFocus(Qt.TabFocusReason);
    }

    // Moves the focus off controls that are hidden or gone; leaves it alone while something above
    // the layout (a sheet, a dialog) holds it.
    function settleFocus() {
        const focused = SpatialFocus.focusedControl(layout, layout.Window.window);
        if (!layout.screen.controlsVisible) {
            if (focused) {
                layout.lastControl = focused;
                // Else the scope would hand the active focus straight back to it.
                focused.focus = false;
                layout.forceActiveFocus();
            }
        } else if (focused) {
            if (!focused.visible || !focused.enabled)
                layout.takeFocus(null);
        } else if (layout.activeFocus) {
            // Shown again after hiding: back to the control that was in use.
            layout.takeFocus(layout.lastControl);
        }
    }

    readonly property bool controlsShown: screen.controlsVisible
    readonly property bool errorShown: screen.hasError
    // Hiding takes the focus at once, before another key arrives; showing waits until the
    // controls are laid out again.
    onControlsShownChanged: controlsShown ? Qt.callLater(layout.settleFocus) : layout.settleFocus()
    onErrorShownChanged: Qt.callLater(layout.settleFocus)

    objectName: "fullControls"
    focus: true

    // Reparents the shared picture view into this layout.
    Item {
        id: pictureSlot
        anchors.fill: parent
        Component.onCompleted: layout.picture.parent = pictureSlot
    }

    MouseArea {
        anchors.fill: parent
        onClicked: layout.screen.toggleControls()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: visible
        visible: layout.screen.buffering && !layout.screen.hasError
    }

    PlayerErrorCard {
        id: errorCard
        anchors.centerIn: parent
        visible: layout.screen.hasError
        screen: layout.screen
    }

    // Top bar
    Rectangle {
        objectName: "topBar"
        visible: layout.screen.controlsVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: topRow.implicitHeight + 32
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.87) }
            GradientStop { position: 1; color: "transparent" }
        }

        RowLayout {
            id: topRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            PlayerButton {
                objectName: "backButton"
                iconName: "back"
                tip: "Voltar"
                onClicked: layout.screen.leave()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "titleText"
                    Layout.fillWidth: true
                    text: layout.screen.title
                    font.pixelSize: 22
                    font.weight: 600
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "categoryText"
                    Layout.fillWidth: true
                    text: layout.screen.category
                    color: Qt.rgba(1, 1, 1, 0.54)
                    elide: Text.ElideRight
                }
            }
            Label {
                objectName: "bufferText"
                text: layout.screen.bufferText
                font.pixelSize: 12
                color: Theme.accent
            }
        }
    }

    // Bottom panel
    Rectangle {
        id: bottomPanel

        objectName: "bottomPanel"
        visible: layout.screen.controlsVisible && !layout.screen.hasError
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomColumn.implicitHeight + 56
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.4; color: Qt.rgba(0, 0, 0, 0.54) }
            GradientStop { position: 1; color: "black" }
        }

        ColumnLayout {
            id: bottomColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 16
            spacing: 6

            Label {
                objectName: "guideLine"
                Layout.fillWidth: true
                visible: layout.screen.guideLines.length > 0
                text: visible ? layout.screen.guideLines[0] : ""
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.7)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            RowLayout {
                objectName: "seekRow"
                Layout.fillWidth: true
                visible: layout.screen.seekable
                spacing: 8
                Label {
                    objectName: "positionText"
                    text: layout.screen.positionText
                    font.pixelSize: 12
                }
                Slider {
                    objectName: "seekSlider"
                    Layout.fillWidth: true
                    focusPolicy: Qt.StrongFocus
                    from: 0
                    to: Math.floor(layout.screen.duration)
                    stepSize: 1
                    value: Math.max(0, Math.min(to, Math.floor(layout.screen.position)))
                    onMoved: layout.screen.seekTo(value)

                    FocusMark { shown: parent.activeFocus }
                }
                Label {
                    objectName: "durationText"
                    text: layout.screen.durationText
                    font.pixelSize: 12
                }
            }
            Flow {
                objectName: "controlRow"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.alignment: Qt.AlignHCenter
                spacing: 8

                VolumeControl {
                    screen: layout.screen
                }
                PlayerButton {
                    objectName: "previousButton"
                    iconName: "previous"
                    tip: "Anterior"
                    onClicked: layout.screen.switchItem(-1)
                }
                PlayerButton {
                    objectName: "rewindButton"
                    visible: !layout.screen.live
                    iconName: "replay10"
                    tip: "Recuar 10 segundos"
                    onClicked: layout.screen.seekBy(-10)
                }
                RoundButton {
                    id: playButton

                    objectName: "playPauseButton"
                    focus: true
                    focusPolicy: Qt.StrongFocus
                    highlighted: true
                    Material.elevation: 0
                    implicitWidth: 52
                    implicitHeight: 52
                    Accessible.name: layout.screen.playing ? "Pausa" : "Reproduzir"
                    contentItem: Item {
                        PlayerIcon {
                            anchors.centerIn: parent
                            size: 26
                            color: "black"
                            name: layout.screen.playing ? "pause" : "play"
                        }
                    }
                    onClicked: layout.screen.togglePause()

                    FocusMark { shown: parent.activeFocus }
                }
                PlayerButton {
                    objectName: "forwardButton"
                    visible: !layout.screen.live
                    iconName: "forward10"
                    tip: "Avançar 10 segundos"
                    onClicked: layout.screen.seekBy(10)
                }
                PlayerButton {
                    objectName: "nextButton"
                    iconName: "next"
                    tip: "Seguinte"
                    onClicked: layout.screen.switchItem(1)
                }
                PlayerButton {
                    id: subtitlesButton
                    objectName: "subtitlesButton"
                    iconName: "subtitles"
                    tip: "Legendas"
                    onClicked: {
                        layout.lastControl = subtitlesButton;
                        layout.subtitlesRequested();
                    }
                }
                PlayerButton {
                    id: audioButton
                    objectName: "audioButton"
                    iconName: "audio"
                    tip: "Áudio"
                    onClicked: {
                        layout.lastControl = audioButton;
                        layout.audioRequested();
                    }
                }
                PlayerButton {
                    objectName: "fitButton"
                    iconName: "aspect"
                    tip: "Formato da imagem"
                    onClicked: layout.screen.cycleFit()
                }
            }
        }
    }

    // Space toggles play and pause even when a button has the focus, so it is taken before the
    // focused control sees it; the other keys come here only when the control leaves them.
    Shortcut {
        sequence: "Space"
        enabled: layout.keysEnabled
        autoRepeat: true
        onActivated: layout.screen.handleKey(Qt.Key_Space)
    }
    Keys.onPressed: event => {
        if (layout.screen.handleKey(event.key)) {
            event.accepted = true;
            return;
        }
        // With the controls shown the arrows move the focus among them as they are laid out.
        if (!layout.screen.controlsVisible)
            return;
        const focused = SpatialFocus.focusedControl(layout, layout.Window.window);
        if (!focused) {
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                    || event.key === Qt.Key_Down || PlayerKeys.isOk(event.key)) {
                layout.takeFocus(layout.lastControl);
                event.accepted = true;
            }
            return;
        }
        if (SpatialFocus.move(layout, focused, event.key))
            event.accepted = true;
    }

    Component.onCompleted: playButton.forceActiveFocus(Qt.TabFocusReason)
}
