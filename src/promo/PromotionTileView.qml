import QtQuick
import Orvo

// The promotion above the home screen's content: the panel's, the built-in one, or nothing.
Item {
    id: tileView

    required property AppController controller
    readonly property bool hasContent: tileState.kind !== "none"

    signal message(string text)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    PromotionTile {
        id: tileState

        controller: tileView.controller
        onFailed: (text) => tileView.message(text)
    }

    Loader {
        id: loader

        width: parent.width
        sourceComponent: tileState.kind === "panel" ? panelTile : tileState.kind === "builtin" ? builtInTile : null
    }

    Component {
        id: panelTile

        PanelPromotionTile {
            promotion: tileState
        }
    }

    Component {
        id: builtInTile

        BuiltInPromotionTile {
            promotion: tileState
        }
    }
}
