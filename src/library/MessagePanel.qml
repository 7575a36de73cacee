import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "../controls"

// A centred icon, title, message and optional button, for the empty and error states. It
// scrolls when it does not fit.
Flickable {
    id: panel

    property string icon: "playlist"
    property string title
    property string message
    property string buttonText
    property alias button: actionButton

    signal activated()

    // Clipped only when it scrolls: a software renderer compiles every shader again for clipped
    // drawing.
    clip: moving || contentHeight > height
    contentWidth: width
    contentHeight: Math.max(height, block.implicitHeight + 48)
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: block

        anchors.centerIn: parent
        width: Math.min(panel.width - 48, 460)
        spacing: 12

        IconGlyph {
            objectName: "messagePanelIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 60
            name: panel.icon
            color: Theme.accent
        }
        Label {
            objectName: "messagePanelTitle"
            width: parent.width
            text: panel.title
            font.pixelSize: 23
            font.weight: 600
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
        }
        Label {
            objectName: "messagePanelText"
            width: parent.width
            text: panel.message
            lineHeight: 1.5
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#9AA8BA"
        }
        OrvoButton {
            id: actionButton

            objectName: "messagePanelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: panel.buttonText.length > 0
            text: panel.buttonText
            filled: true
            onClicked: panel.activated()
        }
    }
}
