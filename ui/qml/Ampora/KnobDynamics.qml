import QtQuick 2.15

// The brushed knob of the dynamics panels with a line scale in the label
// colour.
Knob {
    id: root

    colorScheme: "aqAluCapBlack"
    rimWidth: 2
    knobIndicEdgeDist: 6
    knobIndicatorCenterDist: 1
    style: "brushed"
    scaleFile: "qrc:///AudioComponentsCommon/KnobLineScale.qml"
    scaleParameters: QtObject {
        property int segments: 33
        property real offset: 3
        property real lineWidth: 1.5
        property color scaleColor: root.labelColor
        property real rangeAngle: 270
        property real diameter: root.width + 0.5
    }
}
