import QtQuick 2.15
import QtQml.Models 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The list of presets of a browser page: one `BrowserResultItem` per result
// of its model (a `BrowserListModel`), several selectable, a right-click
// menu, Space to click and Return or a double click to load a row. It
// restores the model's scroll position when the model asks, brings the
// current row to the top when the model asks, and keeps the current row in
// view while its height changes.
GlimmarList {
    id: root

    property bool orderVisible: false
    property bool userSpacesVisible: false
    readonly property int resultsCount: rows.rowCount

    // A row was activated (Return, Enter, double click).
    signal loadResult(int index, int modifiers)

    // Clicks row `row` as the mouse would, with `modifiers`.
    function clickRow(row, modifiers) {
        if (row < 0 || row >= resultsCount || !selectionBehaviour)
            return
        selectionBehaviour.mousePress(row, Qt.LeftButton, modifiers)
        selectionBehaviour.mouseRelease(row, Qt.LeftButton, modifiers)
        itemClicked(row, modifiers)
    }

    selectionMode: VCTSList.MultiSelection
    // Rows scrolled out are kept for the rows scrolled in: long lists move
    // by whole pages without making their rows again.
    reuseItems: true

    delegate: BrowserResultItem {
        width: ListView.view ? ListView.view.width : 0
        orderVisible: root.orderVisible
        userSpacesVisible: root.userSpacesVisible
        Keys.onSpacePressed: {
            root.clickRow(index, event.modifiers)
            event.accepted = true
        }
        Keys.onReturnPressed: {
            root.itemActivated(index, event.modifiers)
            event.accepted = true
        }
        Keys.onEnterPressed: {
            root.itemActivated(index, event.modifiers)
            event.accepted = true
        }
    }

    onItemActivated: loadResult(index, modifiers)
    onItemRightClicked: contextMenu.popup()
    onContentYChanged: d.storeScrollPosition()
    onHeightChanged: d.keepCurrentRowVisible()

    ItemModelInfo {
        id: rows

        model: d.itemModel
    }

    BrowserNoResults {
        objectName: "NoResults"
        anchors.centerIn: parent
        visible: root.resultsCount === 0
    }

    BrowserResultContextMenu {
        id: contextMenu

        objectName: "ResultContextMenu"
        width: 128
        model: d.listModel ? d.listModel.contextMenuViewModel : null
    }

    Connections {
        target: d.listModel
        ignoreUnknownSignals: true

        function onScrollPositionChanged() { d.restoreScrollPosition() }
        function onCurrentItemPositionChanged() { d.showCurrentRowAtTop() }
    }

    QtObject {
        id: d

        // The model as an item model and as the browser's list model (null
        // when it is something else).
        readonly property var itemModel: root.model && root.model.rowCount !== undefined ? root.model : null
        readonly property var listModel: itemModel && itemModel.scrollPosition !== undefined ? itemModel : null
        property real previousHeight: 0
        property bool restoring: false

        function currentRow() {
            return root.selection && root.selection.currentIndex.valid ? root.selection.currentIndex.row : -1
        }

        function maximumContentY() {
            return Math.max(root.contentHeight - root.height, 0) + root.originY
        }

        function restoreScrollPosition() {
            if (!listModel)
                return
            root.forceLayout()
            var position = Number(listModel.scrollPosition)
            if (!isFinite(position))
                position = 0
            restoring = true
            root.contentY = Math.min(Math.max(position + root.originY, root.originY), maximumContentY())
            restoring = false
            storeScrollPosition()
        }

        function storeScrollPosition() {
            if (listModel)
                listModel.scrollPosition = root.contentY - root.originY
        }

        function showCurrentRowAtTop() {
            var row = currentRow()
            if (row >= 0) {
                root.forceLayout()
                root.positionViewAtIndex(row, ListView.Beginning)
            }
        }

        function keepCurrentRowVisible() {
            var row = currentRow()
            if (row >= 0 && previousHeight > 0) {
                var top = root.indexAt(0, root.contentY)
                var bottom = root.indexAt(0, root.contentY + previousHeight)
                if (bottom < 0)
                    bottom = root.resultsCount - 1
                if (top >= 0 && row >= top && row <= bottom)
                    root.positionViewAtIndex(row, ListView.Contain)
            }
            previousHeight = root.height
        }
    }
}
