import QtQuick 2.15
import Dimensions 1.0

// A small shaded knob without shadows or scale, for the expert panels.
Knob {
    id: root

    width: Dimensions.knobFlatS
    height: width
    knobIndicatorCenterDist: 1
    knobIndicatorHeight: 1.3
    knobIndicEdgeDist: 3
    labelOffset: Dimensions.labelOffsetExpert
    shadowsVisible: false
    scaleParameters: QtObject {
        property color scaleColor: "black"
        property color scaleGradientColor: scaleColor
        property real scaleOffset: 3
        property string scaleMesh: ""
        property bool scaleState: false
        property bool transitionsEnabled: false
    }
}
