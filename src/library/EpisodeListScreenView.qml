pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../guide"
import "../player/PlayerKeys.js" as PlayerKeys

// The episodes of a series. The first entry has the focus; OK plays the focused one; Escape, the
// remote's back key and Backspace close the screen.
Page {
    id: view

    required property EpisodeListScreen screen

    objectName: "episodeListView"
    focus: true
    Material.elevation: 0
    background: Rectangle { color: Theme.background }
    Keys.onPressed: event => {
        if (PlayerKeys.isBack(event.key)) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                view.screen.close();
        }
    }
    // An empty series has nothing to focus: the screen keeps the keys for Back.
    function takeFocus() {
        (episodeList.visible ? episodeList : view).forceActiveFocus(Qt.TabFocusReason);
    }
    Component.onCompleted: takeFocus()
    // The end of the opening transition must not pull back a focus the viewer already moved.
    StackView.onActivated: if (!view.activeFocus) takeFocus()

    header: ToolBar {
        Material.elevation: 0
        Material.background: Theme.background

        Label {
            objectName: "seriesTitle"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            text: view.screen.seriesTitle
            font.pixelSize: 20
            elide: Text.ElideRight
        }
    }

    MessagePanel {
        objectName: "noEpisodes"
        anchors.fill: parent
        visible: view.screen.empty
        icon: "collection"
        title: "Sem episódios"
        message: "O fornecedor ainda não disponibilizou episódios."
    }

    ListView {
        id: episodeList
        objectName: "episodeList"
        anchors.fill: parent
        anchors.margins: 20
        visible: !view.screen.empty
        clip: true
        model: view.screen.episodes
        currentIndex: 0
        keyNavigationEnabled: true
        activeFocusOnTab: true
        ScrollBar.vertical: ScrollBar {}
        Keys.onPressed: event => {
            if (!PlayerKeys.isOk(event.key))
                return;
            event.accepted = true;
            if (!event.isAutoRepeat)
                view.screen.activate(currentIndex);
        }

        delegate: ItemDelegate {
            id: entry

            required property int index
            required property string title

            width: ListView.view.width
            focusPolicy: Qt.NoFocus
            leftPadding: 16
            rightPadding: 16
            Material.elevation: 0
            onClicked: {
                episodeList.currentIndex = entry.index;
                view.screen.activate(entry.index);
            }

            background: Rectangle {
                color: entry.ListView.isCurrentItem && episodeList.activeFocus
                       ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : "transparent"
                radius: 6
                border.width: entry.ListView.isCurrentItem && episodeList.activeFocus ? 3 : 0
                border.color: Theme.accent

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    visible: entry.index < episodeList.count - 1
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
            }

            contentItem: RowLayout {
                spacing: 16

                VectorIcon {
                    name: "playCircle"
                    color: Theme.accent
                    size: 28
                }
                Label {
                    Layout.fillWidth: true
                    text: entry.title
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
            }
        }
    }
}
