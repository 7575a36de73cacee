import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

ApplicationWindow {
    id: root

    required property AppController controller

    visible: true
    visibility: Window.Maximized
    width: 1280
    height: 720
    title: "Orvo Player"
    color: Theme.background

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background

    AppShell {
        anchors.fill: parent
        controller: root.controller
    }
}
