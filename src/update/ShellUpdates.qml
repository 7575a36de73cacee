import QtQuick
import Orvo

// What the application shell needs for updates: the once-per-run offer after the message check,
// its prompt, and the update screen over the whole shell while it is open.
Item {
    id: root

    required property QtObject controller
    required property MessageCheck check
    readonly property ShellUpdateStep step: updateStep

    anchors.fill: parent

    ShellUpdateStep {
        id: updateStep
        controller: root.controller
        check: root.check
    }

    // The prompt is made when an offer first opens, and kept.
    Loader {
        id: promptLoader

        readonly property bool wanted: updateStep.prompt ? updateStep.prompt.open : false

        active: false
        onWantedChanged: if (wanted) promptLoader.active = true
        sourceComponent: UpdatePromptView {
            prompt: updateStep.prompt
        }
    }

    Loader {
        anchors.fill: parent
        active: updateStep.screenOpen
        focus: active
        sourceComponent: UpdateScreenView {
            offer: updateStep.screenOffer
            onClosed: updateStep.screenClosed()
        }
        onLoaded: item.forceActiveFocus()
    }
}
