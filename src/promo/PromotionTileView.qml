import QtQuick
import Orvo

// The promotion above the home screen's content: the panel's, the built-in one, or nothing.
Item {
    id: tileView

    required property AppController controller
    readonly property bool hasContent: promotion.kind !== "none"

    signal message(string text)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    PromotionTile {
        id: promotion

        controller: tileView.controller
        onFailed: (text) => tileView.message(text)
    }

    Loader {
        id: loader

        width: parent.width
        sourceComponent: promotion.kind === "panel" ? panelTile : promotion.kind === "builtin" ? builtInTile : null
    }

    Component {
        id: panelTile

        PanelPromotionTile {
            promotion: promotion
        }
    }

    Component {
        id: builtInTile

        BuiltInPromotionTile {
            promotion: promotion
        }
    }
}
