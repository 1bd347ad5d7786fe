import QtQuick 2.15
import QtQml.Models 2.12
import com.velorine.Glimmar 1.0

// A tag cloud of the info panel: clicking a tag puts it on the preset or
// takes it off; the "+" after the tags adds a new one (writable presets
// only).
BrowserTagCloud {
    id: root

    property Item popupOverlay: null
    property bool writeable: false
    property alias tagEditModel: tagEdit.tagEditModel

    selectionHelper: BrowserSelectionModelHelper {
        toSelectionCommand: function (index, selectionModel, modifiers) {
            return ItemSelectionModel.Toggle
        }
    }

    BrowserTagEdit {
        id: tagEdit

        objectName: "InfoTagEdit"
        visible: root.writeable
        popupOverlay: root.popupOverlay
    }
}
