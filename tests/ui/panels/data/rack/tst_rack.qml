import QtQuick 2.15
import QtTest 1.2
import DragHelper 1.0
import "qrc:/Ampora/rack"

// The rack view over the M1 rack (VE Dor with its cabinet): the column of
// component views with their frames, selection, the remove gesture, the
// rack's own clicks and the header.
Item {
    id: window

    width: 800
    height: 760

    Column {
        RackHeader {
            id: header

            width: 768
        }
        Rack {
            id: rack

            height: 700
        }
    }

    SignalSpy {
        id: scrollToTopSpy

        target: header
        signalName: "scrollToTop"
    }

    TestCase {
        name: "Rack"
        when: windowShown

        function views() {
            const list = []
            const children = rack.componentColumn.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].qComponentUI !== undefined && children[i].visible)
                    list.push(children[i])
            }
            return list
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function init() {
            qRack.resetComponentSelection()
            rackProbe.reset()
            for (const view of views())
                view.qComponentUI.viewMode = 1
            waitForRendering(rack)
        }

        function test_1_columnOfFrames() {
            const list = views()
            verify(list.length >= 2, "the amplifier and the cabinet have views")
            for (const view of list) {
                compare(view.width, 726)
                verify(view.rackComponent, "each view loaded its panel document")
                compare(view.height, view.rackComponent.height)
                compare(view.rackComponent.componentButtons.width, 22)
            }
            // The column's left inner margin and the gap between views.
            compare(list[0].x, 12)
            compare(list[1].y, list[0].y + list[0].height + 2)
        }

        function test_2_viewModes() {
            const view = views()[0]
            const frame = view.rackComponent
            const panel = view.qComponentUI
            compare(frame.state, "mid")
            compare(frame.height, 85)
            panel.viewMode = 0
            compare(frame.state, "small")
            compare(frame.height, 39)
            compare(view.height, 39)
            verify(!frame.rowMid.visible)
            verify(!frame.componentPresetBrowser.visible)
            compare(frame.logoArea.height, 39)
            compare(frame.logoArea.item.logoScaleOffset, 0.5)
            panel.viewMode = 1
            verify(frame.rowMid.visible)
            verify(frame.componentPresetBrowser.visible)
            compare(frame.logoArea.item.logoScaleOffset, 0.7)
        }

        function test_3_clickSelectsAndMarksTheButtonColumn() {
            const list = views()
            const frame = list[0].rackComponent
            mouseClick(list[0], 60, 30)
            verify(list[0].qComponentUI.selected)
            verify(Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
            mouseClick(list[1], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            verify(list[0].qComponentUI.selected && list[1].qComponentUI.selected)
            // A left click on the empty rack below the views clears it.
            mouseClick(rack, 300, 680)
            verify(!list[0].qComponentUI.selected && !list[1].qComponentUI.selected)
            verify(!Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
        }

        function test_4_rightClicks() {
            const list = views()
            mouseClick(list[1], 60, 30, Qt.RightButton)
            verify(list[1].qComponentUI.selected, "a right click selects the unselected panel")
            compare(rackProbe.menus, 1)
            compare(rackProbe.menuPanel, list[1].qComponentUI)
            mouseClick(rack, 300, 680, Qt.RightButton)
            compare(rackProbe.menus, 2)
            compare(rackProbe.menuPanel, null)
        }

        function dragBy(view, dx, steps) {
            mousePress(view, 60, 30)
            for (let i = 1; i <= steps; ++i)
                mouseMove(view, 60 + dx * i / steps, 30)
            return view.dragImage
        }

        function test_5_dragOutRemovesTheSelection() {
            const view = views()[1]
            const rows = qRack.rowCount
            const image = dragBy(view, 80, 8)
            verify(image.dragActive)
            verify(!view.isDraggedOut, "80 px to the right is no removal")
            mouseRelease(view, 140, 30)
            compare(rackProbe.removals, 0)
            compare(qRack.rowCount, rows)
            compare(DragHelper.dragging, false)

            const image2 = dragBy(view, -80, 8)
            verify(view.isDraggedOut, "80 px to the left is")
            verify(findNamed(image2, "removeSign").visible)
            verify(findNamed(view, "removalDimmer").visible)
            compare(findNamed(image2, "dragOutline").border.width, 4)
            mouseRelease(view, -20, 30)
            compare(rackProbe.removals, 1)
            tryCompare(qRack, "rowCount", rows - 1)
        }

        function test_6_headerToggleAndCollapse() {
            const tuner = findNamed(header, "tunerToggle")
            verify(tuner)
            scrollToTopSpy.clear()
            const wasShown = qRackHeader.tunerVisible
            mouseClick(tuner)
            compare(qRackHeader.tunerVisible, !wasShown)
            compare(scrollToTopSpy.count, wasShown ? 0 : 1)
            mouseClick(tuner)
            compare(qRackHeader.tunerVisible, wasShown)
            compare(scrollToTopSpy.count, wasShown ? 1 : 1)

            compare(header.collapseButton.state, "minimize")
            mouseClick(header.collapseButton)
            compare(rackProbe.minimized, 1)
            compare(header.collapseButton.state, "maximize")
            verify(!header.collapseButton.activeFocus)
        }

        function test_7_screenshot() {
            const list = views()
            list[0].qComponentUI.viewMode = 2
            mouseClick(list[0], 60, 30)
            waitForRendering(rack)
            const image = grabImage(window)
            image.save(testDataDir + "/../../../../build/rack_view.png")
            list[0].qComponentUI.viewMode = 1
        }
    }
}
