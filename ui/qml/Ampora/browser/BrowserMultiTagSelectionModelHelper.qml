import QtQml 2.12
import QtQml.Models 2.12

// The selection of a tag cloud in which several tags can be picked: a
// Control-click toggles the tag and keeps the others; a plain click on the
// only selected tag deselects it; any other plain click selects only the
// clicked tag.
BrowserSelectionModelHelper {
    toSelectionCommand: function (index, selectionModel, modifiers) {
        if (modifiers & Qt.ControlModifier)
            return ItemSelectionModel.Toggle
        var selected = selectionModel.selectedIndexes
        if (selected.length === 1 && selected[0].row === index.row && selected[0].column === index.column)
            return ItemSelectionModel.Deselect
        return ItemSelectionModel.ClearAndSelect
    }
}
