import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The pack identifiers sound designers see, read only.
GridLayout {
    id: root

    property string requiredPack: ""
    property string componentPackID: ""
    property string presetPackID: ""

    columns: 2
    columnSpacing: 0

    BrowserInfoMetadataLabel { text: qsTr("Required Pack") }
    BrowserTextField {
        objectName: "RequiredPackField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.requiredPack
        readOnly: true
    }

    BrowserInfoMetadataLabel { text: qsTr("Comp. Pack ID") }
    BrowserTextField {
        objectName: "ComponentPackIdField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.componentPackID
        readOnly: true
    }

    BrowserInfoMetadataLabel { text: qsTr("Preset Pack ID") }
    BrowserTextField {
        objectName: "PresetPackIdField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.presetPackID
        readOnly: true
    }
}
