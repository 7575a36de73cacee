import QtQuick
import QtQuick.Controls
import Orvo

// A channel number typed on the remote. The digits show in the top right corner as they come;
// 1.5 s after the last one, at OK, or at the fifth digit, the number goes to `choose`, which
// switches and answers whether a channel has it; when none has, "Canal inexistente" shows a
// moment. Back, or any other key, drops the digits. While digits wait, the entry holds the keyboard
// focus, so that OK takes the number instead of pressing the focused button; it gives the focus
// back afterwards.
FocusScope {
    id: entry

    // function (number) → bool: switch to the channel with this number; false when there is none.
    property var choose: number => false
    // Whether digits start a number here now.
    property bool accepting: true
    property string typed: ""
    property bool missing: false
    readonly property int maxDigits: 5
    readonly property int waitMs: 1500

    property Item returnFocus: null

    objectName: "channelNumberEntry"
    anchors.top: parent.top
    anchors.right: parent.right
    anchors.margins: 24
    width: box.width
    height: box.height
    z: 100

    // A key the screen did not take: true when it starts or extends a number.
    function take(event) {
        const digit = event.key - Qt.Key_0;
        if (!accepting || digit < 0 || digit > 9
                || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return false;
        if (typed === "") {
            returnFocus = entry.Window.activeFocusItem;
            entry.forceActiveFocus();
        }
        typed += digit;
        missing = false;
        missingTimer.stop();
        if (typed.length >= maxDigits)
            commit();
        else
            waitTimer.restart();
        return true;
    }

    function commit() {
        if (typed === "")
            return;
        const number = parseInt(typed, 10);
        finish();
        if (!(number > 0 && choose(number))) {
            missing = true;
            missingTimer.restart();
        }
    }

    function cancel() {
        if (typed !== "")
            finish();
    }

    function finish() {
        waitTimer.stop();
        typed = "";
        const back = returnFocus;
        returnFocus = null;
        if (back && back.visible)
            back.forceActiveFocus();
    }

    Timer {
        id: waitTimer
        interval: entry.waitMs
        onTriggered: entry.commit()
    }

    Timer {
        id: missingTimer
        interval: 2000
        onTriggered: entry.missing = false
    }

    Keys.onPressed: event => {
        event.accepted = true;
        if (entry.take(event))
            return;
        const ok = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
            || event.key === Qt.Key_Space;
        if (ok && !event.isAutoRepeat)
            entry.commit();
        else
            entry.cancel();
    }

    // Leaving the entry any other way (a click elsewhere, a dialog) drops the digits.
    onActiveFocusChanged: if (!activeFocus && typed !== "") {
        waitTimer.stop();
        typed = "";
        returnFocus = null;
    }

    Rectangle {
        id: box
        objectName: "channelNumberBox"
        visible: entry.typed !== "" || entry.missing
        width: Math.max(96, label.implicitWidth + 40)
        height: label.implicitHeight + 24
        radius: Theme.radius
        color: Qt.rgba(0, 0, 0, 0.75)
        border.width: 2
        border.color: Theme.accent

        Label {
            id: label
            objectName: "channelNumberText"
            anchors.centerIn: parent
            text: entry.typed !== "" ? entry.typed : "Canal inexistente"
            color: "white"
            font.pixelSize: entry.typed !== "" ? 44 : 22
            font.weight: Font.DemiBold
        }
    }
}
