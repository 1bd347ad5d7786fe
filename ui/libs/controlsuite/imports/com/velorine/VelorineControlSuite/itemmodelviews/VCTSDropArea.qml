import QtQuick 2.12
import QtQml 2.14
import com.velorine.VelorineControlSuite 1.0

// The area over a list or grid view that accepts drops: it works out the
// insertion index, places the drop indicator between items and scrolls the
// view while the pointer is near its edges. What the drop does (moving or
// copying rows) is up to the receiver of `dropped`, which gets the drop
// event untouched. Sizes in pixels, speeds in pixels per second.
Item {
    id: root

    // The MIME types accepted.
    property alias keys: dropArea.keys
    property Item itemModelView: null
    // The axis of automatic scrolling.
    property int orientation: Qt.Vertical
    readonly property bool scrolling: autoScrollTimer.running
    property Item dropIndicator: null
    // Qt.Horizontal: the indicator is a line between rows; Qt.Vertical: a
    // line between columns.
    property int dropIndicatorOrientation: 0
    // Width of the edge zone that starts automatic scrolling; 0 or less:
    // no automatic scrolling.
    property real autoScrollBorderSize: 0
    property real velocity: 0

    signal dropped(var drop, int index)

    QtObject {
        id: d

        readonly property bool vertical: root.orientation === Qt.Vertical
        // -1 towards the beginning, 1 towards the end, 0 none.
        property real direction: 0
        property real distance: root.width
        readonly property bool atBeginning: !root.itemModelView
                                            || (vertical ? root.itemModelView.atYBeginning
                                                         : root.itemModelView.atXBeginning)
        readonly property bool atEnd: !root.itemModelView
                                      || (vertical ? root.itemModelView.atYEnd : root.itemModelView.atXEnd)
        property real dragX: 0
        property real dragY: 0

        function moved(x, y) {
            dragX = x
            dragY = y
            placeIndicator(x, y)
            const reverse = vertical ? y : x
            const forward = vertical ? root.height - y : root.width - x
            const border = root.autoScrollBorderSize
            // A border of 0 or less (or NaN) would divide the speed by
            // nothing: no automatic scrolling then.
            if (!(border > 0))
                direction = 0
            else if (reverse <= border)
                direction = -1
            else if (forward <= border)
                direction = 1
            else
                direction = 0
            distance = Math.min(reverse, forward)
        }

        function tick() {
            const view = root.itemModelView
            if (!view)
                return
            if (direction === 0) {
                view.cancelFlick()
                return
            }
            // Full speed at the edge, none at the inner side of the zone;
            // positive towards the beginning.
            const speed = -direction * root.velocity * (1 - distance / root.autoScrollBorderSize)
            if (vertical)
                view.flick(0, speed)
            else
                view.flick(speed, 0)
        }

        // The item of the view under a point of this area, with the point
        // in content coordinates; null when there is none.
        function itemUnder(x, y) {
            const view = root.itemModelView
            if (!view || !view.contentItem)
                return null
            const point = root.mapToItem(view.contentItem, x, y)
            const item = view.itemAt(point.x, point.y)
            return item ? { "item": item, "point": point } : null
        }

        function clamp(value, low, high) {
            return Math.min(Math.max(value, low), high)
        }

        // The indicator stays where it is while no item lies under the
        // pointer.
        function placeIndicator(x, y) {
            const indicator = root.dropIndicator
            const under = itemUnder(x, y)
            if (!indicator || !under)
                return
            const view = root.itemModelView
            const item = under.item
            if (root.dropIndicatorOrientation === Qt.Horizontal) {
                const below = under.point.y > item.y + item.height / 2
                const line = view.contentItem.mapToItem(root, item.x, below ? item.y + item.height : item.y)
                const lineX = clamp(line.x, 0, root.width)
                const reduction = lineX === 0 && item.width > 0 ? view.contentX % item.width : 0
                indicator.x = lineX
                indicator.width = Math.min(root.width - lineX, item.width - reduction)
                indicator.y = clamp(line.y, 0, root.height) - indicator.height / 2
            } else if (root.dropIndicatorOrientation === Qt.Vertical) {
                const right = under.point.x > item.x + item.width / 2
                const line = view.contentItem.mapToItem(root, right ? item.x + item.width : item.x, item.y)
                indicator.height = item.height
                indicator.x = clamp(line.x, 0, root.width) - indicator.width / 2
                indicator.y = clamp(line.y, 0, root.height)
            }
        }

        // Drops below or right of an item's centre insert after it. No
        // item under the drop: the drop is refused and nothing is emitted.
        function drop(event) {
            const under = itemUnder(event.x, event.y)
            if (!under) {
                event.accepted = false
                return
            }
            event.accept()
            const item = under.item
            let index = root.itemModelView.indexAt(under.point.x, under.point.y)
            if (root.dropIndicatorOrientation === Qt.Horizontal && under.point.y >= item.y + item.height / 2)
                index += 1
            else if (root.dropIndicatorOrientation === Qt.Vertical && under.point.x >= item.x + item.width / 2)
                index += 1
            root.dropped(event, index)
        }
    }

    DropArea {
        id: dropArea

        anchors.fill: parent
        onEntered: d.moved(drag.x, drag.y)
        onPositionChanged: d.moved(drag.x, drag.y)
        onExited: d.direction = 0
        onDropped: d.drop(drop)
    }

    Timer {
        id: autoScrollTimer

        interval: 32
        repeat: true
        running: dropArea.containsDrag && ((d.direction < 0 && !d.atBeginning) || (d.direction > 0 && !d.atEnd))
        onTriggered: d.tick()
        onRunningChanged: {
            if (running)
                return
            if (root.itemModelView)
                root.itemModelView.returnToBounds()
            if (dropArea.containsDrag)
                d.placeIndicator(d.dragX, d.dragY)
        }
    }

    VCTSItemSlot {
        item: root.dropIndicator
    }

    Binding {
        target: root.dropIndicator
        property: "visible"
        value: dropArea.containsDrag && !autoScrollTimer.running
        when: root.dropIndicator !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.dropIndicator
        property: "orientation"
        value: root.dropIndicatorOrientation
        when: root.dropIndicator !== null
        restoreMode: Binding.RestoreBindingOrValue
    }
}
