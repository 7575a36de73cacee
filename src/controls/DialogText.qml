import QtQuick
import QtQuick.Controls

// The text of a dialog: wrapped to the dialog's width, scrolled vertically when it is long. Never
// horizontally: the text's unwrapped width would otherwise raise a horizontal scroll bar, which
// lies over the last line like a selection band.
ScrollView {
    id: control

    property alias text: label.text
    property alias labelName: label.objectName
    property real maximumHeight: 360

    implicitHeight: Math.min(label.implicitHeight, maximumHeight)
    contentWidth: availableWidth
    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Label {
        id: label

        width: control.availableWidth
        wrapMode: Text.Wrap
    }
}
