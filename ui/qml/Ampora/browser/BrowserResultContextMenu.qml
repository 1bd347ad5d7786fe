import QtQuick 2.12
import QtQml.Models 2.12
import com.velorine.Glimmar 1.0
import com.velorine.TrovaBrowser 1.0
import com.velorine.ampora.Types 1.0

// The result list's context menu: one checkable entry per user space (a
// click adds the selected presets to the space or takes them out), a
// separator, and the model's other commands.
TrovaBrowserContextMenu {
    id: root

    property BrowserContextMenuViewModel model: null

    readonly property int userSpaceEntryCount: userSpaceEntries.count
    readonly property int otherEntryCount: otherEntries.count

    GlimmarMenuSeparator {
        id: separator

        // Only between user spaces and commands.
        readonly property bool shown: root.userSpaceEntryCount > 0 && root.otherEntryCount > 0

        objectName: "ContextMenuSeparator"
        visible: shown
        height: shown ? implicitHeight : 0
    }

    BrowserSelectionModelHelper {
        id: userSpaceSelection

        selectionModel: root.model && root.model.userSpacesViewModel ? root.model.userSpacesViewModel.selectionModel
                                                                       : null
        toSelectionCommand: function (index, selectionModel, modifiers) {
            return ItemSelectionModel.Toggle
        }
    }

    Instantiator {
        id: userSpaceEntries

        model: root.model && root.model.userSpacesViewModel ? root.model.userSpacesViewModel.userSpaces : null

        TrovaBrowserUserSpaceMenuItem {
            readonly property int row: index

            text: model.display ? model.display.name : ""
            color: model.display ? model.display.color : "transparent"
            active: userSpaceSelection.isSelected(row)
            onTriggered: userSpaceSelection.select(row, Qt.NoModifier)
        }

        onObjectAdded: root.insertItem(index, object)
        onObjectRemoved: root.removeItem(object)
    }

    Instantiator {
        id: otherEntries

        model: root.model ? root.model.otherItems : []

        GlimmarMenuItem {
            text: modelData.text
            enabled: modelData.enabled
            onTriggered: modelData.triggerAction()
        }

        onObjectAdded: root.insertItem(userSpaceEntries.count + 1 + index, object)
        onObjectRemoved: root.removeItem(object)
    }
}
