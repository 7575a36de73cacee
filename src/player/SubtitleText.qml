import QtQuick
import QtQuick.Controls
import Orvo

// The engine's current subtitle text over the picture, at the stored size.
Item {
    id: subtitles

    required property PlayerScreen screen

    anchors.fill: parent

    Rectangle {
        objectName: "subtitleBox"
        visible: subtitles.screen.subtitleText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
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
            font.pixelSize: subtitles.screen.subtitleSize
            text: subtitles.screen.subtitleText
        }
    }
}
