import QtQuick 2.12
import QtQuick.Controls 2.12 as QQC
import QtQml.Models 2.12
import QtTest 1.2
import AmporaTest 1.0
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's lists, grids, drag image, drop marker and menus:
// item tints and emphasis by state, the drag badge, the grid's one scroll
// bar, flicking of tall menus and the menu items' paddings.
Item {
    id: root

    width: 500
    height: 400

    TestItemModel {
        id: rows

        rows: 20
    }

    ItemSelectionModel {
        id: selectionModel

        model: rows
    }

    GlimmarList {
        id: list

        width: 150
        height: 200
        model: rows
        selection: selectionModel
        delegate: GlimmarTextListItem {
            width: ListView.view.width
            text: display
        }
    }

    GlimmarGrid {
        id: grid

        x: 200
        width: 200
        height: 100
        cellWidth: 50
        cellHeight: 50
        model: rows
        delegate: GlimmarGridItem {
            width: 50
            height: 50
        }
    }

    Item {
        id: narrowParent

        x: 200
        y: 150
        width: 100
        height: 60

        GlimmarListDragDelegate {
            id: dragImage

            text: "row 1"
            visible: true
        }
    }

    GlimmarMenu {
        id: menu

        QQC.Action {
            id: saveAction

            text: "Save"
            checkable: true
            checked: true
            shortcut: "Ctrl+S"
        }

        GlimmarMenuItem {
            id: plainItem

            text: "Rename"
        }

        GlimmarMenuSeparator {
            id: separator
        }

        GlimmarMenuItem {
            id: disabledItem

            text: "Delete"
            enabled: false
        }
    }

    GlimmarMenu {
        id: emptyMenu
    }

    Component {
        id: menuItemComponent

        GlimmarMenuItem {}
    }

    Component {
        id: menuComponent

        GlimmarMenu {}
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarListsAndGrids"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function row(index) {
            var item = list.itemAt(10, index * 24 + 12)
            verify(item, "row " + index)
            return item
        }

        function tintOf(item) {
            return item.background.children[0].color
        }

        function init() {
            selectionModel.clear()
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_itemStates_data() {
            return [
                { tag: "plain", select: false, hover: false, enabled: true, tint: 0, emphasis: Glimmar.Emphasis.Low },
                { tag: "hovered", select: false, hover: true, enabled: true, tint: 0.06,
                  emphasis: Glimmar.Emphasis.Medium },
                { tag: "selected", select: true, hover: false, enabled: true, tint: 0.12,
                  emphasis: Glimmar.Emphasis.High },
                { tag: "selected and hovered", select: true, hover: true, enabled: true, tint: 0.12,
                  emphasis: Glimmar.Emphasis.High },
                { tag: "selected and disabled", select: true, hover: true, enabled: false, tint: 0,
                  emphasis: Glimmar.Emphasis.Sub }
            ]
        }

        function test_itemStates(data) {
            var item = row(2)
            compare(item.height, 24)
            item.enabled = data.enabled
            if (data.select)
                selectionModel.select(rows.rowIndex(2), ItemSelectionModel.Select)
            if (data.hover)
                mouseMove(item, 20, 12)
            compare(item.emphasis, data.emphasis, "emphasis")
            compare(item.contentItem.emphasis, data.emphasis, "text emphasis")
            checkColor(tintOf(item), Qt.rgba(1, 1, 1, data.tint), "tint")
            item.enabled = true
        }

        function test_itemFocusFrameOnTabOnly() {
            var item = row(0)
            item.forceActiveFocus(Qt.TabFocusReason)
            checkColor(item.background.border.color, Qt.rgba(1, 1, 1, 0.92), "tab focus")
            grid.forceActiveFocus()
            verify(!item.activeFocus)
            item.forceActiveFocus(Qt.MouseFocusReason)
            checkColor(item.background.border.color, Qt.rgba(0, 0, 0, 0), "mouse focus")
        }

        function test_listScrollBarAndDropMarker() {
            verify(list.scrollBar)
            compare(list.scrollBar.small, false)
            var marker = list.drag.dropIndicator
            compare(marker.objectName, "GlimmarListDropIndicator")
            compare(marker.width, list.width)
            compare(marker.state, "Horizontal")
            compare(marker.children[0].width, 8, "ring")
            compare(marker.children[1].height, 2, "line")
            marker.orientation = Qt.Vertical
            compare(marker.state, "Vertical")
            compare(marker.children[0].width, 4)
            compare(marker.children[1].width, 2)
            marker.orientation = Qt.Horizontal
        }

        function test_gridShowsOneScrollBarAcrossItsFlow() {
            compare(grid.flowsTopToBottom, false)
            verify(grid.verticalScrollBar.visible, "left to right: the vertical bar")
            verify(!grid.horizontalScrollBar.visible)
            grid.flow = GridView.FlowTopToBottom
            tryVerify(function () { return grid.horizontalScrollBar.visible }, 1000, "top to bottom: the horizontal bar")
            verify(!grid.verticalScrollBar.visible)
            compare(grid.drag.dropIndicator.width, 50)
            compare(grid.drag.dropIndicator.height, 50)
            grid.flow = GridView.FlowLeftToRight
        }

        function test_dragImage_data() {
            return [
                { tag: "one entry", count: 1, badge: 0 },
                { tag: "three entries", count: 3, badge: 1 }
            ]
        }

        function test_dragImage(data) {
            dragImage.text = "row 1"
            dragImage.count = data.count
            var badge = dragImage.children[2]
            compare(badge.opacity, data.badge)
            compare(badge.count, data.count)
            compare(dragImage.height, 32 + badge.height / 2)
            waitForRendering(dragImage)
            var image = grabImage(narrowParent)
            // The pill's left end, beside the count.
            var corner = image.pixel(dragImage.width - badge.width + 3, badge.height / 2)
            if (data.badge)
                verify(root.near(corner, "#FB413E", 0.05), "the red badge: " + corner)
            else
                verify(!root.near(corner, "#FB413E", 0.05), "no badge: " + corner)
        }

        function test_dragLabelIsCutToTheList() {
            dragImage.text = "a label much wider than the hundred pixels of its list"
            var label = dragImage.children[1]
            var badge = dragImage.children[2]
            compare(dragImage.width, narrowParent.width + badge.width / 2)
            verify(label.truncated, "elided")
            dragImage.text = "row 1"
        }

        function test_nullModel() {
            list.model = null
            compare(list.contentItem.children.length >= 0, true)
            list.model = rows
            verify(row(0))
        }
    }

    TestCase {
        name: "GlimmarMenus"
        when: windowShown

        function cleanup() {
            menu.close()
            emptyMenu.close()
        }

        function test_itemPaddings() {
            menu.open()
            tryCompare(menu, "opened", true)
            var saveItem = menu.itemAt(0)
            compare(saveItem.text, "Save")
            verify(saveItem.checkable && saveItem.checked)
            var row = saveItem.indicator
            var checkmark = findChild(saveItem, "Checkmark")
            var shortcut = findChild(saveItem, "ShortcutText")
            verify(checkmark.visible)
            verify(shortcut.visible)
            compare(shortcut.text, "Ctrl+S", "the platform's native text")
            compare(row.x + row.width, saveItem.width - 8, "8 pixels in from the right edge")
            compare(saveItem.rightPadding, 4 + row.width)
            compare(saveItem.leftPadding, 10)

            compare(plainItem.leftPadding, 10)
            compare(plainItem.rightPadding, 10)
            verify(!findChild(plainItem, "Checkmark").visible)
            compare(plainItem.emphasis, Glimmar.Emphasis.High)
            compare(disabledItem.emphasis, Glimmar.Emphasis.Sub)
            compare(separator.height, 8)
            compare(menu.background.implicitWidth, 156)
            compare(menu.topPadding, 4)
        }

        function test_tallMenusFlick() {
            var tall = createTemporaryObject(menuComponent, root)
            for (var i = 0; i < 50; ++i)
                tall.addItem(menuItemComponent.createObject(null, { "text": "Entry " + i }))
            tall.open()
            tryCompare(tall, "opened", true)
            var view = tall.contentItem
            tryVerify(function () { return view.contentHeight > root.height }, 1000, "taller than the window")
            verify(view.interactive, "taller than its window: flickable")
            var indicator = view.QQC.ScrollIndicator.vertical
            verify(indicator, "a scroll indicator")
            verify(indicator.size < 1)
            view.flick(0, -3000)
            tryVerify(function () { return view.contentY > 0 }, 2000, "flicked")
            tryVerify(function () { return indicator.contentItem.opacity > 0 }, 2000, "indicator shown")
            tall.close()

            menu.open()
            tryCompare(menu, "opened", true)
            verify(!menu.contentItem.interactive, "a short menu does not flick")
        }

        function test_emptyMenuOpens() {
            emptyMenu.open()
            tryCompare(emptyMenu, "opened", true)
            compare(emptyMenu.count, 0)
            compare(emptyMenu.contentItem.interactive, false)
        }
    }
}
