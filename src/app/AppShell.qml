import QtQuick
import QtQuick.Controls
import Orvo
import "../library"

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
        controller: shell.controller
        shellItem: shell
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
