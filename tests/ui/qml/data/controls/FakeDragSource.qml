import QtQuick 2.15

// A drag source like the modulator and macro handles: dragged with the
// mouse, it carries the flags the drop target writes and the panel object
// of the drag; the release drops it.
Rectangle {
    id: source

    property bool dropTarget: false
    property bool dropTargetValid: false
    property var dragSourceQComponentUI: null
    property int modulationParameterIndex: 2
    property var dragKeys: ["ModulatorDrag"]

    width: 10
    height: 10
    color: "blue"
    Drag.active: area.drag.active
    Drag.keys: dragKeys
    Drag.hotSpot.x: 5
    Drag.hotSpot.y: 5

    MouseArea {
        id: area

        anchors.fill: parent
        drag.target: parent
        drag.threshold: 0
        onReleased: source.Drag.drop()
    }
}
