import QtQuick 2.12
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The tags of one cloud as chips that wrap over as many lines as needed.
// A chip is checked while its tag is selected; clicking it asks the
// selection object to change the selection (the default object changes
// nothing).
Flow {
    id: root

    property BrowserTagCloudViewModel model: null
    property BrowserSelectionModelHelper selectionHelper: BrowserSelectionModelHelper {}

    spacing: Glimmar.dimensions.spacing.small

    Binding {
        target: root.selectionHelper
        property: "selectionModel"
        value: root.model ? root.model.selectionModel : null
        when: root.selectionHelper !== null
    }

    Repeater {
        model: root.model ? root.model.tags : null

        GlimmarTag {
            id: tag

            readonly property int row: index

            text: model.display !== undefined && model.display !== null ? String(model.display) : ""
            checked: root.selectionHelper ? root.selectionHelper.isSelected(row) : false
            onToggled: {
                if (root.selectionHelper)
                    root.selectionHelper.select(row, modifiers)
                // The selection decides: show it, not the click.
                checked = Qt.binding(function () {
                    return root.selectionHelper ? root.selectionHelper.isSelected(tag.row) : false
                })
            }
        }
    }
}
