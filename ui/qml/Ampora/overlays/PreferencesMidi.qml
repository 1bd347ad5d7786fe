import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The MIDI preferences: the channel the editor listens on ("Omni" is 16)
// and, in the standalone application, the MIDI inputs to use.
Item {
    id: root

    readonly property var preferences: typeof qPreferences !== "undefined" ? qPreferences : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property bool isStandalone: !!(editorObject && editorObject.appInfo && editorObject.appInfo.isStandalone)
    readonly property var midiChannelModel: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                                             "15", "16", qsTr("Omni")]
    readonly property var midiInputs: typeof midiDeviceController !== "undefined" && midiDeviceController
                                      ? midiDeviceController.midiInputModel : null

    PreferencesGrid {
        id: grid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: defaultPadding

        GlimmarLabel {
            text: qsTr("MIDI Channel")
            emphasis: Glimmar.Emphasis.High
        }
        PreferencesComboBox {
            objectName: "midiChannelBox"
            Layout.alignment: grid.buttonAlignment
            model: root.midiChannelModel
            currentIndex: root.preferences ? Math.max(0, Math.min(16, root.preferences.midiChannel)) : 0
            onActivated: if (root.preferences) root.preferences.setMidiChannel(index)
        }

        GlimmarLabel {
            Layout.columnSpan: 2
            Layout.topMargin: grid.defaultPadding
            text: qsTr("MIDI Inputs")
            emphasis: Glimmar.Emphasis.High
            visible: root.isStandalone
        }
    }

    ListView {
        objectName: "midiInputList"

        anchors.top: grid.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: grid.defaultPadding
        clip: true
        visible: root.isStandalone
        model: root.isStandalone ? root.midiInputs : null
        delegate: RowLayout {
            width: ListView.view.width - 5
            height: 40

            GlimmarLabel {
                Layout.fillWidth: true
                text: model.name
                emphasis: Glimmar.Emphasis.Medium
            }

            GlimmarCheckBox {
                focusPolicy: Qt.NoFocus
                checked: !!model.statusBool
                onToggled: {
                    // A state already applied is not sent again.
                    if (checked !== !!model.statusBool && typeof qAudioSettings !== "undefined" && qAudioSettings)
                        qAudioSettings.toggleMIDIDevice(model.id, checked)
                }
            }
        }
    }
}
