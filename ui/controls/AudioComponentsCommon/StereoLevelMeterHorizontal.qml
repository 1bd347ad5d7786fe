// Two horizontal level meters, left above right, the right one's bar right
// under the left one's; the right meter's labels serve both.
import QtQuick 2.15

Column {
    id: root

    property alias paramLeft: left.param
    property alias paramRight: right.param
    property alias minimumValue: left.minimumValue
    property alias maximumValue: left.maximumValue
    property alias implicitMeterWidth: left.implicitWidth

    spacing: -(left.height - left.gaugeWidth)

    LevelMeterHorizontal {
        id: left

        objectName: "leftMeter"
        showLabels: false
    }

    LevelMeterHorizontal {
        id: right

        objectName: "rightMeter"
        showLabels: true
        minimumValue: left.minimumValue
        maximumValue: left.maximumValue
        implicitWidth: left.implicitWidth
    }
}
