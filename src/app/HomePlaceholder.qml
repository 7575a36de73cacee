import QtQuick
import QtQuick.Controls
import Orvo

// Stands where the home screen goes.
Item {
    id: home

    required property AppController controller

    objectName: "homePlaceholder"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvo Player"
            font.pixelSize: 32
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: home.controller.deviceMac
            opacity: 0.7
        }
    }
}
