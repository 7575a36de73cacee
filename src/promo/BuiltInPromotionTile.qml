import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo

// The promotion shown while the panel has sent none: the drama service "Valquim" and its bot.
PromotionCard {
    id: tile

    required property PromotionTile promotion
    readonly property bool wide: width >= 900
    readonly property bool compact: width < 780

    objectName: "builtInPromotionTile"
    implicitHeight: layout.implicitHeight + 24

    component TitleBlock: ColumnLayout {
        spacing: 2
        Label {
            text: "Valquim"
            font.bold: true
            font.pixelSize: tile.wide ? 17 : 14
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: "white"
        }
        Label {
            visible: !tile.compact
            text: "Histórias que prendem. Emoções que ficam."
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: "#C9D3DF"
            font.pixelSize: 13
        }
        Label {
            text: "No bot, toque em Start"
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: "#9AA8BA"
            font.pixelSize: 12
        }
    }

    component OfferBlock: ColumnLayout {
        spacing: 0
        Label {
            text: "PROMOÇÃO · 90 DIAS"
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 1
            color: Theme.accent
        }
        Label {
            text: "Só 8 €"
            font.pixelSize: 24
            font.bold: true
            color: "white"
        }
    }

    component JoinButton: Button {
        objectName: "joinButton"
        // A build without a bot link has nothing to join.
        visible: tile.promotion.hasBotLink
        Material.elevation: 0
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: Theme.accent
            border.width: parent && parent.visualFocus ? 2 : 0
            border.color: "white"
        }
        contentItem: Row {
            spacing: 8
            IconGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "send"
                color: Theme.background
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "Adere já"
                font.bold: true
                color: Theme.background
            }
        }
        onClicked: tile.promotion.openBotLink()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    component Picture: RoundedPicture {
        source: ":/qt/qml/Orvo/assets/doramas-promo.png"
        radius: 8
        Accessible.role: Accessible.Graphic
        Accessible.name: "Três cenas de doramas fictícios: romance, história e música"
    }

    ColumnLayout {
        id: layout

        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        // Compact: title block and picture, then offer and button.
        RowLayout {
            visible: tile.compact
            spacing: 12
            TitleBlock { Layout.fillWidth: true }
            Picture {
                Layout.preferredWidth: 138
                Layout.preferredHeight: 60
            }
        }
        RowLayout {
            visible: tile.compact
            spacing: 12
            OfferBlock { Layout.fillWidth: true }
            JoinButton {}
        }

        // Otherwise one row.
        RowLayout {
            visible: !tile.compact
            spacing: 16
            TitleBlock { Layout.fillWidth: true }
            OfferBlock {}
            Picture {
                Layout.preferredWidth: tile.wide ? 240 : 180
                Layout.preferredHeight: tile.wide ? 80 : 64
            }
            JoinButton {}
        }
    }
}
