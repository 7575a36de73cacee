import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvo
import "../controls"

// Mute button, volume slider in 40 steps and the volume in per cent.
RowLayout {
    id: control

    required property PlayerScreen screen
    readonly property int percent: Math.round(Math.max(0, Math.min(100, screen.volume)))

    width: 240
    implicitWidth: 240
    spacing: 0

    PlayerButton {
        objectName: "muteButton"
        iconName: control.screen.volume !== 0 ? "volumeUp" : "volumeOff"
        tip: control.screen.volume !== 0 ? "Silenciar" : "Ativar som"
        onClicked: control.screen.toggleMute()
    }

    Slider {
        id: slider

        objectName: "volumeSlider"
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        from: 0
        to: 100
        stepSize: 2.5
        snapMode: Slider.SnapAlways
        value: Math.max(0, Math.min(100, control.screen.volume))
        // A screen reader names the slider and reads the volume in per cent as its value.
        Accessible.name: "Volume"
        AccessibleValue.text: "Volume " + control.percent + " por cento"
        ToolTip.visible: pressed
        ToolTip.text: control.percent + "%"
        onMoved: control.screen.setVolume(value)

        FocusMark { shown: parent.activeFocus }
    }

    Label {
        objectName: "volumeText"
        Layout.preferredWidth: 40
        horizontalAlignment: Text.AlignRight
        text: control.percent + "%"
    }
}
