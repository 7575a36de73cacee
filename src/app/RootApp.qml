import QtQuick
import QtQuick.Controls

ApplicationWindow {
    visible: true
    width: 1280
    height: 720
    title: "Orvo Player"
    color: "#0B111C"
    BusyIndicator { anchors.centerIn: parent; running: true }
}
