import QtQuick 2.12
import com.velorine.ampora.Types 1.0
import "OverlayState.js" as OverlayState

// The dialogs: preferences, the two rack-preset save-as dialogs and the
// component-preset save-as dialog. Shown only while no status, application
// or confirmation overlay is open.
Item {
    id: root

    readonly property var visibleOverlay: typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property var rackHeader: typeof qRackHeader !== "undefined" ? qRackHeader : null
    readonly property int dialogOverlay: OverlayState.dialog(visibleOverlay)
    readonly property bool isStandalone: !!(editorObject && editorObject.appInfo && editorObject.appInfo.isStandalone)
    readonly property bool isSoundDesignMode: !!(editorObject && editorObject.appInfo
                                                 && editorObject.appInfo.isSoundDesignMode)
    readonly property alias preferences: preferences
    readonly property alias componentPresetSaveAs: componentPresetSaveAs

    function toggleKeyboardHandler(visible) {
        OverlayState.updateKeyboardHandler(visibleOverlay, typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler
                                                                                                   : null)
    }

    function close() {
        if (visibleOverlay)
            visibleOverlay.dialogOverlay = QVisibleOverlay.NoDialogOverlay
    }

    visible: OverlayState.status(visibleOverlay) === QVisibleOverlay.NoStatusOverlay
             && OverlayState.application(visibleOverlay) === QVisibleOverlay.NoApplicationOverlay
             && OverlayState.confirmation(visibleOverlay) === QVisibleOverlay.NoConfirmationOverlay

    Component.onCompleted: {
        if (editorObject && editorObject.showComponentPresetSaveAsOverlayRequested)
            editorObject.showComponentPresetSaveAsOverlayRequested.connect(componentPresetSaveAs.showOverlay)
    }

    Preferences {
        id: preferences
        objectName: "preferences"

        anchors.centerIn: parent
        width: 498
        height: root.isStandalone ? 576 : 440
        visible: root.dialogOverlay === QVisibleOverlay.PreferencesScreen
        onClosed: root.close()
        onVisibleChanged: {
            root.toggleKeyboardHandler(visible)
        }
    }

    RackPresetSaveAsOverlay {
        objectName: "rackPresetSaveCurrentAs"

        width: componentPresetSaveAs.width
        height: componentPresetSaveAs.height
        visible: root.dialogOverlay === QVisibleOverlay.RackPresetSaveCurrentAs
        savePreset: function(name) {
            return root.rackHeader ? root.rackHeader.saveCurrentPresetAs(name) : QRackHeader.UnknownError
        }
        getSuggestedPresetName: function(name) {
            return root.rackHeader ? root.rackHeader.suggestedResavedPresetName(name) : name
        }
    }

    RackPresetSaveAsOverlay {
        objectName: "rackPresetSaveNewAs"

        width: componentPresetSaveAs.width
        height: componentPresetSaveAs.height
        visible: root.dialogOverlay === QVisibleOverlay.RackPresetSaveNewAs
        savePreset: function(name) {
            return root.rackHeader ? root.rackHeader.saveNewPresetAs(name) : QRackHeader.UnknownError
        }
        getSuggestedPresetName: function(name) {
            return root.rackHeader ? root.rackHeader.suggestedNewPresetName(name) : name
        }
    }

    SaveAsOverlay {
        id: componentPresetSaveAs
        objectName: "componentPresetSaveAs"

        // The panel object whose preset is saved.
        property var qComponentUI: null

        function showOverlay(comp) {
            qComponentUI = comp
            errorMessage = ""
            isFactoryPreset = false
            bankName = root.isSoundDesignMode && comp && comp.presetBankName !== undefined ? comp.presetBankName
                                                                                            : "User"
            if (root.visibleOverlay)
                root.visibleOverlay.dialogOverlay = QVisibleOverlay.ComponentPresetSaveAs
        }

        width: 400
        height: root.isSoundDesignMode ? 320 : 280
        titleText: qsTr("Save New Component Preset")
        isComponentPresetSaveAsOverlay: true
        visible: root.dialogOverlay === QVisibleOverlay.ComponentPresetSaveAs

        onVisibleChanged: {
            root.toggleKeyboardHandler(visible)
            if (!visible)
                return
            presetName = qComponentUI ? qComponentUI.suggestedPresetName() : ""
            textInputField.selectAll()
            textInputField.forceActiveFocus()
        }
        onAccepted: {
            if (!qComponentUI) {
                errorMessage = qsTr("Unknown error. Please try again")
                return
            }
            const tried = presetName
            const result = qComponentUI.saveComponentPresetAs(presetName, bankName, isFactoryPreset)
            if (result === QComponentUI.PresetExists) {
                errorMessage = existingNameMessage(tried)
                presetName = qComponentUI.suggestedPresetName()
            } else if (result === QComponentUI.UnknownError) {
                errorMessage = qsTr("Unknown error. Please try again")
                presetName = qComponentUI.suggestedPresetName()
            } else {
                errorMessage = ""
                root.close()
            }
        }
        onClosed: root.close()
    }
}
