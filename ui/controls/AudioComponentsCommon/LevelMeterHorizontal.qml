// A horizontal level meter on the gauge of Qt Quick Extras: the parameter's
// normalized level (0 to 1) shown over the gauge's range, the bar running
// from green at rest to red at full scale.
import QtQuick 2.15
import QtQuick.Extras 1.4

Gauge {
    id: root

    property QtObject param: QtObject {
        property real value: 0
    }
    property real gaugeWidth: 5
    property bool showLabels: true

    readonly property real level: param && isFinite(param.value) ? Math.max(0, Math.min(1, param.value)) : 0

    orientation: Qt.Horizontal
    tickmarkStepSize: 20
    minorTickmarkCount: 1
    value: minimumValue + level * (maximumValue - minimumValue)
    style: showLabels ? withLabels : withoutLabels

    Component {
        id: withLabels

        LevelMeterStyleWithLabels {
            gaugeWidth: root.gaugeWidth
        }
    }

    Component {
        id: withoutLabels

        LevelMeterStyleWithoutLabels {
            gaugeWidth: root.gaugeWidth
        }
    }
}
