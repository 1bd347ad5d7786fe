import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// An arc of dashes with tick marks and, when `hasInnerArc`, a second arc
// inside.
ACC.KnobLineScale {
    id: root

    ACC.KnobLineMarks {
        anchors.fill: parent
        segments: root.member("lineSegments", 11)
        offset: 0
        lineWidth: root.member("lineWidth", 1.5)
        lineHeight: root.member("offset", 5.5) + root.member("lineWidth", 1.5) * 0.5
        lineColor: root.member("scaleColor", "white")
    }

    ACC.KnobLineScale {
        anchors.fill: parent
        visible: root.member("hasInnerArc", false) === true
        scaleParameters: QtObject {
            property int segments: 33
            property real offset: 0
            property real lineWidth: root.member("lineWidth", 1.5)
            property color scaleColor: root.member("scaleColor", "white")
            property real rangeAngle: 270
            property real diameter: root.member("diameter", 43)
        }
    }
}
