import QtQuick
import QtQuick.Window

// The bare window shown when start-up fails: no theme, no title, one sentence.
Window {
    visible: true
    width: 1280
    height: 720

    Text {
        objectName: "failureText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Não foi possível preparar a aplicação. Fecha e abre novamente."
    }
}
