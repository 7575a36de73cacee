import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// One catalogue item of the grid: picture (network logo or placeholder icon), title and star.
Item {
    id: tile

    required property int index
    required property string title
    required property string logo
    required property string kind
    required property bool favorite
    // A live channel with an archive of past programmes.
    required property bool replayable
    property bool focused: false

    signal opened()
    signal starred()

    readonly property bool hasLogo: logo.startsWith("http")
    readonly property string placeholderIcon: kind === "radio" ? "radio"
        : kind === "live" ? "live" : kind === "vod" ? "film" : "collection"

    Rectangle {
        id: card

        anchors.fill: parent
        radius: 14
        color: Theme.surface
        border.color: tile.focused ? Theme.accent : "#2A3A4F"
        border.width: tile.focused ? 3 : 1

        Behavior on border.color { ColorAnimation { duration: 120 } }
        Behavior on border.width { NumberAnimation { duration: 120 } }

        Item {
            id: picture

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: titleRow.top
            anchors.margins: 12

            Image {
                id: logoImage

                anchors.fill: parent
                source: tile.hasLogo ? tile.logo : ""
                sourceSize.width: 400
                asynchronous: true
                cache: true
                clip: true
                fillMode: tile.kind === "live" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                visible: status === Image.Ready
            }
            IconGlyph {
                objectName: "tilePlaceholder"
                anchors.centerIn: parent
                width: 48
                height: 48
                name: tile.placeholderIcon
                color: Theme.accent
                opacity: 0.65
                visible: logoImage.status !== Image.Ready
            }
            TapHandler {
                onTapped: tile.opened()
            }
        }

        // The replay mark, in the picture's top right corner.
        Rectangle {
            objectName: "tileReplayMark"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: 26
            height: 26
            radius: 13
            visible: tile.replayable
            color: Qt.rgba(0, 0, 0, 0.55)
            IconGlyph {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: "replay"
                color: Theme.accent
            }
        }

        Item {
            id: titleRow

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 6
            height: Math.max(titleLabel.implicitHeight, 34) + 12

            Label {
                id: titleLabel

                objectName: "tileTitle"
                anchors.left: parent.left
                anchors.right: star.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: tile.title
                font.weight: 500
                font.pixelSize: 14
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: "white"

                TapHandler {
                    onTapped: tile.opened()
                }
            }
            ToolButton {
                id: star

                objectName: "tileStar"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                padding: 6
                focusPolicy: Qt.StrongFocus
                Material.elevation: 0
                contentItem: IconGlyph {
                    width: 22
                    height: 22
                    name: tile.favorite ? "star" : "star-outline"
                    color: tile.favorite ? Theme.accent : Qt.rgba(1, 1, 1, 0.45)
                }
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 500
                ToolTip.text: tile.favorite ? "Remover dos favoritos" : "Adicionar aos favoritos"
                onClicked: tile.starred()
            }
        }
    }
}
