import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// A seven-pointed star knob.
SevenKnobBase {
    id: root

    headMesh: "qrc:/Ampora/rack/components/resources/KNB_seven-star.obj"
    rimWidth: 4
    knobIndicEdgeDist: 5
    knobIndicatorCenterDist: 5

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: root.schemeColor("layer1GradientColor", "#FF333333")
            gradientColor: root.schemeColor("layer1Color", "#FF555555")
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0.5
            gradientOuterRadius: 1.5
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: "transparent"
            gradientColor: "#77000000"
            gradient: "conical"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientScale: 1
        }
    }
}
