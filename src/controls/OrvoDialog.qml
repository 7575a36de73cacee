import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

// A modal dialog in the program's look: a surface card with the theme's rounded corners, its
// title on the card itself, and the screen behind it darkened. (The style's own dialog has square
// corners and, in its dark theme, washes the screen behind with a light grey.)
Dialog {
    id: control

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Material.elevation: 0
    Material.background: Theme.surface

    background: Rectangle {
        objectName: "dialogCard"
        color: Theme.surface
        radius: Theme.radius
    }

    header: Label {
        objectName: "dialogTitle"
        text: control.title
        visible: control.title.length > 0
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        wrapMode: Text.Wrap
    }

    Overlay.modal: DimmedBackdrop {}
    Overlay.modeless: DimmedBackdrop {}
}
