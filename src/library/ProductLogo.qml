import QtQuick
import QtQuick.Controls
import Orvo

// The product mark: the logo picture (its rounded corners are part of the artwork) and the
// two-line wordmark.
Row {
    id: logo

    property bool landscape: true
    readonly property int side: landscape ? 24 : 32

    spacing: 12

    // Decoded at the size it is drawn, so it needs no mipmaps: a software renderer compiles a
    // sampler of its own for a mipmapped picture, which delayed the first frame of the home screen.
    Image {
        anchors.verticalCenter: parent.verticalCenter
        width: logo.side
        height: logo.side
        source: "qrc:/qt/qml/Orvo/assets/logo.png"
        sourceSize.width: Math.ceil(logo.side * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(logo.side * Screen.devicePixelRatio)
        smooth: true
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: -4

        Label {
            text: "Orvo"
            font.pixelSize: 26
            font.weight: 600
            font.letterSpacing: -1
            color: "white"
        }
        Label {
            text: "PLAYER"
            font.pixelSize: 10
            font.letterSpacing: 3
            color: Theme.accent
        }
    }
}
