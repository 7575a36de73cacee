import QtQuick
import Orvo

// What is left visible behind a modal dialog or sheet: the screen, darkened.
Rectangle {
    objectName: "dimmedBackdrop"
    color: Theme.scrim
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
