pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"
import "../player/PlayerKeys.js" as PlayerKeys

// The guide of one playlist for the coming 24 hours, with the past programmes of the channels that
// keep an archive. The search field has the focus when the screen opens; Down leads into the list
// when it shows, Up from the field to "Atualizar EPG". OK plays the focused past programme the
// archive holds, or opens the focused programme's dialog; Escape, the remote's back key and
// Backspace outside the field go back.
Page {
    id: view

    required property var playlist
    // The playlist's live channels, the controller and the screen stack, for the archive.
    property var liveItems
    // Opened from another section: the guide loads the live channels itself.
    property bool findLiveItems: false
    property QtObject controller: null
    property ScreenStack screens: null
    readonly property GuideScreen screen: guide

    // Asked for when the view is not on a StackView (which it pops itself otherwise).
    signal backRequested()

    function goBack() {
        if (view.StackView.view)
            view.StackView.view.pop();
        else
            view.backRequested();
    }

    objectName: "guideScreenView"
    focus: true
    Material.elevation: 0
    background: Rectangle { color: Theme.background }
    Keys.onPressed: event => {
        if (PlayerKeys.isBack(event.key)) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                view.goBack();
        }
    }
    Component.onCompleted: searchField.forceActiveFocus(Qt.TabFocusReason)
    // The end of the opening transition must not pull back a focus the viewer already moved; back
    // from a past programme, the focus is on its row again.
    StackView.onActivated: {
        if (view.activeFocus)
            return;
        (programmeList.visible && programmeList.currentIndex >= 0 && view.replayWasOpen ? programmeList : searchField)
            .forceActiveFocus(Qt.TabFocusReason);
        view.replayWasOpen = false;
    }
    property bool replayWasOpen: false

    GuideScreen {
        id: guide
        playlist: view.playlist
        liveItems: view.liveItems
        findLiveItems: view.findLiveItems
        controller: view.controller
        screens: view.screens
        onReplayOpened: view.replayWasOpen = true
        onReplayClosed: {
            if (programmeList.visible && !programmeList.activeFocus && view.StackView.status === StackView.Active) {
                programmeList.forceActiveFocus(Qt.TabFocusReason);
                view.replayWasOpen = false;
            }
        }
    }

    header: ToolBar {
        Material.elevation: 0
        Material.background: Theme.background

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8

            Label {
                objectName: "guideTitle"
                Layout.fillWidth: true
                text: "Guia TV · próximas 24 horas"
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            ToolButton {
                id: refreshButton

                objectName: "refreshButton"
                focusPolicy: Qt.StrongFocus
                Keys.onDownPressed: searchField.forceActiveFocus(Qt.TabFocusReason)
                Accessible.name: "Atualizar EPG"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Atualizar EPG"
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    VectorIcon {
                        anchors.centerIn: parent
                        name: "sync"
                        color: Material.foreground
                    }
                }
                onClicked: guide.reload()

                FocusMark { shown: parent.activeFocus }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.margins: 20
            focus: true
            placeholderText: "Pesquisar canal ou programa"
            leftPadding: 44
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextChanged: guide.query = text
            // Only a list that shows takes the focus: not behind the loading, error or empty text.
            Keys.onDownPressed: {
                if (!programmeList.visible)
                    return;
                // The list takes in rows a search has just changed before its cursor moves in:
                // else the focus could land on a row about to be dropped.
                programmeList.forceLayout();
                if (programmeList.currentIndex < 0)
                    programmeList.currentIndex = 0;
                programmeList.forceActiveFocus(Qt.TabFocusReason);
            }
            Keys.onUpPressed: refreshButton.forceActiveFocus(Qt.TabFocusReason)

            VectorIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: Material.hintTextColor
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "guideLoading"
                anchors.centerIn: parent
                running: visible
                visible: guide.content === GuideScreen.Loading
            }

            Label {
                objectName: "guideError"
                anchors.fill: parent
                anchors.margins: 24
                visible: guide.content === GuideScreen.Error
                text: guide.errorText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            Label {
                objectName: "guideEmpty"
                anchors.centerIn: parent
                visible: guide.content === GuideScreen.Empty
                text: "Sem programação disponível neste período."
            }

            ListView {
                id: programmeList
                objectName: "programmeList"
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                visible: guide.content === GuideScreen.List
                // A list that goes (a load, an error, a search with no match) hands the focus back.
                onVisibleChanged: if (!visible && activeFocus) searchField.forceActiveFocus(Qt.TabFocusReason)
                clip: true
                spacing: 5
                model: guide.programmes
                reuseItems: true
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: true
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar {}
                // A new list (a load, a search) starts at its first programme.
                onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onPressed: event => {
                    if (!PlayerKeys.isOk(event.key))
                        return;
                    event.accepted = true;
                    if (!event.isAutoRepeat)
                        guide.activate(currentIndex);
                }
                Keys.onUpPressed: event => {
                    if (currentIndex <= 0)
                        searchField.forceActiveFocus();
                    else
                        event.accepted = false;
                }

                delegate: ItemDelegate {
                    id: card

                    required property int index
                    required property string heading
                    required property string times
                    required property bool onAir
                    required property bool replayable

                    width: ListView.view.width
                    focusPolicy: Qt.NoFocus
                    topPadding: 12
                    bottomPadding: 12
                    leftPadding: 16
                    rightPadding: 16
                    Material.elevation: 0
                    onClicked: {
                        programmeList.currentIndex = card.index;
                        programmeList.forceActiveFocus(Qt.MouseFocusReason);
                        guide.activate(card.index);
                    }

                    background: Rectangle {
                        color: Theme.surface
                        radius: Theme.radius
                        border.width: 3
                        border.color: card.ListView.isCurrentItem && programmeList.activeFocus
                                      ? Theme.accent : "transparent"
                    }

                    contentItem: RowLayout {
                        spacing: 16

                        VectorIcon {
                            objectName: card.replayable ? "replayIcon" : card.onAir ? "onAirIcon" : "clockIcon"
                            name: card.replayable ? "replay" : card.onAir ? "play" : "clock"
                            color: card.onAir || card.replayable ? Theme.accent : Material.secondaryTextColor
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                Layout.fillWidth: true
                                text: card.heading
                                font.pixelSize: 16
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.times
                                color: Material.secondaryTextColor
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }

    // A past programme that could not be opened.
    Rectangle {
        objectName: "guideMessage"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: guide.message.length > 0
        width: Math.min(parent.width - 48, messageLabel.implicitWidth + 40)
        height: messageLabel.implicitHeight + 24
        radius: Theme.radius
        color: Theme.surface
        Label {
            id: messageLabel
            objectName: "guideMessageText"
            anchors.centerIn: parent
            width: parent.width - 40
            text: guide.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    OrvoDialog {
        id: programmeDialog
        objectName: "programmeDialog"

        width: Math.min(view.width - 48, 560)
        height: Math.min(implicitHeight, view.height - 48)
        focus: true
        title: guide.programmeTitle
        header: Label {
            objectName: "programmeTitle"
            text: programmeDialog.title
            topPadding: 24
            leftPadding: 24
            rightPadding: 24
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        onOpened: closeProgrammeButton.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            guide.closeProgramme();
            (programmeList.visible ? programmeList : searchField).forceActiveFocus(Qt.TabFocusReason);
        }

        contentItem: DialogText {
            labelName: "programmeText"
            maximumHeight: Number.POSITIVE_INFINITY
            text: guide.programmeText
        }

        footer: DialogButtonBox {
            Material.background: "transparent"
            Button {
                id: closeProgrammeButton

                objectName: "closeProgrammeButton"
                focusPolicy: Qt.StrongFocus
                text: "Fechar"
                font.capitalization: Font.MixedCase
                flat: true
                Material.elevation: 0
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole

                FocusMark { shown: parent.activeFocus }
            }
        }
    }

    Connections {
        target: guide
        function onProgrammeChanged() {
            if (guide.programmeOpen)
                programmeDialog.open();
            else
                programmeDialog.close();
        }
    }
}
