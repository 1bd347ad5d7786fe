import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import Fonts 1.0
import "../controls"

// The save-as dialog of rack and component presets: a title, the name
// field, the bank field (component presets in sound-design mode), an error
// line and "Cancel" and "OK".
DialogPanel {
    id: root

    signal accepted()
    signal closed()

    property bool isComponentPresetSaveAsOverlay: false
    property alias presetName: nameField.text
    property alias errorMessage: errorLine.text
    property alias bankName: bankField.text
    property alias isFactoryPreset: factoryBox.checked
    property alias textInputField: nameField
    property string titleText: qsTr("Save New Preset")
    readonly property bool soundDesignFieldsVisible: isComponentPresetSaveAsOverlay
                                                     && typeof editor !== "undefined" && !!editor && !!editor.appInfo
                                                     && editor.appInfo.isSoundDesignMode

    // The rich-text message for a name that exists: the tried name in bold,
    // escaped so that "<" and "&" show as typed.
    function existingNameMessage(name) {
        const escaped = String(name).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                                    .replace(/"/g, "&quot;")
        return qsTr("A preset with the name ") + "\"<strong>" + escaped + "</strong>\""
                + qsTr(" already exists. Please choose a different name")
    }

    width: 300
    height: 400
    anchors.centerIn: parent
    z: 1
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    contentItem: ColumnLayout {
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Glimmar.dimensions.padding.extraLarge
            spacing: 10

            GlimmarLabel {
                Layout.fillWidth: true
                text: root.titleText
                style: Glimmar.TextStyle.HeadingA
                emphasis: Glimmar.Emphasis.High
                elide: Text.ElideRight
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                Layout.bottomMargin: 10
                color: Glimmar.theme.surface03
            }

            GlimmarLabel {
                text: qsTr("New Preset Name")
                emphasis: Glimmar.Emphasis.Medium
            }

            GlimmarTextField {
                id: nameField
                objectName: "presetNameField"

                Layout.fillWidth: true
                Keys.onReturnPressed: root.accepted()
                Keys.onEnterPressed: root.accepted()
                Keys.onPressed: {
                    if (Qt.platform.os === "osx" && (event.key === Qt.Key_Escape
                            || (event.key === Qt.Key_Period && (event.modifiers & Qt.MetaModifier)))) {
                        event.accepted = true
                        root.closed()
                    }
                }
            }

            GlimmarLabel {
                text: qsTr("Bank Name")
                emphasis: Glimmar.Emphasis.Medium
                visible: root.soundDesignFieldsVisible
            }

            GlimmarTextField {
                id: bankField
                objectName: "bankNameField"

                Layout.fillWidth: true
                visible: root.soundDesignFieldsVisible
            }

            GlimmarCheckBox {
                id: factoryBox

                Layout.fillWidth: true
                text: qsTr("Factory Pack")
                visible: false
            }

            Text {
                id: errorLine
                objectName: "errorLine"

                Layout.fillWidth: true
                Layout.topMargin: 8
                font.family: Fonts.vl_robotoMedium.name
                font.pixelSize: 13
                color: Glimmar.theme.surface08
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.RichText
                visible: text !== ""
            }

            Item {
                Layout.fillHeight: true
            }

            Row {
                Layout.alignment: Qt.AlignRight
                spacing: Glimmar.dimensions.spacing.medium

                PreferencesButton {
                    objectName: "cancelButton"
                    width: 70
                    text: qsTr("Cancel")
                    onClicked: root.closed()
                }

                PreferencesButton {
                    objectName: "okButton"
                    width: 70
                    text: qsTr("OK")
                    onClicked: root.accepted()
                }
            }
        }
    }
}
