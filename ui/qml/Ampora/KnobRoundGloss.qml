import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// A glossy round knob drawn entirely into the static layer; only the
// pointer turns. Its scale stays visible while modulated.
MeshKnobBase {
    id: root

    property color reflectionColor: schemeColor("layer1GradientColor", "#FF111111")

    hidesScaleWhileModulated: false
    rimWidth: 4
    edgeWidth: 1
    knobIndicEdgeDist: 5
    knobIndicatorCenterDist: 5

    component GlossMesh: FlatMesh {
        anchors.fill: parent
        gradientDither: 0.03
        gradientAngle: 90
    }

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: "#554f4c"
            gradientColor: "#554f4c"
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0.5
            gradientOuterRadius: 1.5
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }

        GlossMesh {
            source: "qrc:/Ampora/rack/components/resources/KNB_roundGloss_A.obj"
            color: "#34302d"
            gradientColor: "#fffcf6"
            gradient: "linear"
            gradientMapping: "linear"
            gradientPoint: Qt.point(0.5, 0.9)
            gradientScale: 4
        }

        GlossMesh {
            source: "qrc:/Ampora/rack/components/resources/KNB_roundGloss_B.obj"
            color: "#4f4f4e"
            gradientColor: "#000000"
            gradient: "radial"
            gradientMapping: "sine"
            gradientPoint: Qt.point(0.5, 0.4)
            gradientScale: 2
        }

        GlossMesh {
            source: "qrc:/Ampora/rack/components/resources/KNB_roundGloss_C.obj"
            color: "#fdffff"
            gradientColor: "#a29a9b"
            gradient: "radial"
            gradientMapping: "linear"
            gradientInnerRadius: 0
            gradientOuterRadius: 0.7
            gradientPoint: Qt.point(0.9, 0.5)
        }

        GlossMesh {
            source: "qrc:/Ampora/rack/components/resources/KNB_roundGloss_C.obj"
            color: "#fdffff"
            gradientColor: "#a29a9b"
            gradient: "radial"
            gradientMapping: "linear"
            gradientInnerRadius: 0
            gradientOuterRadius: 0.7
            gradientPoint: Qt.point(0.9, 0.5)
            transform: Scale { origin.x: root.width / 2; xScale: -1 }
        }

        GlossMesh {
            source: "qrc:/Ampora/rack/components/resources/KNB_roundGloss_D.obj"
            color: "#ffffff"
            gradientColor: "#cccccc"
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0
            gradientOuterRadius: 1
            gradientPoint: Qt.point(0.5, 0.15)
            transform: Scale { origin.x: root.width / 2; xScale: -1 }
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.edgeWidth + root.rimWidth)
            opacity: 0.5
            color: root.schemeColor("layer3Color", "#00000000")
            gradientColor: root.schemeColor("layer3GradientColor", "#00000000")
            gradient: "linear"
            gradientMapping: "linear"
            gradientDither: 0.03
        }
    }
}
