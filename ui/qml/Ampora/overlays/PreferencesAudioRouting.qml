import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// One direction's routing: each internal port with the external port it
// uses. A choice is stored with the audio settings at once.
GlimmarPanel {
    id: root

    property var model: null
    property var routingPortsModel: null

    color: Glimmar.theme.surface01

    contentItem: Column {
        spacing: Glimmar.dimensions.padding.medium

        Repeater {
            model: root.model
            delegate: RowLayout {
                id: row

                readonly property int internalIndex: model.internalPortIndex
                readonly property int externalIndex: model.externalPortIndex

                width: root.availableWidth

                GlimmarLabel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: model.internalPortName
                    emphasis: Glimmar.Emphasis.Low
                }

                PreferencesComboBox {
                    Layout.preferredWidth: 190
                    model: root.routingPortsModel
                    currentIndex: row.externalIndex
                    onActivated: {
                        if (!root.model)
                            return
                        root.model.onPortMappingChanged(row.internalIndex, index)
                        if (typeof qAudioSettings !== "undefined" && qAudioSettings)
                            qAudioSettings.storeAudioSettings()
                    }
                }
            }
        }
    }
}
