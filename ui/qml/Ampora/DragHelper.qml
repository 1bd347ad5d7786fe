pragma Singleton
import QtQuick 2.15

// The state of the one drag of a component, modulator or browser item over
// the rack. Writers set the properties directly; the rack reads `top` and
// `bottom` to scroll while a drag nears its edges.
QtObject {
    property var source: null
    property bool dragging: false
    property bool canReplace: false
    property rect dimensions: Qt.rect(0, 0, 0, 0)
    property QtObject dropTargetComponent: null
    readonly property real top: dimensions.y
    readonly property real bottom: dimensions.y + dimensions.height
}
