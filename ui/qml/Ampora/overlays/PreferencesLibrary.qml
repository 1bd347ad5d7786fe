import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The library preferences: legacy components, scanning, the import of the
// previous version's presets, the library reset (asked first), the folder
// of the user's impulse responses, and the sound-design features.
Item {
    id: root

    readonly property var preferences: typeof qPreferences !== "undefined" ? qPreferences : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property bool isSoundDesignMode: !!(editorObject && editorObject.appInfo
                                                 && editorObject.appInfo.isSoundDesignMode)

    PreferencesGrid {
        id: grid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: defaultPadding

        GlimmarLabel {
            text: qsTr("Show Legacy Components")
            emphasis: Glimmar.Emphasis.Medium
        }
        GlimmarCheckBox {
            objectName: "legacyCheckBox"
            Layout.alignment: grid.buttonAlignment
            checked: root.preferences ? root.preferences.showLegacyComponents : false
            onToggled: if (root.preferences) root.preferences.setShowLegacyComponents(checked)
        }

        GlimmarLabel {
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Scan for New Presets")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesButton {
            objectName: "scanButton"
            Layout.alignment: grid.buttonAlignment
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Scan")
            onClicked: if (root.preferences) root.preferences.scanPresets()
        }

        GlimmarLabel {
            text: qsTr("Import Ampora 5 User Presets")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesButton {
            objectName: "importButton"
            Layout.alignment: grid.buttonAlignment
            text: qsTr("Import")
            onClicked: if (root.preferences) root.preferences.importLegacyPresets()
        }

        GlimmarLabel {
            text: qsTr("Reset Library")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesButton {
            objectName: "resetButton"
            Layout.alignment: grid.buttonAlignment
            text: qsTr("Reset")
            // The reset loses the user's tags and orders: the editor asks
            // first and resets only after "YES".
            onClicked: if (root.editorObject) root.editorObject.confirmResetLibrary()
        }

        GlimmarLabel {
            Layout.columnSpan: 2
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Mirrovan User IR Path")
            emphasis: Glimmar.Emphasis.Medium
        }
        PreferencesPath {
            objectName: "irPath"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            text: root.preferences ? root.preferences.mirrovanUserIRPath : ""
            onClicked: if (root.preferences) root.preferences.selectMirrovanUserIRPath()
        }

        GlimmarLabel {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Sound Design Features")
            emphasis: Glimmar.Emphasis.High
            visible: root.isSoundDesignMode
        }

        GlimmarLabel {
            text: qsTr("Auto-Save Presets as Factory")
            emphasis: Glimmar.Emphasis.Medium
            visible: root.isSoundDesignMode
        }
        GlimmarCheckBox {
            objectName: "autoSaveFactoryCheckBox"
            Layout.alignment: grid.buttonAlignment
            visible: root.isSoundDesignMode
            checked: root.preferences ? root.preferences.shouldAutoSavePresetsAsFactory : false
            onToggled: if (root.preferences) root.preferences.setAutoSaveAsFactoryPresetsEnabled(checked)
        }

        GlimmarLabel {
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Export Curated Presets")
            emphasis: Glimmar.Emphasis.Medium
            visible: root.isSoundDesignMode
        }
        PreferencesButton {
            objectName: "exportButton"
            Layout.alignment: grid.buttonAlignment
            Layout.topMargin: grid.defaultPadding
            text: qsTr("Export")
            visible: root.isSoundDesignMode
            onClicked: if (root.preferences) root.preferences.exportCuratedFactoryPresets()
        }
    }
}
