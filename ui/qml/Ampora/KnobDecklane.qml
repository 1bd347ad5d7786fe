import QtQuick 2.15
import Dimensions 1.0

// The knob of the deck panels: a closed ring of dashes around it.
Knob {
    id: root

    width: Dimensions.knobS
    knobIndicEdgeDist: rimWidth + 2
    knobIndicatorCenterDist: 2
    scaleFile: "qrc:///AudioComponentsCommon/KnobLineScale.qml"
    scaleParameters: QtObject {
        property int segments: 33
        property real offset: 1
        property real lineWidth: 5
        property color scaleColor: "black"
        property real rangeAngle: 360
        property real diameter: root.width + 1
    }
}
