pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../promo"

// The library screen: app bar, promotion, playlist and section choice, categories, search with
// its filter menu, and the content area. State and decisions live in `HomeScreen`.
FocusScope {
    id: view

    required property AppController controller
    // False while another screen is above the home screen (set by whoever opens it).
    property bool covered: false
    // Where the screens opened from here are shown (the shell's stack); null shows nothing.
    property ScreenStack screens: null
    readonly property alias screen: home

    readonly property bool landscape: width > height
    readonly property real availableHeight: height - appBar.height
    readonly property bool wide: landscape && width >= 600
    readonly property bool shortLayout: availableHeight < 180
    readonly property bool showPromotion: availableHeight >= (landscape ? 500 : 480)

    function dropSearchFocus() {
        if (searchField.activeFocus)
            contentArea.forceActiveFocus()
    }

    HomeScreen {
        id: home

        controller: view.controller
        screens: view.screens
        onTop: !view.covered && !pinView.visible && !paymentView.visible
    }

    // Inline chip used by the section bar and the category row.
    component ChoiceChip: Button {
        id: chip

        property bool selected: false
        property string iconName

        checkable: false
        Material.elevation: 0
        background: Rectangle {
            implicitHeight: 36
            radius: height / 2
            color: chip.selected ? Theme.accent : "#1C2A3C"
            border.width: chip.visualFocus ? 2 : 0
            border.color: "white"
        }
        topInset: 4
        bottomInset: 4
        leftPadding: 14
        rightPadding: 14
        font.capitalization: Font.MixedCase
        contentItem: Row {
            spacing: 6
            IconGlyph {
                visible: chip.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: chip.iconName
                color: chip.selected ? Theme.background : Theme.accent
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: 14
                font.weight: 500
                color: chip.selected ? Theme.background : "white"
            }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    component AppBarButton: ToolButton {
        id: barButton

        property string iconName
        property string tip

        Material.elevation: 0
        implicitWidth: 44
        implicitHeight: 44
        contentItem: Item {
            IconGlyph {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: barButton.iconName
                color: "white"
            }
        }
        ToolTip.visible: hovered || visualFocus
        ToolTip.delay: 400
        ToolTip.text: tip
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // 1. App bar
        Rectangle {
            id: appBar

            Layout.fillWidth: true
            Layout.preferredHeight: view.landscape ? 44 : 64
            color: Theme.background

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 4

                ProductLogo {
                    landscape: view.landscape
                }
                Item { Layout.fillWidth: true }
                AppBarButton {
                    objectName: "refreshButton"
                    iconName: "sync"
                    tip: "Atualizar lista"
                    onClicked: {
                        view.dropSearchFocus()
                        home.refresh()
                    }
                }
                AppBarButton {
                    objectName: "guideButton"
                    iconName: "calendar"
                    tip: "Guia EPG"
                    onClicked: home.openGuide()
                }
                AppBarButton {
                    objectName: "settingsButton"
                    iconName: "settings"
                    tip: "Definições"
                    onClicked: home.openSettings()
                }
            }
        }

        // 2. Promotion
        PromotionTileView {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            visible: view.showPromotion && hasContent
            controller: view.controller
            onMessage: (text) => home.showMessage(text)
        }

        // 3. Header: playlist selector and section bar
        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: view.wide ? 44 : 86
            visible: !view.shortLayout
            columns: view.wide ? 2 : 1
            rowSpacing: 0
            columnSpacing: 12

            RowLayout {
                Layout.preferredWidth: view.wide ? 180 : -1
                Layout.fillWidth: !view.wide
                Layout.preferredHeight: 42
                spacing: 12

                Label {
                    objectName: "playlistPlaceholder"
                    visible: !home.hasPlaylists
                    Layout.fillWidth: true
                    text: "As tuas listas"
                    font.pixelSize: 15
                    font.weight: 500
                    elide: Text.ElideRight
                }
                ComboBox {
                    id: playlistBox

                    objectName: "playlistSelector"
                    visible: home.hasPlaylists
                    Layout.fillWidth: true
                    Layout.preferredHeight: 42
                    Material.elevation: 0
                    Material.background: Theme.surface
                    topInset: 0
                    bottomInset: 0
                    model: home.playlistNames
                    currentIndex: home.selectedPlaylistIndex
                    displayText: currentIndex >= 0 ? currentText : ""
                    delegate: ItemDelegate {
                        required property int index
                        required property string modelData
                        width: playlistBox.width
                        text: modelData
                        highlighted: playlistBox.highlightedIndex === index
                        contentItem: Label {
                            text: parent.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    onActivated: (index) => {
                        view.dropSearchFocus()
                        home.selectPlaylist(index)
                    }
                }
                Label {
                    objectName: "deviceMacLabel"
                    visible: !view.wide
                    text: home.deviceMac
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: "#9AA8BA"
                }
            }

            ListView {
                id: sectionBar

                objectName: "sectionBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: ListModel {
                    ListElement { key: "live"; label: "TV em direto"; glyph: "live" }
                    ListElement { key: "vod"; label: "Filmes"; glyph: "film" }
                    ListElement { key: "series"; label: "Séries"; glyph: "collection" }
                    ListElement { key: "radio"; label: "Rádio"; glyph: "radio" }
                }
                delegate: ChoiceChip {
                    required property string key
                    required property string label
                    required property string glyph
                    objectName: "section-" + key
                    height: 44
                    text: label
                    iconName: glyph
                    selected: home.section === key
                    activeFocusOnTab: true
                    onClicked: home.selectSection(key)
                }
            }
        }

        // 4. Body
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ListView {
                id: sidebar

                objectName: "categorySidebar"
                visible: view.wide
                Layout.preferredWidth: 180
                Layout.fillHeight: true
                clip: true
                model: home.categories
                currentIndex: home.selectedCategoryIndex
                keyNavigationEnabled: true
                activeFocusOnTab: true
                delegate: ItemDelegate {
                    id: categoryEntry

                    required property int index
                    required property var model
                    readonly property string name: model.display
                    readonly property bool selected: home.selectedCategory === name
                    width: sidebar.width
                    highlighted: sidebar.activeFocus && ListView.isCurrentItem
                    contentItem: Label {
                        text: categoryEntry.name
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: categoryEntry.selected ? Theme.accent : "white"
                        font.weight: categoryEntry.selected ? 600 : 400
                    }
                    onClicked: {
                        sidebar.currentIndex = index
                        view.dropSearchFocus()
                        home.chooseCategory(name)
                    }
                }
                Keys.onReturnPressed: currentItem && currentItem.clicked()
                Keys.onEnterPressed: currentItem && currentItem.clicked()
                Keys.onSpacePressed: currentItem && currentItem.clicked()
            }
            Rectangle {
                visible: view.wide
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: "#22324A"
            }

            // 5. Main column
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 46
                    Layout.leftMargin: 12
                    Layout.rightMargin: 8
                    spacing: 4

                    TextField {
                        id: searchField

                        objectName: "library-search"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        placeholderText: "Pesquisar nesta lista"
                        leftPadding: 38
                        topPadding: 8
                        bottomPadding: 8
                        inputMethodHints: Qt.ImhNoPredictiveText
                        EnterKey.type: Qt.EnterKeySearch
                        text: home.searchText
                        onTextEdited: home.searchText = text
                        onAccepted: contentArea.forceActiveFocus()

                        IconGlyph {
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20
                            height: 20
                            name: "search"
                            color: "#9AA8BA"
                        }
                    }
                    AppBarButton {
                        id: filterButton

                        objectName: "filterButton"
                        iconName: home.filter === "favorites" ? "star" : home.filter === "history" ? "history" : "filter"
                        tip: "Mostrar"
                        onClicked: filterMenu.open()

                        Menu {
                            id: filterMenu

                            objectName: "filterMenu"
                            y: filterButton.height
                            Material.elevation: 0
                            Material.background: Theme.surface
                            Repeater {
                                model: ListModel {
                                    ListElement { key: "all"; label: "Todos" }
                                    ListElement { key: "favorites"; label: "Favoritos" }
                                    ListElement { key: "history"; label: "Vistos recentemente" }
                                }
                                delegate: MenuItem {
                                    required property string key
                                    required property string label
                                    objectName: "filter-" + key
                                    height: 48
                                    text: label
                                    checkable: true
                                    checked: home.filter === key
                                    onTriggered: home.filter = key
                                }
                            }
                        }
                    }
                }

                ListView {
                    id: categoryChips

                    objectName: "categoryChips"
                    visible: !view.wide && !view.shortLayout
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    Layout.leftMargin: 12
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: home.categories
                    delegate: ChoiceChip {
                        required property var model
                        height: 44
                        text: model.display
                        selected: home.selectedCategory === model.display
                        activeFocusOnTab: true
                        onClicked: {
                            view.dropSearchFocus()
                            home.chooseCategory(model.display)
                        }
                    }
                }

                // Content area
                FocusScope {
                    id: contentArea

                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        objectName: "loadingIndicator"
                        anchors.centerIn: parent
                        running: visible
                        visible: home.contentState === "loading"
                    }

                    MessagePanel {
                        objectName: "errorPanel"
                        anchors.fill: parent
                        visible: home.contentState === "error"
                        icon: "cloud-off"
                        title: "Lista indisponível"
                        message: home.errorText
                        buttonText: "Tentar novamente"
                        onActivated: home.retry()
                    }

                    MessagePanel {
                        objectName: "emptyPanel"
                        anchors.fill: parent
                        visible: home.contentState === "empty"
                        icon: "playlist"
                        title: home.emptyTitle
                        message: home.emptyText
                    }

                    GridView {
                        id: grid

                        readonly property int maxTileWidth: home.section === "live"
                            ? (view.wide ? 180 : 240) : (view.wide ? 150 : 200)
                        readonly property int tileHeight: (home.section === "live" || home.section === "radio")
                            ? (view.wide ? 140 : 155) : (view.wide ? 225 : 260)
                        readonly property int columns: Math.max(1, Math.ceil((width - 10) / (maxTileWidth + 10)))

                        objectName: "library-grid-" + home.section
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 2
                        visible: home.contentState === "grid"
                        focus: true
                        activeFocusOnTab: true
                        clip: true
                        model: home.items
                        cellWidth: Math.floor((width - 10) / columns)
                        cellHeight: tileHeight + 10
                        keyNavigationEnabled: true
                        highlightFollowsCurrentItem: false
                        boundsBehavior: Flickable.StopAtBounds
                        cacheBuffer: 0
                        ScrollBar.vertical: ScrollBar {}

                        delegate: LibraryTile {
                            width: grid.cellWidth - 10
                            height: grid.tileHeight
                            focused: grid.activeFocus && GridView.isCurrentItem
                            onOpened: {
                                grid.currentIndex = index
                                view.dropSearchFocus()
                                home.openRow(index)
                            }
                            onStarred: home.toggleFavoriteRow(index)
                        }

                        onObjectNameChanged: positionViewAtBeginning()

                        Keys.onReturnPressed: home.openRow(currentIndex)
                        Keys.onEnterPressed: home.openRow(currentIndex)
                        Keys.onSpacePressed: home.openRow(currentIndex)
                        Keys.onPressed: (event) => {
                            const page = Math.max(1, Math.floor(height / cellHeight)) * columns
                            if (event.key === Qt.Key_PageDown)
                                currentIndex = Math.min(count - 1, currentIndex + page)
                            else if (event.key === Qt.Key_PageUp)
                                currentIndex = Math.max(0, currentIndex - page)
                            else if (event.key === Qt.Key_Home)
                                currentIndex = 0
                            else if (event.key === Qt.Key_End)
                                currentIndex = count - 1
                            else
                                return
                            event.accepted = true
                        }
                    }
                }
            }
        }
    }

    // showMessage: one line at the bottom for four seconds.
    Rectangle {
        objectName: "messageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 48
        radius: 8
        color: "#26364B"
        visible: home.message.length > 0

        Label {
            objectName: "messageBarText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            text: home.message
            elide: Text.ElideRight
            color: "white"
        }
    }

    ParentalPinDialogView {
        id: pinView
        dialog: home.pinDialog
    }

    PaymentRequestDialogView {
        id: paymentView
        dialog: home.paymentDialog
    }
}
