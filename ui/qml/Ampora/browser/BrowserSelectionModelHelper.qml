import QtQml 2.12
import QtQml.Models 2.12

// Reads and changes a browser model's selection for a view that keeps no
// selection of its own. `toSelectionCommand` turns a click (the row's
// model index, the selection model and the keyboard modifiers) into the
// selection command; by default a click changes nothing.
QtObject {
    id: root

    property ItemSelectionModel selectionModel: null
    property var toSelectionCommand: function (index, selectionModel, modifiers) {
        return ItemSelectionModel.NoUpdate
    }

    // Raised whenever what `isSelected` answers may have changed, so that
    // bindings calling it are evaluated again.
    property int revision: 0

    // True when row `rowIndex` (column 0) of the selection model's model is
    // selected.
    function isSelected(rowIndex) {
        var model = selectionModel ? selectionModel.model : null
        if (revision < 0 || !model || !selectionModel.hasSelection || rowIndex < 0 || rowIndex >= model.rowCount())
            return false
        return selectionModel.isSelected(model.index(rowIndex, 0))
    }

    // Changes the selection of row `rowIndex` by the command the click
    // gives.
    function select(rowIndex, modifiers) {
        var model = selectionModel ? selectionModel.model : null
        if (!model || rowIndex < 0 || rowIndex >= model.rowCount())
            return
        var index = model.index(rowIndex, 0)
        var command = toSelectionCommand ? toSelectionCommand(index, selectionModel, modifiers)
                                         : ItemSelectionModel.NoUpdate
        if (command !== ItemSelectionModel.NoUpdate)
            selectionModel.select(index, command)
        revision++
    }

    readonly property Connections selectionWatcher: Connections {
        target: root.selectionModel
        ignoreUnknownSignals: true
        function onSelectionChanged() { root.revision++ }
        function onModelChanged() { root.revision++ }
    }

    readonly property Connections modelWatcher: Connections {
        target: root.selectionModel ? root.selectionModel.model : null
        ignoreUnknownSignals: true
        function onModelReset() { root.revision++ }
        function onRowsRemoved() { root.revision++ }
        function onRowsInserted() { root.revision++ }
    }

    onSelectionModelChanged: revision++
}
