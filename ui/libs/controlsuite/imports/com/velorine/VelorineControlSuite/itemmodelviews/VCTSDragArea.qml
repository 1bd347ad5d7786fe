import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.VelorineControlSuite.itemmodelviews 1.0

// The mouse area under a list or grid view: turns presses, releases and
// double clicks on rows into selection calls and item signals, and starts
// drags of the pressed item. Presses are taken here rather than by the
// delegates, which the view may destroy while it scrolls during a press.
// A press on a mouse area inside a delegate starts no drag and changes no
// selection.
MouseArea {
    id: root

    property VCTSDragTarget dragTarget: null
    // A drag of the target is under way.
    property bool dragging: false
    property VCTSListDragOptions dragOptions: null
    // The list or grid view (positions map to its content item).
    property Item itemModelView: null
    // The selection behaviour.
    property var selection: null

    signal requestActiveFocus(int focusReason)
    signal itemClicked(int index, int mouseButton, int mouseModifier)
    signal itemDoubleClicked(int index, int mouseModifier)
    signal itemActivated(int index, int mouseModifier)
    signal positionViewAtIndex(int index)

    objectName: "VCTSListDragArea"
    anchors.fill: parent
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    drag.target: dragging || (dragOptions && dragOptions.enabled && pressedButtons === Qt.LeftButton) ? dragTarget
                                                                                                     : null

    onPressed: {
        const view = root.itemModelView
        if (!view || !view.contentItem) {
            d.pressedIndex = -1
            return
        }
        const point = root.mapToItem(view.contentItem, mouse.x, mouse.y)
        d.pressedIndex = view.indexAt(point.x, point.y)
        if (d.pressedIndex === -1) {
            // Above or below the content: nothing is pressed. Section
            // headers and the spacing between items keep the selection.
            if (root.selection && (point.y < view.originY || point.y > view.originY + view.contentHeight))
                root.selection.deselectAll()
            root.requestActiveFocus(Qt.MouseFocusReason)
            return
        }
        if (root.selection && root.selection.mousePress(d.pressedIndex, mouse.button, mouse.modifiers))
            root.positionViewAtIndex(d.pressedIndex)
        if (!root.dragOptions || !root.dragOptions.enabled) {
            root.requestActiveFocus(Qt.MouseFocusReason)
            return
        }
        const item = view.itemAt(point.x, point.y)
        if (!item)
            return
        item.forceActiveFocus(Qt.MouseFocusReason)
        d.prepareDrag(item, d.pressedIndex)
    }

    onReleased: {
        const index = d.indexAt(mouse.x, mouse.y)
        if (index === -1 || index !== d.pressedIndex)
            return
        if (!root.drag.active && !root.dragging && root.selection
                && root.selection.mouseRelease(index, mouse.button, mouse.modifiers))
            root.positionViewAtIndex(index)
        root.itemClicked(index, mouse.button, mouse.modifiers)
    }

    onDoubleClicked: {
        const index = d.indexAt(mouse.x, mouse.y)
        if (index === -1 || index !== d.pressedIndex)
            return
        root.itemDoubleClicked(index, mouse.modifiers)
        root.itemActivated(index, mouse.modifiers)
    }

    QtObject {
        id: d

        property int pressedIndex: -1

        function indexAt(x, y) {
            const view = root.itemModelView
            if (!view || !view.contentItem)
                return -1
            const point = root.mapToItem(view.contentItem, x, y)
            return view.indexAt(point.x, point.y)
        }

        // The MIME data and image of the drag that may follow. What the
        // options give is only used when it is a map of MIME types.
        function prepareDrag(item, index) {
            const target = root.dragTarget
            if (!target)
                return
            const options = root.dragOptions
            const data = typeof options.mimeDataForItem === "function" ? options.mimeDataForItem(item, index)
                                                                         : undefined
            target.Drag.mimeData = data !== null && typeof data === "object" ? data : ({})
            let imageItem = item
            if (options.delegate) {
                options.delegate.index = index
                options.delegate.count = root.selection ? root.selection.count : 0
                imageItem = options.delegate
            }
            // The image has the item's size in pixels, not scaled for the
            // screen's pixel density.
            imageItem.grabToImage(function(result) {
                if (target)
                    target.Drag.imageSource = result.url
            }, Qt.size(Math.max(1, imageItem.width), Math.max(1, imageItem.height)))
        }
    }
}
