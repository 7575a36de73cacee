pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"
import "PlayerKeys.js" as PlayerKeys
import "SpatialFocus.js" as SpatialFocus

// A live channel as it opens: the header, the channel list, and the picture preview with the
// channel's programmes under it (its past ones first when it keeps an archive). Arrows move
// between the header buttons, the channel rows, the programmes that play again and the error's
// "Tentar novamente" as they are laid out; OK activates the focused one.
FocusScope {
    id: layout

    required property PlayerScreen screen
    required property Item picture

    // Where the channel list was scrolled when this layout was last shown, or -1: the layout is
    // built anew on every return from full screen, and the list stays where the viewer left it.
    property real channelScroll: -1
    signal channelScrolled(real contentY)

    objectName: "livePreview"
    focus: true

    // The focus returns to the channel list when the control holding it disappears.
    function settleFocus() {
        const focused = SpatialFocus.focusedControl(layout, layout.Window.window);
        if (focused && (!focused.visible || !focused.enabled))
            channelList.forceActiveFocus(Qt.TabFocusReason);
    }

    readonly property bool errorShown: screen.hasError
    onErrorShownChanged: Qt.callLater(layout.settleFocus)

    Keys.onPressed: event => {
        const focused = SpatialFocus.focusedControl(layout, layout.Window.window);
        if (SpatialFocus.move(layout, focused, event.key))
            event.accepted = true;
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "previewHeader"
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 44
            spacing: 4

            PlayerButton {
                id: backButton
                objectName: "previewBackButton"
                iconName: "back"
                tip: "Voltar"
                onClicked: layout.screen.leave()
            }
            Label {
                objectName: "previewCategory"
                Layout.fillWidth: true
                // The whole height of the header, text centred: a wrapped label's own height can
                // lag behind its width and would leave the name above the buttons' middle.
                Layout.fillHeight: true
                verticalAlignment: Text.AlignVCenter
                text: layout.screen.category
                color: Theme.accent
                font.weight: 600
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            PlayerButton {
                id: previousButton
                objectName: "previousChannelButton"
                iconName: "previous"
                tip: "Canal anterior"
                onClicked: layout.screen.switchItem(-1)
            }
            PlayerButton {
                id: nextButton
                objectName: "nextChannelButton"
                iconName: "next"
                tip: "Canal seguinte"
                onClicked: layout.screen.switchItem(1)
            }
            PlayerButton {
                id: fullButton
                objectName: "fullScreenButton"
                iconName: "fullscreen"
                tip: "Ecrã inteiro"
                onClicked: layout.screen.enterFullControls()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ListView {
                id: channelList

                objectName: "previewChannels"
                Layout.preferredWidth: layout.width > 700 ? 240 : 180
                Layout.fillHeight: true
                clip: true
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: Math.max(0, layout.screen.channels.currentRow)
                model: layout.screen.channels
                Keys.onPressed: event => {
                    if (!PlayerKeys.isOk(event.key))
                        return;
                    event.accepted = true;
                    if (!event.isAutoRepeat)
                        layout.screen.playRow(currentIndex);
                }
                property bool scrollRestored: false
                // The keyboard cursor (and the channel that starts playing) stays in sight at once,
                // not after the list's own slow follow.
                onCurrentIndexChanged: if (scrollRestored) positionViewAtIndex(currentIndex, ListView.Contain)
                Component.onCompleted: {
                    if (layout.channelScroll >= 0)
                        contentY = layout.channelScroll;
                    else
                        positionViewAtIndex(currentIndex, ListView.Center);
                    scrollRestored = true;
                }
                onContentYChanged: if (scrollRestored) layout.channelScrolled(contentY)

                delegate: ItemDelegate {
                    id: row

                    required property int index
                    required property string title
                    required property string logo
                    required property bool selected

                    width: ListView.view.width
                    Material.elevation: 0
                    focusPolicy: Qt.NoFocus
                    highlighted: ListView.isCurrentItem && channelList.activeFocus
                    Accessible.name: title
                    background: Rectangle {
                        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                                            : (row.highlighted ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                        // The keyboard cursor of the list.
                        border.width: row.highlighted ? 3 : 0
                        border.color: Theme.accent
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            Image {
                                id: logoImage
                                anchors.fill: parent
                                visible: row.logo.length > 0 && status === Image.Ready
                                source: row.logo
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                sourceSize.width: 72
                                sourceSize.height: 72
                            }
                            PlayerIcon {
                                anchors.centerIn: parent
                                visible: !logoImage.visible
                                name: "tv"
                                size: 24
                                color: row.selected ? Theme.accent : "white"
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.title
                            color: row.selected ? Theme.accent : "white"
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                        }
                    }
                    onClicked: layout.screen.playRow(index)
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: Qt.rgba(1, 1, 1, 0.12)
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    id: preview

                    objectName: "picturePreview"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(80, Math.min(380, (layout.height - 44) * 0.6))
                    clip: true

                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                    }
                    Item {
                        id: pictureSlot
                        anchors.fill: parent
                        Component.onCompleted: layout.picture.parent = pictureSlot
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: layout.screen.enterFullControls()
                    }
                    SubtitleText {
                        objectName: "previewSubtitles"
                        screen: layout.screen
                        edgeMargin: 12
                        sizeFactor: layout.Window.height > 0 ? Math.min(1, preview.height / layout.Window.height) : 1
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: visible
                        visible: layout.screen.buffering && !layout.screen.hasError
                    }
                    // Centred over the picture; scrolls when the preview is too short for it.
                    Flickable {
                        id: errorBlock

                        objectName: "previewError"
                        anchors.fill: parent
                        anchors.margins: 12
                        visible: layout.screen.hasError
                        contentHeight: Math.max(height, errorColumn.implicitHeight)
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ColumnLayout {
                            id: errorColumn
                            width: parent.width
                            y: Math.max(0, (errorBlock.height - implicitHeight) / 2)
                            Label {
                                objectName: "previewErrorText"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: layout.screen.errorText
                            }
                            Button {
                                id: retryButton

                                objectName: "previewRetryButton"
                                Layout.alignment: Qt.AlignHCenter
                                flat: true
                                Material.elevation: 0
                                text: "Tentar novamente"
                                font.capitalization: Font.MixedCase
                                enabled: !layout.screen.blocked
                                focusPolicy: Qt.StrongFocus
                                onClicked: layout.screen.retry()

                                FocusMark { shown: parent.activeFocus }
                            }
                        }
                    }
                    PlayerIcon {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        name: "fullscreen"
                        size: 22
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.topMargin: 5
                    Layout.bottomMargin: 5
                    Label {
                        objectName: "previewTitle"
                        Layout.fillWidth: true
                        text: layout.screen.title
                        font.weight: 600
                        elide: Text.ElideRight
                    }
                    Label {
                        text: "EPG"
                        font.pixelSize: 12
                        color: Theme.accent
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: layout.screen.guideLoading
                        running: visible
                        implicitWidth: 32
                        implicitHeight: 32
                    }
                    // The channel's past programmes, then what is on now and next. With a past
                    // programme to play again, the list takes the focus: OK plays the row's.
                    ListView {
                        id: programmeList

                        objectName: "previewGuide"
                        anchors.fill: parent
                        clip: true
                        visible: !layout.screen.guideLoading && layout.screen.programmes.count > 0
                        model: layout.screen.programmes
                        activeFocusOnTab: layout.screen.programmes.replayableCount > 0
                        keyNavigationEnabled: true
                        // The present comes into sight at the top, with the past above it, when the
                        // channel's programmes first show and when they reload, unless the viewer has
                        // moved through them since: then the cursor and the list stay where they were.
                        // Rows far down a long archive are placed from an estimate of their height
                        // until they are made; the view does not follow the cursor's estimated place
                        // (it moves only where it is told), and a row knows its height when it is made.
                        highlightFollowsCurrentItem: false
                        property bool viewerMoved: false
                        property int shownRows: 0
                        property int keptIndex: 0
                        property real keptOffset: 0 // the cursor row's top below the view's top
                        property bool reloading: false
                        function showProgrammes() {
                            reloading = false;
                            const reload = shownRows > 0 && count > 0;
                            shownRows = count;
                            if (count === 0) {
                                viewerMoved = false;
                                return;
                            }
                            if (reload && viewerMoved) {
                                const offset = keptOffset;
                                currentIndex = Math.min(keptIndex, count - 1);
                                positionViewAtIndex(currentIndex, ListView.Beginning);
                                contentY -= offset;
                                return;
                            }
                            currentIndex = Math.min(layout.screen.programmes.pastCount, count - 1);
                            forceLayout();
                            positionViewAtIndex(currentIndex, ListView.Beginning);
                        }
                        Connections {
                            target: layout.screen.programmes
                            function onModelAboutToBeReset() { programmeList.reloading = true; }
                            function onShown() { programmeList.showProgrammes(); }
                        }
                        Component.onCompleted: showProgrammes()
                        onMovementStarted: viewerMoved = true
                        function keepPlace() {
                            if (!viewerMoved || reloading || currentItem === null)
                                return;
                            keptIndex = currentIndex;
                            keptOffset = currentItem.y - contentY;
                        }
                        onContentYChanged: keepPlace()
                        onActiveFocusOnTabChanged: if (!activeFocusOnTab && activeFocus) channelList.forceActiveFocus(Qt.TabFocusReason)
                        onCurrentIndexChanged: {
                            if (!activeFocus || reloading)
                                return;
                            viewerMoved = true;
                            positionViewAtIndex(currentIndex, ListView.Contain);
                            keepPlace();
                        }
                        Keys.onPressed: event => {
                            if (!PlayerKeys.isOk(event.key))
                                return;
                            event.accepted = true;
                            if (!event.isAutoRepeat)
                                layout.screen.playProgrammeRow(currentIndex);
                        }
                        delegate: ItemDelegate {
                            id: guideRow

                            required property int index
                            required property string line
                            required property bool replayable
                            required property bool past
                            required property bool onNow

                            width: ListView.view.width
                            Material.elevation: 0
                            focusPolicy: Qt.NoFocus
                            padding: 0
                            highlighted: ListView.isCurrentItem && programmeList.activeFocus
                            Accessible.name: guideRow.line
                            onClicked: layout.screen.playProgrammeRow(guideRow.index)
                            background: Rectangle {
                                color: guideRow.highlighted ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                                border.width: guideRow.highlighted ? 3 : 0
                                border.color: Theme.accent
                            }
                            // Plain items, not layouts: the row's height is known as soon as it is made.
                            implicitHeight: lineText.implicitHeight + 1
                            contentItem: Item {
                                Label {
                                    id: lineText
                                    width: guideRow.width - (guideRow.replayable ? 44 : 0)
                                    leftPadding: 12
                                    rightPadding: guideRow.replayable ? 0 : 12
                                    topPadding: 10
                                    bottomPadding: 10
                                    wrapMode: Text.Wrap
                                    text: guideRow.line
                                    color: guideRow.onNow ? Theme.accent
                                                          : Qt.rgba(1, 1, 1, guideRow.past && !guideRow.replayable ? 0.54 : 0.7)
                                }
                                PlayerIcon {
                                    objectName: "previewReplayMark"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: lineText.verticalCenter
                                    visible: guideRow.replayable
                                    name: "replay"
                                    size: 20
                                    color: Theme.accent
                                }
                                Rectangle {
                                    y: lineText.height
                                    width: parent.width
                                    height: 1
                                    color: Qt.rgba(1, 1, 1, 0.12)
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "noGuide"
                        anchors.centerIn: parent
                        visible: !layout.screen.guideLoading && layout.screen.programmes.count === 0
                        text: "Sem programação para este canal"
                        color: Qt.rgba(1, 1, 1, 0.54)
                    }
                }
            }
        }
    }
}
