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

    UpdatePromptView {
        prompt: updateStep.prompt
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
