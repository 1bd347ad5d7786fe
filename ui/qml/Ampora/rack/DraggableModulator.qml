import QtQuick 2.15
import ComponentColorSchemes 1.0
import DragHelper 1.0
import VLQuick.Shapes 0.1

// The handle from which a modulator (or a macro control) is dragged onto a
// parameter control to assign it. The drag item is what the drop targets
// talk to: they set `dropTarget` and `dropTargetValid` on it and read the
// panel object and the assignment index from it.
Item {
    id: root

    property var qComponentUI: null
    property bool dragEnabled: true
    property color foregroundColor: "yellow"
    property color backgroundColor: "magenta"
    property int iconSize: 30
    property int miniDragIconMargin: 0
    property bool showMiniDragIcon: true
    property string modifierIconSource: "qrc:///Ampora/rack/components/resources/ICO_drag_cross.obj"
    property string dragIconText: ""
    property alias idLabelFont: dragText.font
    property int dragItemOffset: 5
    readonly property string miniDragIconSource: "qrc:///Ampora/rack/components/resources/ICO_drag_cross.obj"
    readonly property string invalidDropIconSource: "qrc:///Ampora/rack/components/resources/ICO_invalid.obj"
    property var keys: []
    property var boundingComponent: parent && parent.rack ? parent.rack : null
    readonly property bool isMouseOverAndDragEnabled: dragEnabled && mouseArea.containsMouse
    property bool dragging: false
    property alias dragIconX: symbol.x
    property alias dragIconY: symbol.y
    property alias modulationParameterIndex: dragItem.modulationParameterIndex
    readonly property alias dragItem: dragItem
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null

    signal startDrag()

    width: iconSize
    height: iconSize

    FlatMesh {
        id: symbol

        objectName: "symbol"
        anchors.centerIn: parent
        width: root.iconSize
        height: root.iconSize
        source: root.modifierIconSource
        visible: root.modifierIconSource !== ""
        color: root.dragEnabled ? root.foregroundColor : ComponentColorSchemes.disabledColor
    }

    // The hover look: the symbol inverted on a disc.
    Circle {
        objectName: "hoverDisc"
        x: symbol.x
        y: symbol.y
        width: symbol.width
        height: symbol.height
        color: root.foregroundColor
        visible: root.isMouseOverAndDragEnabled && !mouseArea.pressed

        FlatMesh {
            anchors.fill: parent
            source: root.modifierIconSource
            color: root.backgroundColor
            visible: root.modifierIconSource !== ""
        }
    }

    FlatMesh {
        id: miniCross

        objectName: "miniDragIcon"
        x: symbol.x + symbol.width + root.miniDragIconMargin
        y: symbol.y - root.miniDragIconMargin - height
        width: 11
        height: 11
        source: root.miniDragIconSource
        visible: root.showMiniDragIcon
        color: root.isMouseOverAndDragEnabled ? root.foregroundColor : ComponentColorSchemes.disabledColor
    }

    MouseArea {
        id: mouseArea

        x: 0
        y: miniCross.y
        width: miniCross.x + miniCross.width
        height: root.height - miniCross.y
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        drag.target: root.dragEnabled ? dragItem : null
        drag.threshold: 0
        drag.smoothed: false
        drag.minimumX: root.boundingComponent ? root.boundingComponent.x : -Infinity
        drag.maximumX: root.boundingComponent ? root.boundingComponent.width - root.iconSize : Infinity
        drag.minimumY: root.boundingComponent ? root.boundingComponent.y - 0.7 * root.iconSize : -Infinity
        drag.maximumY: root.boundingComponent ? root.boundingComponent.height - 0.4 * root.iconSize : Infinity

        onPressed: {
            if (!root.dragEnabled)
                return
            if (root.editorObject)
                root.editorObject.setDragMouseCursor(false)
            const p = mapToItem(dragItem.parent, mouse.x, mouse.y)
            dragItem.x = p.x - dragItem.width - root.dragItemOffset
            dragItem.y = p.y - dragItem.height - root.dragItemOffset
            dragItem.visible = true
            root.startDrag()
            root.dragging = true
        }
        onPositionChanged: {
            if (root.dragEnabled && drag.active && root.boundingComponent)
                DragHelper.dimensions = dragItem.mapToItem(root.boundingComponent, 0, 0, dragItem.width,
                                                           dragItem.height)
        }
        drag.onActiveChanged: {
            if (drag.active)
                dragItem.Drag.active = true
            DragHelper.dragging = drag.active
        }
        onReleased: {
            if (!root.dragEnabled)
                return
            if (root.editorObject) {
                root.editorObject.setStandardMouseCursor()
                root.editorObject.unhideMouseCursor()
            }
            if (dragItem.Drag.active)
                dragItem.Drag.drop()
            dragItem.visible = false
            dragItem.parent = root
            DragHelper.dragging = false
            root.dragging = false
        }
    }

    Item {
        id: dragItem

        property bool dropTarget: false
        property bool dropTargetValid: false
        property int modulationParameterIndex: -1
        readonly property var dragSourceQComponentUI: root.qComponentUI

        objectName: "dragItem"
        width: symbol.width
        height: symbol.height
        visible: false
        Drag.keys: root.keys
        Drag.source: dragItem
        Drag.hotSpot.x: width + root.dragItemOffset
        Drag.hotSpot.y: height - root.dragItemOffset
        Drag.onActiveChanged: {
            if (Drag.active && root.boundingComponent) {
                const p = mapToItem(root.boundingComponent, 0, 0)
                parent = root.boundingComponent
                x = p.x
                y = p.y
            }
        }

        Circle {
            anchors.fill: parent
            color: root.foregroundColor
            visible: !(dragItem.dropTarget && !dragItem.dropTargetValid)

            FlatMesh {
                anchors.fill: parent
                source: root.modifierIconSource
                color: root.backgroundColor
                visible: root.modifierIconSource !== ""
            }
            Text {
                id: dragText

                anchors.centerIn: parent
                visible: root.modifierIconSource === ""
                text: root.dragIconText
                color: root.backgroundColor
            }
        }

        Circle {
            objectName: "invalidDrop"
            anchors.fill: parent
            color: root.foregroundColor
            visible: dragItem.dropTarget && !dragItem.dropTargetValid

            FlatMesh {
                anchors.fill: parent
                source: root.invalidDropIconSource
                color: root.backgroundColor
            }
        }
    }
}
