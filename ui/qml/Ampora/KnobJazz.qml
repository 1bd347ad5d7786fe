import QtQuick 2.15
import Dimensions 1.0

// The brushed knob of the jazz amplifier with an arc of lines as its scale.
Knob {
    width: Dimensions.knobS
    style: "brushed"
    rimWidth: 2
    scaleFile: "qrc:///Ampora/KnobScaleArcLines.qml"
}
