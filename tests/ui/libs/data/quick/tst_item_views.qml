import QtQuick 2.12
import QtQml.Models 2.12
import QtTest 1.2
import AmporaTest 1.0
import com.velorine.VelorineControlSuite 1.0
import com.velorine.VelorineControlSuite.itemmodelviews 1.0

// The list and grid documents over a QStandardItemModel and an
// ItemSelectionModel: mouse and key selection, the item signals, drops with
// their index and indicator, the grid's stride, and the drop area's
// automatic scrolling.
Item {
    id: root

    width: 600
    height: 500

    TestItemModel {
        id: rows

        rows: 10
    }

    ItemSelectionModel {
        id: selectionModel

        model: rows
    }

    VCTSList {
        id: list

        width: 200
        height: 200
        model: rows
        selection: selectionModel
        selectionMode: VCTSList.MultiSelection
        delegate: VCTSListItem {
            width: ListView.view.width
            height: 20
        }
    }

    // Without a selection model.
    VCTSList {
        id: bareList

        x: 0
        y: 250
        width: 200
        height: 100
        model: rows
        delegate: VCTSListItem {
            width: ListView.view.width
            height: 20
        }
    }

    TestItemModel {
        id: fewRows

        rows: 5
    }

    ItemSelectionModel {
        id: fewSelection

        model: fewRows
    }

    VCTSList {
        id: dropList

        property var received: null

        x: 250
        width: 200
        height: 200
        model: fewRows
        selection: fewSelection
        delegate: VCTSListItem {
            width: ListView.view.width
            height: 20
        }
        drag.dropIndicator: VCTSDropIndicator {
            id: listIndicator

            height: 2
        }
        drag.delegate: VCTSListDragDelegate {
            id: dragImage

            width: 40
            height: 10
        }
        // What arrives is the drop event itself (an internal drag carries
        // its source and keys).
        onDropped: received = { "index": index, "source": drop.source, "keys": drop.keys.slice(),
                                "proposed": drop.proposedAction }
    }

    VCTSGrid {
        id: grid

        x: 250
        y: 250
        width: 250
        height: 200
        cellWidth: 100
        cellHeight: 50
        model: rows
        selection: ItemSelectionModel {
            model: rows
        }
        delegate: VCTSGridItem {
            width: 100
            height: 50
        }
        drag.dropIndicator: VCTSDropIndicator {
            id: gridIndicator
        }
    }

    // A stand-in view that records what the drop area asks of it.
    Item {
        id: fakeView

        property bool atYBeginning: false
        property bool atYEnd: false
        property bool atXBeginning: false
        property bool atXEnd: false
        property real contentX: 0
        property var flicks: []
        property int returns: 0
        property Item contentItem: Item {}

        function itemAt(x, y) { return null }
        function indexAt(x, y) { return -1 }
        function flick(x, y) { flicks = flicks.concat([[x, y]]) }
        function cancelFlick() {}
        function returnToBounds() { returns += 1 }
    }

    VCTSDropArea {
        id: bareDropArea

        x: 0
        y: 380
        width: 200
        height: 100
        itemModelView: fakeView
        orientation: Qt.Vertical
        velocity: 400
        autoScrollBorderSize: 12
        dropIndicator: VCTSDropIndicator {
            id: bareIndicator
        }
    }

    // An internal drag moved over the views by setting its position.
    Item {
        id: dragSource

        width: 1
        height: 1
        Drag.dragType: Drag.Internal
        Drag.keys: ["text/plain"]
        Drag.mimeData: { "text/plain": "moved row" }
    }

    SignalSpy {
        id: clickedSpy

        target: list
        signalName: "itemClicked"
    }

    SignalSpy {
        id: rightClickedSpy

        target: list
        signalName: "itemRightClicked"
    }

    SignalSpy {
        id: activatedSpy

        target: list
        signalName: "itemActivated"
    }

    SignalSpy {
        id: droppedSpy

        target: dropList
        signalName: "dropped"
    }

    TestCase {
        name: "ItemViews"
        when: windowShown

        function init() {
            selectionModel.clear()
            fewSelection.clear()
            clickedSpy.clear()
            rightClickedSpy.clear()
            activatedSpy.clear()
            droppedSpy.clear()
            dropList.received = null
            dragSource.Drag.active = false
            fakeView.flicks = []
            fakeView.atYBeginning = false
            fakeView.returns = 0
            bareDropArea.autoScrollBorderSize = 12
        }

        function selectedRows() {
            return selectionModel.selectedIndexes.map(function(index) { return index.row }).sort()
        }

        function dragTo(x, y) {
            dragSource.x = x
            dragSource.y = y
            dragSource.Drag.active = true
        }

        function test_clickSelectsAndSignals() {
            mouseClick(list, 50, 50)
            compare(selectedRows(), [2])
            compare(list.currentIndex, 2)
            compare(clickedSpy.count, 1)
            compare(clickedSpy.signalArguments[0][0], 2)
            verify(list.currentItem.selected)
            verify(list.currentItem.current)
            mouseClick(list, 50, 90, Qt.LeftButton, Qt.ShiftModifier)
            compare(selectedRows(), [2, 3, 4])
            compare(list.currentIndex, 2)
        }

        function test_pressAndReleaseOnDifferentRowsIsNoClick() {
            mousePress(list, 50, 50)
            mouseRelease(list, 50, 70)
            compare(clickedSpy.count, 0)
            compare(selectedRows(), [])
        }

        function test_rightClickEmitsOnlyItsOwnSignal() {
            mouseClick(list, 50, 70, Qt.RightButton, Qt.ControlModifier)
            compare(rightClickedSpy.count, 1)
            compare(rightClickedSpy.signalArguments[0][0], 3)
            compare(rightClickedSpy.signalArguments[0][1] & Qt.ControlModifier, Qt.ControlModifier)
            compare(clickedSpy.count, 0)
        }

        function test_pressBelowTheContentClearsTheSelection() {
            rows.rows = 5
            tryCompare(list, "contentHeight", 100)
            selectionModel.select(rows.rowIndex(1), ItemSelectionModel.Select)
            mouseClick(list, 50, 150)
            compare(selectedRows(), [])
            verify(list.activeFocus)
            rows.rows = 10
        }

        function test_enterActivatesTheCurrentRow() {
            selectionModel.setCurrentIndex(rows.rowIndex(3), ItemSelectionModel.ClearAndSelect)
            compare(list.currentIndex, 3)
            list.forceActiveFocus()
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 3)
            compare(activatedSpy.signalArguments[0][1] & Qt.ShiftModifier, Qt.ShiftModifier)
        }

        function test_arrowKeysMoveTheSelection() {
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(selectedRows(), [0])
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            compare(selectedRows(), [0, 1, 2])
            compare(list.currentIndex, 0)
            // Without Shift the cursor leaves from the run's moving end.
            keyClick(Qt.Key_Up)
            compare(selectedRows(), [1])
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selectedRows().length, 10)
        }

        function test_withoutASelectionModelNothingHappens() {
            compare(bareList.currentIndex, -1)
            bareList.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(bareList.currentIndex, -1)
            mouseClick(bareList, 50, 30)
            compare(bareList.currentIndex, -1)
        }

        function test_selectAllOnlyWithMultiSelectionAndFocus() {
            list.selectionMode = VCTSList.SingleSelection
            list.forceActiveFocus()
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selectedRows(), [])
            list.selectionMode = VCTSList.MultiSelection
            bareList.forceActiveFocus()
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selectedRows(), [])
        }

        function test_dropAtAnItemsCentre() {
            // Row 2 spans 40..60: at its centre the line shows above it and
            // the drop goes below it.
            dragTo(dropList.x + 50, 50)
            tryCompare(listIndicator, "visible", true)
            compare(listIndicator.orientation, Qt.Horizontal)
            compare(listIndicator.y, 40 - listIndicator.height / 2)
            compare(listIndicator.x, 0)
            compare(listIndicator.width, 200)
            compare(dragSource.Drag.drop(), Qt.MoveAction)
            compare(droppedSpy.count, 1)
            compare(dropList.received.index, 3)
            compare(dropList.received.source, dragSource)
            compare(dropList.received.keys.length, 1)
            compare(dropList.received.keys[0], "text/plain")
            compare(dropList.received.proposed, Qt.MoveAction)
            verify(!listIndicator.visible)
        }

        function test_dropInTheUpperHalfInsertsBefore() {
            dragTo(dropList.x + 50, 45)
            compare(dragSource.Drag.drop(), Qt.MoveAction)
            compare(dropList.received.index, 2)
        }

        function test_dropBelowTheLastItemIsRefused() {
            dragTo(dropList.x + 50, 150)
            compare(dragSource.Drag.drop(), Qt.IgnoreAction)
            compare(droppedSpy.count, 0)
        }

        function test_dropOfOtherTypesIsRefused() {
            dropList.drag.acceptedKeys = ["application/x-ampora-row"]
            dragTo(dropList.x + 50, 50)
            compare(dragSource.Drag.drop(), Qt.IgnoreAction)
            compare(droppedSpy.count, 0)
            dropList.drag.acceptedKeys = []
        }

        function test_emptyDropStillGivesTheIndex() {
            dragSource.Drag.keys = []
            dragSource.Drag.mimeData = {}
            dragTo(dropList.x + 50, 5)
            compare(dragSource.Drag.drop(), Qt.MoveAction)
            compare(dropList.received.index, 0)
            compare(dropList.received.keys.length, 0)
            dragSource.Drag.keys = ["text/plain"]
            dragSource.Drag.mimeData = { "text/plain": "moved row" }
        }

        function test_pressPreparesTheDrag() {
            const target = findChild(dropList, "VCTSListDragTarget")
            verify(target)
            dropList.drag.enabled = true
            dropList.drag.mimeDataForItem = function(item, index) { return { "text/plain": "row " + index } }
            mousePress(dropList, 50, 30, Qt.LeftButton, Qt.ControlModifier)
            compare(target.Drag.mimeData["text/plain"], "row 1")
            compare(dragImage.index, 1)
            compare(dragImage.count, 1)
            tryVerify(function() { return String(target.Drag.imageSource) !== "" })
            mouseRelease(dropList, 50, 30, Qt.LeftButton, Qt.ControlModifier)
            verify(!target.dragging)
            verify(!target.visible)

            // Options giving something other than a map of MIME types.
            dropList.drag.mimeDataForItem = function(item, index) { return "not a map" }
            mousePress(dropList, 50, 50)
            compare(Object.keys(target.Drag.mimeData).length, 0)
            mouseRelease(dropList, 50, 50)
            dropList.drag.mimeDataForItem = null
            mousePress(dropList, 50, 50)
            compare(Object.keys(target.Drag.mimeData).length, 0)
            mouseRelease(dropList, 50, 50)
            dropList.drag.enabled = false
        }

        function test_gridStrideAndIndicatorFollowItsWidth() {
            compare(grid.selectionBehaviour.selectionStride, 2)
            compare(gridIndicator.orientation, Qt.Vertical)
            grid.width = 150
            compare(grid.selectionBehaviour.selectionStride, 1)
            compare(gridIndicator.orientation, Qt.Horizontal)
            grid.width = 400
            compare(grid.selectionBehaviour.selectionStride, 4)
            grid.selection.setCurrentIndex(rows.rowIndex(1), ItemSelectionModel.ClearAndSelect)
            grid.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(grid.currentIndex, 5)
            grid.width = 250
        }

        function test_autoScrollNearTheTopEdge() {
            // 3 pixels from the top of a 12-pixel border at 400 px/s.
            dragTo(0, bareDropArea.y + 3)
            tryVerify(function() { return fakeView.flicks.length >= 2 })
            verify(bareDropArea.scrolling)
            verify(!bareIndicator.visible)
            for (let i = 0; i < fakeView.flicks.length; ++i)
                compare(fakeView.flicks[i], [0, 300])
            fakeView.atYBeginning = true
            verify(!bareDropArea.scrolling)
            verify(fakeView.returns > 0)
            verify(bareIndicator.visible)
        }

        function test_noAutoScrollWithoutABorder() {
            bareDropArea.autoScrollBorderSize = 0
            dragTo(0, bareDropArea.y)
            wait(100)
            verify(!bareDropArea.scrolling)
            compare(fakeView.flicks, [])
            verify(bareIndicator.visible)
        }
    }
}
