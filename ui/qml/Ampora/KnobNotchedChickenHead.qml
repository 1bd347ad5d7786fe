import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// A notched pointer knob: a notched outer mesh with its rim and a smaller
// notched head turning with the value, with two reflections. Its colour
// scheme carries the layer-4 colours of the head.
MeshKnobBase {
    id: root

    readonly property real rimWidthNotched: 5
    property real headScale: 0.9
    property real rotationRange: 270
    readonly property real headRotation: normalizedValue * rotationRange - rotationRange / 2

    function getReflectionColor(v) {
        return mixedReflectionColor(v, root.schemeColor("layer3GradientColor", "black"), 0.5, 0.5)
    }

    rimWidth: 5
    edgeWidth: 1
    knobIndicEdgeDist: 2
    knobIndicatorCenterDist: width / 3.5

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            rotation: 180
            color: root.schemeColor("layer1GradientColor", "#FF333333")
            gradientColor: root.schemeColor("layer1Color", "#FF555555")
            gradient: "conical"
            gradientMapping: "linear"
            gradientScale: 2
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
            gradientScale: 5
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: 0.5
            rotation: 180
            color: root.schemeColor("layer2Color", "#FF333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "sine"
            gradientScale: 0.6
        }
    }

    Item {
        id: head

        objectName: "head"
        anchors.fill: parent
        rotation: root.headRotation

        FlatMesh {
            anchors.fill: parent
            source: "qrc:/Ampora/rack/components/resources/KNB_la2a_outer.obj"
            color: root.schemeColor("layer3Color", "#FF333333")
            gradientColor: root.schemeColor("layer3GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientAngle: 90 - head.rotation
            gradientScale: 1
        }

        FlatMesh {
            anchors.fill: parent
            source: "qrc:/Ampora/rack/components/resources/KNB_la2a_rim.obj"
            color: root.schemeColor("layer4Color", "#FF333333")
            gradientColor: root.schemeColor("layer4GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "cubic"
            gradientAngle: 90 - head.rotation
        }

        Item {
            anchors.fill: parent
            scale: root.headScale

            FlatMesh {
                anchors.fill: parent
                source: "qrc:/Ampora/rack/components/resources/KNB_la2a_head.obj"
                color: root.schemeColor("layer4Color", "#FF333333")
                gradientColor: root.schemeColor("layer4GradientColor", "#FF111111")
                gradient: "linear"
                gradientMapping: "sine"
                gradientInnerRadius: 0.7
                gradientOuterRadius: 1.3
                gradientDither: 0.03
                gradientPoint: Qt.point(0.5, 0.5)
                gradientAngle: 90 - head.rotation
            }

            FlatMesh {
                objectName: "reflectionA"
                anchors.fill: parent
                source: "qrc:/Ampora/rack/components/resources/KNB_la2a_reflection.obj"
                color: root.getReflectionColor(1 - root.normalizedValue)
            }

            FlatMesh {
                objectName: "reflectionB"
                anchors.fill: parent
                source: "qrc:/Ampora/rack/components/resources/KNB_la2a_reflection.obj"
                color: root.getReflectionColor(root.normalizedValue)
                transform: Scale { origin.x: root.width / 2; xScale: -1 }
            }
        }
    }
}
