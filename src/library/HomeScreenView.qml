pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"
import "../promo"

// The library screen: app bar, promotion, playlist and section choice, categories, search with
// its filter menu, and the content area. State and decisions live in `HomeScreen`.
//
// Arrows move between the regions as they sit on the screen (app bar, promotion, playlist and
// sections, categories, search and filter, content); each arrow lists the regions it looks for in
// order, so a hidden one is passed over (KeyFocus). The first tile has the focus when the screen
// opens, and the tile last opened when the viewer comes back. Over the live channels, digits
// open the channel with that number.
FocusScope {
    id: view

    required property AppController controller
    // What covers this screen (the shell's layer); by itself the screen only knows its own popups.
    property ModalLayer modalLayer: ownLayer
    readonly property bool covered: !modalLayer.homeOnTop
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
            grid.forceActiveFocus()
    }

    // Regions, in the order each arrow looks for them.
    readonly property var categoryRegions: view.wide ? [sidebar] : [categoryChips]
    readonly property var contentRegions: [grid, errorPanel.button]
    readonly property var headerRegions: [sectionBar, playlistBox]
    readonly property var topRegions: [promotion, appBar]

    // The content's control: the grid, or the error panel's button; the app bar's first button
    // when the content holds none (no list yet).
    function focusContent() {
        view.parkedFocus = null
        if (KeyFocus.enter(view.contentRegions))
            return
        if (KeyFocus.enter([appBar]))
            view.parkedFocus = view.Window.activeFocusItem
        else
            grid.forceActiveFocus()
    }

    // The app bar control that held the focus only because the content had none yet: when the
    // content arrives and the viewer has not moved, the focus goes on to it.
    property Item parkedFocus: null

    Connections {
        target: home
        function onStateChanged() {
            if (view.parkedFocus && view.Window.activeFocusItem === view.parkedFocus)
                Qt.callLater(view.focusContent)
        }
    }

    // With the focus on nothing the viewer can see, the content takes it; while the catalogue
    // loads it waits on the grid for the first tile.
    function settleFocus() {
        if (!view.modalLayer.homeOnTop || !view.activeFocus)
            return
        const focused = view.Window.activeFocusItem
        if (focused && focused !== view && focused !== contentArea && focused.visible)
            return
        if (focused === grid && home.contentState === "loading")
            return
        view.focusContent()
    }

    // Back on top (a screen, a dialog or the update screen went away) with the focus nowhere in
    // particular: the home screen takes it back, on the control it had.
    function reclaimFocus() {
        if (!view.modalLayer.homeOnTop)
            return
        const focused = view.Window.activeFocusItem
        if (!view.activeFocus && (!focused || !focused.visible || !focused.activeFocusOnTab))
            view.forceActiveFocus()
        view.settleFocus()
    }

    Component.onCompleted: Qt.callLater(() => {
        if (!view.modalLayer.homeOnTop)
            return
        view.forceActiveFocus()
        grid.forceActiveFocus()
        view.settleFocus()
    })

    ModalLayer {
        id: ownLayer
        item: view
    }

    Connections {
        target: view.modalLayer
        function onCoveredChanged() { Qt.callLater(view.reclaimFocus) }
    }

    HomeScreen {
        id: home

        controller: view.controller
        screens: view.screens
        onTop: view.modalLayer.homeOnTop
        onStateChanged: Qt.callLater(view.settleFocus)
    }

    // Inline chip used by the section bar and the category row. The row (a list) holds the
    // keyboard focus and marks its current chip; the chips themselves answer the pointer.
    component ChoiceChip: Button {
        id: chip

        property bool selected: false
        property bool current: false
        property string iconName

        checkable: false
        focusPolicy: Qt.NoFocus
        Material.elevation: 0
        background: Rectangle {
            implicitHeight: 36
            radius: height / 2
            color: chip.selected ? Theme.accent : "#1C2A3C"

            FocusMark {
                shown: chip.current
                baseRadius: parent.radius
            }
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

            objectName: "appBar"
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
                OrvoIconButton {
                    id: refreshButton

                    objectName: "refreshButton"
                    iconName: "sync"
                    tip: "Atualizar lista"
                    onClicked: {
                        view.dropSearchFocus()
                        home.refresh()
                    }
                }
                OrvoIconButton {
                    id: guideButton

                    objectName: "guideButton"
                    iconName: "calendar"
                    tip: "Guia EPG"
                    onClicked: home.openGuide()
                }
                OrvoIconButton {
                    id: settingsButton

                    objectName: "settingsButton"
                    iconName: "settings"
                    tip: "Definições"
                    onClicked: home.openSettings()
                }
            }

            Keys.onLeftPressed: (event) => {
                if (!refreshButton.activeFocus)
                    event.accepted = KeyFocus.step(view.Window.activeFocusItem, false)
            }
            Keys.onRightPressed: (event) => {
                if (!settingsButton.activeFocus)
                    event.accepted = KeyFocus.step(view.Window.activeFocusItem, true)
            }
            Keys.onDownPressed: (event) => event.accepted = KeyFocus.enter(
                [promotion].concat(view.headerRegions, view.categoryRegions, [searchRow], view.contentRegions))
        }

        // 2. Promotion
        PromotionTileView {
            id: promotion

            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            visible: view.showPromotion && hasContent
            controller: view.controller
            onMessage: (text) => home.showMessage(text)
            Keys.onUpPressed: (event) => event.accepted = KeyFocus.enter([appBar])
            Keys.onDownPressed: (event) => event.accepted = KeyFocus.enter(
                view.headerRegions.concat(view.categoryRegions, [searchRow], view.contentRegions))
        }

        // 3. Header: playlist selector and section bar
        GridLayout {
            id: header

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
                OrvoComboBox {
                    id: playlistBox

                    objectName: "playlistSelector"
                    visible: home.hasPlaylists
                    Layout.fillWidth: true
                    Layout.preferredHeight: 42
                    topInset: 0
                    bottomInset: 0
                    upRegions: view.topRegions
                    downRegions: view.wide ? view.categoryRegions.concat([searchRow], view.contentRegions)
                                           : [sectionBar, searchRow].concat(view.categoryRegions, view.contentRegions)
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
                    Keys.onRightPressed: (event) => event.accepted = view.wide && !popup.visible && KeyFocus.enter([sectionBar])
                }
                Label {
                    objectName: "deviceMacLabel"
                    visible: !view.wide
                    text: home.deviceMac
                    font.family: Theme.fixedFont.family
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
                // Clipped only when it has to: a software renderer compiles every shader again for
                // clipped drawing, which the first frame would wait for.
                clip: moving || contentWidth > width
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: false
                // The cursor follows the section in force; arrows move it, OK chooses.
                readonly property int chosen: home.sectionIndex
                onChosenChanged: currentIndex = chosen
                Component.onCompleted: currentIndex = chosen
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
                    current: sectionBar.activeFocus && ListView.isCurrentItem
                    onClicked: home.selectSection(key)
                }
                Keys.priority: Keys.AfterItem
                Keys.onPressed: (event) => {
                    if (KeyFocus.isOk(event.key) && currentItem)
                        home.selectSection(currentItem.key)
                    else if (event.key === Qt.Key_Left)
                        event.accepted = view.wide && KeyFocus.enter([playlistBox])
                    else if (event.key === Qt.Key_Up)
                        event.accepted = KeyFocus.enter(view.wide ? view.topRegions : [playlistBox].concat(view.topRegions))
                    else if (event.key === Qt.Key_Down)
                        event.accepted = KeyFocus.enter([searchRow].concat(view.categoryRegions, view.contentRegions))
                    else
                        return
                    if (KeyFocus.isOk(event.key))
                        event.accepted = true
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
                clip: moving || contentHeight > height
                model: home.categories
                keyNavigationEnabled: true
                activeFocusOnTab: true
                // The cursor follows the category in force, however it was chosen.
                readonly property int chosen: home.selectedCategoryIndex
                onChosenChanged: currentIndex = chosen
                onCountChanged: currentIndex = chosen
                delegate: ItemDelegate {
                    id: categoryEntry

                    required property int index
                    required property var model
                    readonly property string name: model.display
                    readonly property bool selected: home.selectedCategory === name
                    width: sidebar.width
                    focusPolicy: Qt.NoFocus
                    highlighted: sidebar.activeFocus && ListView.isCurrentItem

                    FocusMark {
                        shown: categoryEntry.highlighted
                        baseRadius: 4
                        anchors.margins: 2
                    }
                    contentItem: Label {
                        text: categoryEntry.name
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: categoryEntry.selected ? Theme.accent : "white"
                        font.weight: categoryEntry.selected ? 600 : 400
                    }
                    onClicked: {
                        view.dropSearchFocus()
                        home.chooseCategory(name)
                    }
                }
                Keys.priority: Keys.AfterItem
                Keys.onPressed: (event) => {
                    if (KeyFocus.isOk(event.key) && currentItem) {
                        event.accepted = true
                        home.chooseCategory(currentItem.name)
                    } else if (event.key === Qt.Key_Up) {
                        event.accepted = KeyFocus.enter([playlistBox, sectionBar].concat(view.topRegions))
                    } else if (event.key === Qt.Key_Right) {
                        event.accepted = KeyFocus.enter(view.contentRegions.concat([searchRow]))
                    }
                }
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
                    id: searchRow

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
                        onAccepted: view.focusContent()
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 8
                            color: Theme.surface

                            FocusMark {
                                shown: searchField.activeFocus
                                baseRadius: 8
                            }
                        }
                        // Left and Right move the cursor; at either end of the text they leave the field.
                        Keys.priority: Keys.AfterItem
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Left)
                                event.accepted = KeyFocus.enter(view.wide ? [sidebar] : [])
                            else if (event.key === Qt.Key_Right)
                                event.accepted = KeyFocus.enter([filterButton])
                            else if (event.key === Qt.Key_Up)
                                event.accepted = KeyFocus.enter(view.headerRegions.concat(view.topRegions))
                            else if (event.key === Qt.Key_Down)
                                event.accepted = KeyFocus.enter(view.wide ? view.contentRegions
                                                                          : view.categoryRegions.concat(view.contentRegions))
                        }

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
                    OrvoIconButton {
                        id: filterButton

                        objectName: "filterButton"
                        iconName: home.filter === "favorites" ? "star" : home.filter === "history" ? "history" : "filter"
                        tip: "Mostrar"
                        onClicked: filterMenu.open()
                        Keys.onLeftPressed: (event) => event.accepted = KeyFocus.enter([searchField])
                        Keys.onUpPressed: (event) => event.accepted = KeyFocus.enter(view.headerRegions.concat(view.topRegions))
                        Keys.onDownPressed: (event) => event.accepted = KeyFocus.enter(
                            view.wide ? view.contentRegions : view.categoryRegions.concat(view.contentRegions))

                        Menu {
                            id: filterMenu

                            objectName: "filterMenu"
                            y: filterButton.height
                            // As wide as its widest entry, so that no entry's text is cut.
                            width: {
                                let widest = implicitWidth
                                for (let i = 0; i < contentChildren.length; ++i)
                                    widest = Math.max(widest, contentChildren[i].implicitWidth + leftPadding + rightPadding)
                                return widest
                            }
                            modal: true
                            dim: false
                            Material.elevation: 0
                            Material.background: Theme.surface
                            // Opens on the entry in force, marked for the keys.
                            onOpened: {
                                const index = ["all", "favorites", "history"].indexOf(home.filter)
                                currentIndex = index
                                if (itemAt(index))
                                    itemAt(index).forceActiveFocus(Qt.TabFocusReason)
                            }
                            onClosed: if (!view.Window.activeFocusItem || !view.Window.activeFocusItem.visible)
                                filterButton.forceActiveFocus(Qt.TabFocusReason)
                            Repeater {
                                model: ListModel {
                                    ListElement { key: "all"; label: "Todos" }
                                    ListElement { key: "favorites"; label: "Favoritos" }
                                    ListElement { key: "history"; label: "Vistos recentemente" }
                                }
                                delegate: OrvoMenuItem {
                                    required property string key
                                    required property string label
                                    objectName: "filter-" + key
                                    text: label
                                    marked: home.filter === key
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
                    clip: moving || contentWidth > width
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: false
                    model: home.categories
                    readonly property int chosen: home.selectedCategoryIndex
                    onChosenChanged: currentIndex = chosen
                    onCountChanged: currentIndex = chosen
                    delegate: ChoiceChip {
                        required property var model
                        readonly property string name: model.display
                        height: 44
                        text: name
                        selected: home.selectedCategory === name
                        current: categoryChips.activeFocus && ListView.isCurrentItem
                        onClicked: {
                            view.dropSearchFocus()
                            home.chooseCategory(name)
                        }
                    }
                    Keys.priority: Keys.AfterItem
                    Keys.onPressed: (event) => {
                        if (KeyFocus.isOk(event.key) && currentItem) {
                            event.accepted = true
                            home.chooseCategory(currentItem.name)
                        } else if (event.key === Qt.Key_Up) {
                            event.accepted = KeyFocus.enter([searchRow].concat(view.headerRegions, view.topRegions))
                        } else if (event.key === Qt.Key_Down) {
                            event.accepted = KeyFocus.enter(view.contentRegions)
                        }
                    }
                }

                // Content area
                FocusScope {
                    id: contentArea

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    focus: true

                    BusyIndicator {
                        objectName: "loadingIndicator"
                        anchors.centerIn: parent
                        running: visible
                        visible: home.contentState === "loading"
                    }

                    MessagePanel {
                        id: errorPanel

                        objectName: "errorPanel"
                        anchors.fill: parent
                        visible: home.contentState === "error"
                        icon: "cloud-off"
                        title: "Lista indisponível"
                        message: home.errorText
                        buttonText: "Tentar novamente"
                        onActivated: home.retry()
                        Keys.onUpPressed: (event) => event.accepted = KeyFocus.enter(
                            (view.wide ? [] : view.categoryRegions).concat([searchRow], view.headerRegions, view.topRegions))
                        Keys.onLeftPressed: (event) => event.accepted = KeyFocus.enter(view.categoryRegions)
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
                        clip: moving || contentHeight > height
                        model: home.items
                        cellWidth: Math.floor((width - 10) / columns)
                        cellHeight: tileHeight + 10
                        keyNavigationEnabled: true
                        highlightFollowsCurrentItem: false
                        boundsBehavior: Flickable.StopAtBounds
                        cacheBuffer: 0
                        ScrollBar.vertical: ScrollBar {}

                        // Columns as laid out, for the moves out of the first row and column.
                        readonly property int laidColumns: Math.max(1, Math.floor(width / cellWidth))

                        delegate: LibraryTile {
                            width: grid.cellWidth - 10
                            height: grid.tileHeight
                            focused: grid.activeFocus && GridView.isCurrentItem && KeyFocus.keyboardMode
                            // Back from the item, the focus is on its tile.
                            onOpened: {
                                grid.currentIndex = index
                                grid.forceActiveFocus()
                                home.openRow(index)
                            }
                            onStarred: home.toggleFavoriteRow(index)
                        }

                        onObjectNameChanged: positionViewAtBeginning()
                        // A list that was empty when the grid took the focus starts on its first tile.
                        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
                        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0

                        Keys.onPressed: (event) => {
                            const page = Math.max(1, Math.floor(height / cellHeight)) * laidColumns
                            if (KeyFocus.isOk(event.key))
                                home.openRow(currentIndex)
                            else if (event.key === Qt.Key_Up && currentIndex < laidColumns)
                                event.accepted = KeyFocus.enter([searchRow].concat(view.headerRegions, view.topRegions))
                            else if (event.key === Qt.Key_Left && currentIndex % laidColumns <= 0)
                                event.accepted = KeyFocus.enter(view.categoryRegions)
                            else if (event.key === Qt.Key_PageDown)
                                currentIndex = Math.min(count - 1, currentIndex + page)
                            else if (event.key === Qt.Key_PageUp)
                                currentIndex = Math.max(0, currentIndex - page)
                            else if (event.key === Qt.Key_Home)
                                currentIndex = 0
                            else if (event.key === Qt.Key_End)
                                currentIndex = count - 1
                            else
                                return
                            if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Left)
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

    // Digits typed over the live channels open the channel with that number.
    ChannelNumberEntry {
        id: numberEntry
        accepting: home.section === "live" && home.contentState === "grid" && !view.covered
        choose: number => {
            const row = home.rowOfChannelNumber(number)
            if (row < 0)
                return false
            grid.currentIndex = row
            grid.forceActiveFocus()
            home.openRow(row)
            return true
        }
    }
    Keys.onPressed: (event) => event.accepted = numberEntry.take(event)

    // The PIN and payment dialogs, made when they first open.
    HomeDialogs {
        screen: home
    }
}
