import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Orvo
import "../library"

// The player: the live preview or the full controls over one picture view, the subtitles, the
// track sheets and the PIN dialog. The window is full screen while the view exists. Escape is
// the system back action.
FocusScope {
    id: view

    required property PlayerScreen screen
    signal closed()

    property int windowVisibility: Window.Windowed

    objectName: "playerScreenView"
    focus: true

    Connections {
        target: view.screen
        function onClosed() { view.closed() }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The one picture view, placed into the layout that is shown.
    VideoView {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        engine: view.screen.engine
        fit: view.screen.fit
    }

    Loader {
        id: layoutLoader

        anchors.fill: parent
        focus: true
        visible: !view.screen.protectedPage
        sourceComponent: view.screen.fullControls ? fullLayout : previewLayout
        onLoaded: item.forceActiveFocus()
    }

    Component {
        id: fullLayout
        FullControlsLayout {
            screen: view.screen
            picture: picture
            keysEnabled: !sheet.opened && !pinView.visible
            onSubtitlesRequested: sheet.openFor("subtitles")
            onAudioRequested: sheet.openFor("audio")
        }
    }

    Component {
        id: previewLayout
        LivePreviewLayout {
            screen: view.screen
            picture: picture
        }
    }

    SubtitleText {
        screen: view.screen
        visible: view.screen.fullControls && !view.screen.protectedPage
    }

    // Protected content locked while it played: nothing of the player is shown.
    Page {
        objectName: "protectedPage"
        anchors.fill: parent
        visible: view.screen.protectedPage
        Material.elevation: 0
        background: Rectangle { color: Theme.background }
        header: ToolBar {
            Material.elevation: 0
            Material.background: Theme.background
            RowLayout {
                anchors.fill: parent
                PlayerButton {
                    iconName: "back"
                    tip: "Voltar"
                    onClicked: view.screen.leave()
                }
                Label {
                    Layout.fillWidth: true
                    text: "Conteúdo protegido"
                    font.pixelSize: 20
                }
            }
        }
        Label {
            anchors.centerIn: parent
            text: "Volta à lista e introduz o PIN."
        }
    }

    TrackSheet {
        id: sheet
        screen: view.screen
    }

    ParentalPinDialogView {
        id: pinView
        dialog: view.screen.pinDialog
    }

    Keys.onEscapePressed: view.screen.back()
    Keys.onBackPressed: view.screen.back()

    // The window the view went full screen in, and how it was before.
    property var shownWindow: null
    readonly property var hostWindow: view.Window.window
    onHostWindowChanged: {
        if (!hostWindow || shownWindow)
            return;
        shownWindow = hostWindow;
        windowVisibility = hostWindow.visibility;
        hostWindow.showFullScreen();
    }
    Component.onDestruction: {
        const window = view.shownWindow;
        if (!window || window.visibility !== Window.FullScreen
                || view.windowVisibility === Window.FullScreen)
            return;
        if (view.windowVisibility === Window.Maximized)
            window.showMaximized();
        else
            window.showNormal();
    }
}
