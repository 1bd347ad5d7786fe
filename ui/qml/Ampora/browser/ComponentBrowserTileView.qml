import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQml.Models 2.12
import com.velorine.Glimmar 1.0
import BrowserStyle 1.0

// The component tiles: the pinned group above a divider, the other tiles
// below. While `preservingSelectedVisibility` is on, the selected tile is
// kept in view; scrolling by hand switches that off. Pinning a tile from
// the lower group leaves the lower group where it was on screen.
GlimmarScrollView {
    id: root

    property alias pinnedTilesModel: pinnedLayout.model
    property alias unpinnedTilesModel: unpinnedLayout.model
    property alias scrollPosition: flickable.contentY
    property bool preservingSelectedVisibility: false
    readonly property alias pinnedLayout: pinnedLayout
    readonly property alias unpinnedLayout: unpinnedLayout

    signal loadComponent(var item)
    signal pinTile(var name, bool pin)
    signal dragStarted()
    signal dragFinished()

    implicitWidth: flickable.implicitWidth + flickable.anchors.leftMargin + flickable.anchors.rightMargin
    implicitHeight: flickable.implicitHeight + flickable.anchors.topMargin + flickable.anchors.bottomMargin
    horizontalScrollBar: null
    verticalScrollBar: GlimmarScrollBar {
        small: true
        onPressedChanged: {
            if (pressed)
                d.resetPreservation()
        }
    }

    onHeightChanged: d.ensureLater()

    Flickable {
        id: flickable

        objectName: "TileFlickable"
        width: root.width
        height: root.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: root.width
        contentHeight: column.implicitHeight + 2 * Glimmar.dimensions.margin.small
        onMovementStarted: d.resetPreservation()
        onContentHeightChanged: d.keepUnpinnedStill()

        ColumnLayout {
            id: column

            x: BrowserStyle.frame.horizontalPadding - BrowserStyle.tiles.negativeMargins
            y: Glimmar.dimensions.margin.small
            width: root.width - 2 * x
            spacing: 0

            ComponentBrowserTileLayout {
                id: pinnedLayout

                objectName: "PinnedTiles"
                Layout.fillWidth: true
                Layout.minimumWidth: column.width
                pinned: true
                selectionHelper: BrowserSelectionModelHelper {
                    selectionModel: pinnedLayout.model ? pinnedLayout.model.selectionModel : null
                    toSelectionCommand: d.clearAndSelect
                }
                onLoadComponent: root.loadComponent(item)
                onPinTile: d.pin(false, name, pin)
                onDragStarted: root.dragStarted()
                onDragFinished: root.dragFinished()
                onHeightChanged: d.keepUnpinnedStill()
                onVisualFocusItemChanged: d.focusTile(visualFocusItem)
            }

            BrowserDivider {
                objectName: "TileDivider"
                Layout.topMargin: Glimmar.dimensions.spacing.small + BrowserStyle.tiles.negativeMargins
                Layout.bottomMargin: BrowserStyle.tiles.negativeMargins
                visible: pinnedLayout.count > 0 && unpinnedLayout.count > 0
            }

            ComponentBrowserTileLayout {
                id: unpinnedLayout

                objectName: "UnpinnedTiles"
                Layout.fillWidth: true
                pinned: false
                selectionHelper: BrowserSelectionModelHelper {
                    selectionModel: unpinnedLayout.model ? unpinnedLayout.model.selectionModel : null
                    toSelectionCommand: d.clearAndSelect
                }
                onLoadComponent: root.loadComponent(item)
                onPinTile: d.pin(true, name, pin)
                // The group moves once the column has laid out again.
                onYChanged: d.keepUnpinnedStill()
                onDragStarted: root.dragStarted()
                onDragFinished: root.dragFinished()
                onVisualFocusItemChanged: d.focusTile(visualFocusItem)
            }
        }
    }

    // The wheel switches preservation off and scrolls on.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: {
            d.resetPreservation()
            wheel.accepted = false
        }
    }

    Connections {
        target: pinnedLayout.selectionHelper
        function onRevisionChanged() { d.trackSelection(pinnedLayout) }
    }
    Connections {
        target: unpinnedLayout.selectionHelper
        function onRevisionChanged() { d.trackSelection(unpinnedLayout) }
    }
    Connections {
        target: pinnedLayout.model ? pinnedLayout.model.selectionModel : null
        ignoreUnknownSignals: true
        function onSelectionEdited() { d.selectionEdited() }
    }
    Connections {
        target: unpinnedLayout.model ? unpinnedLayout.model.selectionModel : null
        ignoreUnknownSignals: true
        function onSelectionEdited() { d.selectionEdited() }
    }

    onPreservingSelectedVisibilityChanged: d.ensureLater()

    QtObject {
        id: d

        property Item selectedItem: null
        // The unpinned group's y while a pin from it is pending; -1 none.
        property real rememberedUnpinnedY: -1
        property real rememberedContentY: 0

        readonly property var clearAndSelect: function (index, selectionModel, modifiers) {
            return ItemSelectionModel.ClearAndSelect
        }

        onSelectedItemChanged: ensureLater()

        function resetPreservation() {
            root.preservingSelectedVisibility = false
            rememberedUnpinnedY = -1
        }

        function trackSelection(layout) {
            var selection = layout.model ? layout.model.selectionModel : null
            if (!selection || !selection.hasSelection)
                return
            var rows = selection.selectedIndexes
            if (rows.length > 0) {
                var first = rows[0].row
                for (var i = 1; i < rows.length; ++i)
                    first = Math.min(first, rows[i].row)
                selectedItem = layout.itemAt(first)
            }
        }

        function selectionEdited() {
            if (selectedItem)
                root.preservingSelectedVisibility = true
        }

        function focusTile(tile) {
            if (!tile)
                return
            root.preservingSelectedVisibility = false
            ensureInView(tile)
        }

        function ensureLater() {
            Qt.callLater(function () {
                if (root.preservingSelectedVisibility && d.selectedItem)
                    d.ensureInView(d.selectedItem)
            })
        }

        function ensureInView(tile) {
            if (!tile || !tile.parent)
                return
            var top = tile.mapToItem(flickable.contentItem, 0, 0).y
            var bottom = top + tile.height
            var y = flickable.contentY
            var height = flickable.height
            if (top > y && bottom < y + height)
                return
            var target = top < y ? top - column.y : top - height + tile.height + column.y
            var limit = flickable.contentHeight - Math.min(height, flickable.contentHeight)
            flickable.contentY = Math.max(0, Math.min(limit, target))
        }

        function pin(fromUnpinned, name, pinIt) {
            if (fromUnpinned) {
                rememberedUnpinnedY = flickable.contentY > 0 ? unpinnedLayout.y + column.y : -1
                rememberedContentY = flickable.contentY
            }
            else
                rememberedUnpinnedY = -1
            root.preservingSelectedVisibility = true
            root.pinTile(name, pinIt)
        }

        // Puts the lower group back where it was on screen when the pin was
        // asked for; the content may have been cut short meanwhile while
        // the tiles were refilled.
        function keepUnpinnedStill() {
            if (rememberedUnpinnedY <= 0)
                return
            var target = rememberedContentY + unpinnedLayout.y + column.y - rememberedUnpinnedY
            var limit = flickable.contentHeight - Math.min(flickable.height, flickable.contentHeight)
            flickable.contentY = Math.max(0, Math.min(limit, target))
        }
    }
}
