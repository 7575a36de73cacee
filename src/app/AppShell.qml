import QtQuick
import QtQuick.Controls
import Orvo
import "../controls"
import "../library"
import "../update"

// Shows the waiting indicator until the controller is ready, then the home screen, with the
// screens opened from it stacked above. A screen's C++ side pushes a view through `screens`; the
// view leaves the stack when it emits `closed()`, pops itself, or, when it does not handle them,
// on Escape and the back key. `modalLayer` knows everything that covers the home screen.
Item {
    id: shell

    required property AppController controller
    readonly property ScreenStack screens: screenStack
    readonly property StackView stack: stackView
    readonly property ModalLayer modalLayer: shellLayer

    ScreenStack {
        id: screenStack
    }

    ModalLayer {
        id: shellLayer
        screens: screenStack
        item: shell
    }

    // OK and Back of a remote, for every control of the window.
    RemoteKeys {}

    StackView {
        id: stackView

        // The views pushed through `screens`, by push id.
        property var shown: ({})

        function indexOf(item) {
            for (let i = 0; i < depth; ++i) {
                if (get(i) === item)
                    return i;
            }
            return -1;
        }

        function popTo(index) {
            if (index >= 1 && index < depth)
                pop(get(index - 1), StackView.Immediate);
        }

        // Views that have left the stack are destroyed; their pushes end with them.
        function forgetGone() {
            for (const id in shown) {
                const item = shown[id];
                if (indexOf(item) < 0) {
                    delete shown[id];
                    item.destroy();
                }
            }
            if (depth === 1 && currentItem && shellLayer.homeOnTop)
                currentItem.forceActiveFocus();
        }

        anchors.fill: parent
        focus: true
        initialItem: homeLoader
        // Screens change at once: a view that left is destroyed right after.
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        replaceEnter: Transition {}
        replaceExit: Transition {}
        onDepthChanged: Qt.callLater(forgetGone)
        Keys.onEscapePressed: popTo(depth - 1)
        Keys.onBackPressed: popTo(depth - 1)

        Connections {
            target: screenStack

            function onPushRequested(id, source, properties) {
                const component = Qt.createComponent(source);
                const item = component.status === Component.Ready
                    ? component.createObject(null, properties) : null;
                if (!item) {
                    console.warn(component.errorString());
                    screenStack.viewShown(id, null);
                    return;
                }
                stackView.shown[id] = item;
                if (item.closed !== undefined)
                    item.closed.connect(() => stackView.popTo(stackView.indexOf(item)));
                screenStack.viewShown(id, item);
                stackView.push(item, {}, StackView.Immediate);
                item.forceActiveFocus();
            }

            function onPopRequested(id) {
                const item = stackView.shown[id];
                if (item)
                    stackView.popTo(stackView.indexOf(item));
            }
        }
    }

    Loader {
        id: homeLoader

        focus: true
        sourceComponent: shell.controller.ready ? homeView : waitingView
    }

    // Panel messages, one at a time, over the home screen.
    PanelMessages {
        id: panelMessages
        controller: shell.controller
        shellItem: shell
        shellOnTop: shellLayer.homeOnTop
    }

    // With no message waiting, an update offer once per run.
    ShellUpdates {
        id: updates
        controller: shell.controller
        check: panelMessages.check

        readonly property bool screenOpen: step.screenOpen
        onScreenOpenChanged: shellLayer.setCover("update screen", screenOpen)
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
            focus: true
            controller: shell.controller
            screens: screenStack
            modalLayer: shellLayer
        }
    }
}
