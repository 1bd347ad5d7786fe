import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQml.Models 2.12
import com.velorine.Glimmar 1.0

// One group of component tiles (pinned or not) in two columns. A click or
// Space selects a tile, a double click, Return or Enter loads it.
GridLayout {
    id: root

    property alias model: repeater.model
    property BrowserSelectionModelHelper selectionHelper: null
    property bool pinned: false
    readonly property int count: repeater.count
    property Item visualFocusItem: null

    signal loadComponent(var item)
    signal pinTile(var name, bool pin)
    signal dragStarted()
    signal dragFinished()

    function itemAt(index) {
        return repeater.itemAt(index)
    }

    columns: 2
    columnSpacing: Glimmar.dimensions.spacing.extraSmall
    rowSpacing: Glimmar.dimensions.spacing.extraSmall

    Repeater {
        id: repeater

        Tile {
            id: tile

            readonly property int row: index
            // What loading hands on: `modelData` is the component's name.
            readonly property var delegateModel: ({ modelData: componentName, index: row })

            objectName: "component-tile-" + index
            implicitWidth: (root.width - root.columnSpacing) / 2
            // Both columns share the width equally.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            componentName: model.display !== undefined && model.display !== null ? String(model.display) : ""
            selected: root.selectionHelper ? root.selectionHelper.isSelected(row) : false
            pinned: root.pinned

            onClicked: {
                if (root.selectionHelper)
                    root.selectionHelper.select(row, Qt.NoModifier)
            }
            onDoubleClicked: root.loadComponent(tile.delegateModel)
            onPin: root.pinTile(componentName, pin)
            onDragStarted: root.dragStarted()
            onDragFinished: root.dragFinished()
            onVisualFocusChanged: {
                if (visualFocus)
                    root.visualFocusItem = tile
                else if (root.visualFocusItem === tile)
                    root.visualFocusItem = null
            }
            Keys.onSpacePressed: {
                if (root.selectionHelper)
                    root.selectionHelper.select(row, Qt.NoModifier)
            }
            Keys.onReturnPressed: root.loadComponent(tile.delegateModel)
            Keys.onEnterPressed: root.loadComponent(tile.delegateModel)
        }
    }
}
