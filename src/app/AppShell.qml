import QtQuick
import QtQuick.Controls
import Orvo
import "../library"
import "../update"

// Shows the waiting indicator until the controller is ready, then the home screen.
Item {
    id: shell

    required property AppController controller

    Loader {
        anchors.fill: parent
        sourceComponent: shell.controller.ready ? homeView : waitingView
    }

    // Panel messages, one at a time, over the home screen.
    PanelMessages {
        id: panelMessages
        controller: shell.controller
        shellItem: shell
    }

    // With no message waiting, an update offer once per run.
    ShellUpdates {
        controller: shell.controller
        check: panelMessages.check
    }

    Component {
        id: waitingView

        Item {
            BusyIndicator {
                objectName: "waitingIndicator"
                anchors.centerIn: parent
                running: true
            }
        }
    }

    Component {
        id: homeView

        HomeScreenView {
            objectName: "homeScreen"
            controller: shell.controller
        }
    }
}
