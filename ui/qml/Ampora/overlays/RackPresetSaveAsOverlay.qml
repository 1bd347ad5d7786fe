import QtQuick 2.12
import com.velorine.ampora.Types 1.0
import "OverlayState.js" as OverlayState

// A save-as dialog that saves a rack preset through the rack header:
// `savePreset(name)` answers a `QRackHeader.SavePresetError`, and
// `getSuggestedPresetName(name)` the name to offer instead.
SaveAsOverlay {
    id: root

    property var savePreset: function(name) { return QRackHeader.UnknownError }
    property var getSuggestedPresetName: function(name) { return name }

    function closeDialog() {
        if (typeof qVisibleOverlay !== "undefined" && qVisibleOverlay)
            qVisibleOverlay.dialogOverlay = QVisibleOverlay.NoDialogOverlay
    }

    onVisibleChanged: {
        OverlayState.updateKeyboardHandler(typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null,
                                           typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler : null)
        if (!visible)
            return
        errorMessage = ""
        presetName = getSuggestedPresetName("")
        textInputField.selectAll()
        textInputField.forceActiveFocus()
    }

    onAccepted: {
        const tried = presetName
        const result = savePreset(tried)
        if (result === QRackHeader.NameEmpty) {
            errorMessage = qsTr("Please enter a preset name.")
        } else if (result === QRackHeader.PresetExists) {
            errorMessage = existingNameMessage(tried)
            presetName = getSuggestedPresetName(tried)
        } else if (result === QRackHeader.NameInvalid) {
            errorMessage = qsTr("You have entered unsupported characters.")
            presetName = getSuggestedPresetName("")
        } else if (result === QRackHeader.UnknownError) {
            // Nothing was saved: say so and keep the dialog open.
            errorMessage = qsTr("Unknown error. Please try again")
        } else {
            errorMessage = ""
            closeDialog()
        }
    }

    onClosed: closeDialog()
}
