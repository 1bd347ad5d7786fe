import QtQuick 2.12
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The user's coloured collections as a row of swatches; the picked ones
// filter the rack presets. Picking follows the multi-tag rule (Control adds
// or removes, a click picks one, a click on the only picked one unpicks it).
GlimmarColorIndicatorButtonGroup {
    id: root

    property BrowserUserSpacesViewModel model: null

    BrowserMultiTagSelectionModelHelper {
        id: selection

        selectionModel: root.model ? root.model.selectionModel : null
    }

    Repeater {
        model: root.model ? root.model.userSpaces : null

        GlimmarColorIndicatorButton {
            id: swatch

            readonly property int row: index

            objectName: "UserSpaceSwatch"
            color: display ? display.color : "transparent"
            checked: selection.isSelected(row)
            onToggled: {
                selection.select(row, modifiers)
                checked = Qt.binding(function () { return selection.isSelected(swatch.row) })
            }
        }
    }
}
