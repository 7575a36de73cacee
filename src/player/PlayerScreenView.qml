import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Orvo
import "../controls"
import "../library"
import "PlayerKeys.js" as PlayerKeys

// The player: the live preview or the full controls over one picture view, the subtitles, the
// track sheets and the PIN dialog. The window is full screen while the view exists. Escape, the
// remote's back key and Backspace are the system back action; the remote's media and channel keys
// work in either layout, and so do the digits of a channel number and the recall key.
FocusScope {
    id: view

    required property PlayerScreen screen
    signal closed()

    property int windowVisibility: Window.Windowed
    // The live preview's channel list position, kept while the preview is rebuilt.
    property real previewChannelScroll: -1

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
        id: videoView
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
            picture: videoView
            keysEnabled: !sheet.opened && !pinView.visible
            onSubtitlesRequested: sheet.openFor("subtitles")
            onAudioRequested: sheet.openFor("audio")
        }
    }

    Component {
        id: previewLayout
        LivePreviewLayout {
            screen: view.screen
            picture: videoView
            channelScroll: view.previewChannelScroll
            onChannelScrolled: contentY => view.previewChannelScroll = contentY
        }
    }

    // Over the whole picture in full screen, above the control row while it shows; the live
    // preview draws its own over the small picture.
    SubtitleText {
        objectName: "fullSubtitles"
        screen: view.screen
        visible: view.screen.fullControls && !view.screen.protectedPage
        // The preview layout, still shown for a moment after the switch, has no control row.
        clearance: view.screen.fullControls && layoutLoader.item ? (layoutLoader.item.controlsClearance || 0) : 0
    }

    // Protected content locked while it played: nothing of the player is shown.
    Page {
        objectName: "protectedPage"
        anchors.fill: parent
        visible: view.screen.protectedPage
        // The layouts under it are hidden: their controls must not keep the keys.
        onVisibleChanged: if (visible) protectedBackButton.forceActiveFocus(Qt.TabFocusReason)
        Material.elevation: 0
        background: Rectangle { color: Theme.background }
        header: ToolBar {
            objectName: "protectedHeader"
            Material.elevation: 0
            Material.background: Theme.background
            RowLayout {
                anchors.fill: parent
                PlayerButton {
                    id: protectedBackButton
                    objectName: "protectedBackButton"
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
            objectName: "protectedText"
            anchors.centerIn: parent
            text: "Volta à lista e introduz o PIN."
        }
    }

    // A short message, such as a past programme that could not be opened.
    Rectangle {
        objectName: "playerNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: view.screen.notice.length > 0
        width: Math.min(parent.width - 48, noticeLabel.implicitWidth + 40)
        height: noticeLabel.implicitHeight + 24
        radius: Theme.radius
        color: Theme.surface
        Label {
            id: noticeLabel
            objectName: "playerNoticeText"
            anchors.centerIn: parent
            width: parent.width - 40
            text: view.screen.notice
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    TrackSheet {
        id: sheet
        screen: view.screen
        // The focus goes back to the button that opened the sheet.
        onClosed: {
            const layout = layoutLoader.item;
            if (layout && layout.takeFocus)
                layout.takeFocus(layout.lastControl);
        }
    }

    ParentalPinDialogView {
        id: pinView
        dialog: view.screen.pinDialog
    }

    // Digits typed on a live channel switch to the channel with that number.
    ChannelNumberEntry {
        id: numberEntry
        accepting: view.screen.live && !view.screen.protectedPage && !sheet.opened && !pinView.visible
        choose: number => view.screen.switchToChannelNumber(number)
    }

    Keys.onPressed: event => {
        if (numberEntry.take(event)) {
            event.accepted = true;
        } else if (PlayerKeys.isBack(event.key)) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                view.screen.back();
        } else if (view.screen.handleRemoteKey(event.key)) {
            event.accepted = true;
        }
    }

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
