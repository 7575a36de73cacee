import QtQuick
import QtQuick.Controls
import Orvo

// The engine's current subtitle text over the picture it fills, at the stored size, 60 units
// above the bottom edge or above `clearance` when controls take the bottom of the picture.
Item {
    id: subtitles

    required property PlayerScreen screen
    // Room kept free at the bottom (the control row while it shows).
    property real clearance: 0
    // The picture's share of the screen: a small preview draws its subtitles smaller.
    property real sizeFactor: 1
    property real edgeMargin: 60

    anchors.fill: parent

    Rectangle {
        objectName: "subtitleBox"
        visible: subtitles.screen.subtitleText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(subtitles.edgeMargin, subtitles.clearance + 12)
        width: Math.min(subtitleLabel.implicitWidth + 16, parent.width - 32)
        height: subtitleLabel.implicitHeight + 8
        color: Qt.rgba(0, 0, 0, 0.6)

        Label {
            id: subtitleLabel

            objectName: "subtitleText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, subtitles.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: Math.max(10, Math.round(subtitles.screen.subtitleSize * subtitles.sizeFactor))
            text: subtitles.screen.subtitleText
        }
    }
}
