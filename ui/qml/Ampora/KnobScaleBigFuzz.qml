import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// An arc of dashes with, when `hasInnerArcs`, a red middle arc.
ACC.KnobLineScale {
    id: root

    ACC.KnobLineScale {
        anchors.fill: parent
        visible: root.member("hasInnerArcs", false) === true
        scaleParameters: QtObject {
            property int segments: 33
            property real offset: 7
            property real lineWidth: root.scaleParameters && root.scaleParameters.lineWidth !== undefined
                                     ? 3 * root.member("lineWidth", 0.5) : 1.5
            property color scaleColor: root.member("innerScaleColor", "#d90000")
            property real rangeAngle: 270
            property real diameter: root.member("diameter", 43)
        }
    }
}
