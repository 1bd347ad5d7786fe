import QtQuick 2.12

// Scales every item of a window's overlay layer (where Qt Quick Controls put
// their popups, outside the scaled main content) by `scale` about its
// top-left corner, so popups match the editor's view scale. The children
// list is the model, so popups opened later are scaled too, and every
// later change of `scale` reaches them.
Item {
    id: root

    // The item whose children are scaled (the window's overlay layer).
    property var overlay: null
    // Declared anew: it replaces the Item's own scale, so the scaler itself
    // is never scaled.
    property real scale: 1.0

    Repeater {
        model: root.overlay ? root.overlay.children : []

        delegate: Loader {
            sourceComponent: Component {
                Binding {
                    target: root.overlay.children[index]
                    property: "scale"
                    value: root.scale
                }
            }
        }
    }

    Repeater {
        model: root.overlay ? root.overlay.children : []

        delegate: Loader {
            sourceComponent: Component {
                Binding {
                    target: root.overlay.children[index]
                    property: "transformOrigin"
                    value: Item.TopLeft
                }
            }
        }
    }
}
