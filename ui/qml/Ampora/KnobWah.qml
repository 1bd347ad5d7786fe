import QtQuick 2.15
import Dimensions 1.0

// The large knob of the wah panels with the wah scale in the panel's text
// colour.
Knob {
    id: root

    readonly property color panelTextColor: parent && parent.textColor !== undefined ? parent.textColor : "black"

    width: Dimensions.knobM
    rimWidth: 6
    knobIndicEdgeDist: 8
    knobIndicatorCenterDist: 2
    scaleParameters: QtObject {
        property color scaleColor: root.panelTextColor
        property color scaleGradientColor: scaleColor
        property real scaleOffset: 0
        property string scaleMesh: "qrc:///Ampora/rack/components/resources/SCL_wahs.obj"
        property bool scaleState: false
        property bool transitionsEnabled: false
    }
}
