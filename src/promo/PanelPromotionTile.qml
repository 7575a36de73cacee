import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo

// The panel's promotion: title, pitch, offer, price, picture and one button.
PromotionCard {
    id: tile

    required property PromotionTile promotion
    readonly property bool compact: width < 900

    objectName: "panelPromotionTile"
    implicitHeight: layout.implicitHeight + 24

    component Texts: ColumnLayout {
        property bool withOffer: false
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: tile.promotion.title
            font.bold: true
            font.pixelSize: 16
            elide: Text.ElideRight
            color: "white"
        }
        Label {
            Layout.fillWidth: true
            text: tile.promotion.text
            font.pixelSize: 13
            elide: Text.ElideRight
            color: "#9AA8BA"
        }
    }

    component Offer: ColumnLayout {
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: tile.promotion.offer
            font.pixelSize: 11
            font.bold: true
            color: Theme.accent
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            text: tile.promotion.price
            font.pixelSize: 24
            font.weight: 800
            color: "white"
            elide: Text.ElideRight
        }
    }

    component Picture: Image {
        objectName: "promotionPicture"
        source: tile.promotion.imageUrl
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        // A picture that cannot be loaded takes no space.
        visible: status === Image.Ready
    }

    component Action: Button {
        objectName: "promotionButton"
        Material.elevation: 0
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: Theme.accent
            border.width: parent && parent.visualFocus ? 2 : 0
            border.color: "white"
        }
        contentItem: Label {
            text: tile.promotion.button
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.bold: true
            color: Theme.background
        }
        onClicked: tile.promotion.openLink()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    Item {
        id: layout

        anchors.fill: parent
        anchors.margins: 12
        implicitHeight: tile.compact ? compactRow.implicitHeight : wideRow.implicitHeight

        RowLayout {
            id: wideRow

            anchors.fill: parent
            visible: !tile.compact
            spacing: 16
            Texts { Layout.fillWidth: true }
            Offer { Layout.preferredWidth: 160 }
            Picture {
                Layout.preferredWidth: visible ? 240 : 0
                Layout.preferredHeight: 80
            }
            Action { Layout.preferredWidth: 150 }
        }

        RowLayout {
            id: compactRow

            anchors.fill: parent
            visible: tile.compact
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Texts { Layout.fillWidth: true }
                Offer { Layout.fillWidth: true }
            }
            ColumnLayout {
                Layout.preferredWidth: 128
                spacing: 6
                Picture {
                    Layout.preferredWidth: 128
                    Layout.preferredHeight: visible ? 72 : 0
                }
                Action { Layout.preferredWidth: 128 }
            }
        }
    }
}
