import QtQuick
import QtQuick.Controls
import Orvo

// Shows the waiting indicator until the controller is ready, then the home screen.
Item {
    id: shell

    required property AppController controller

    Loader {
        anchors.fill: parent
        sourceComponent: shell.controller.ready ? homeView : waitingView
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
            controller: shell.controller
        }
    }
}
