import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The seven-sided knobs: a body and shadow ring in the static layer and a
// seven-sided head (`headMesh`) that turns with the value, lit from a fixed
// direction.
MeshKnobBase {
    id: root

    property url headMesh: ""
    readonly property real rimScale: layerScale(rimWidth)

    knobIndicEdgeDist: 2
    knobIndicatorCenterDist: width / 3.5
    rimWidth: 2
    edgeWidth: 1

    Item {
        id: head

        objectName: "head"
        anchors.fill: parent
        rotation: root.rotationAngle

        FlatMesh {
            anchors.fill: parent
            scale: root.rimScale
            source: root.headMesh
            color: root.schemeColor("layer2Color", "#FF333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientAngle: 90 - head.rotation
            gradientScale: 1
        }

        FlatMesh {
            anchors.fill: parent
            scale: root.layerScale(root.edgeWidth + root.rimWidth)
            source: root.headMesh
            color: root.schemeColor("layer3Color", "#FF333333")
            gradientColor: root.schemeColor("layer3GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "cubic"
            gradientDither: 0.03
            gradientAngle: -90 - head.rotation
            gradientScale: 5
        }
    }
}
