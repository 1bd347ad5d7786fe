import QtQuick 2.12

// The invisible item a list's drag area drags. While its drag is active
// it runs a platform drag carrying the item's MIME data and image, which
// the view sets before the drag starts. `dragging` stays true until one
// pass of the event loop after the drag finished, so that the release that
// ends the drag still sees it.
Item {
    id: root

    // Set by the view: the mouse area's drag is active.
    property bool dragActive: false
    readonly property bool dragging: d.dragging

    signal dragStarted()
    signal dragFinished()

    objectName: "VCTSListDragTarget"
    visible: Drag.active
    Drag.active: dragActive
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.proposedAction: Qt.CopyAction | Qt.MoveAction
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2
    Drag.onDragStarted: {
        d.dragging = true
        root.dragStarted()
    }
    Drag.onDragFinished: {
        root.dragFinished()
        Qt.callLater(d.finish)
    }

    QtObject {
        id: d

        property bool dragging: false

        function finish() {
            dragging = false
        }
    }
}
