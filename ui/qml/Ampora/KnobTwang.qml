import QtQuick 2.15
import Fonts 1.0
import "qrc:/AudioComponentsCommon" as ACC

// A numbered knob: a ring of the numbers 1 to 10 turns with the value, the
// number at the top showing it (1 at 0, 10 at 1). No pointer, no
// refraction; its scale stays visible while modulated.
MeshKnobBase {
    id: root

    readonly property real capScale: layerScale(edgeWidth + rimWidth)
    readonly property alias numbers: numbers

    hidesScaleWhileModulated: false
    refractionVisible: false
    rimWidth: width * 0.16
    edgeWidth: 0.5
    knobIndicEdgeDist: 2
    knobIndicatorCenterDist: width * 0.2
    knobIndicatorVisible: false

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: root.schemeColor("layer1Color", "#FF333333")
            gradientColor: root.schemeColor("layer1GradientColor", "#FF111111")
            gradient: "conical"
            gradientMapping: "cubic"
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
            gradientCones: 2
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: "transparent"
            gradientColor: "#99000000"
            gradient: "conical"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientScale: 1
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.rimWidth)
            color: root.schemeColor("layer2Color", "#FF333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#FF111111")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.4
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.capScale
            color: root.schemeColor("layer3Color", "#FF333333")
            gradientColor: root.schemeColor("layer3GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "sine"
            gradientScale: 1
            gradientDither: 0.02
            gradientPoint: Qt.point(0.5, 1)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: 0.9 * root.capScale
            rotation: 180
            color: root.schemeColor("layer2Color", "#FF333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#FF111111")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.4
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: 0.8 * root.capScale
            color: "#eeeeee"
            gradientColor: "#888888"
            gradient: "conical"
            gradientMapping: "cubic"
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
            gradientCones: 2
        }
    }

    Repeater {
        id: numbers

        model: 10

        Item {
            readonly property string number: String(index + 1)

            objectName: "number" + (index + 1)
            width: root.width
            height: root.height
            z: 2
            rotation: root.normalizedValue * 270 - (270 / 9) * index

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                text: parent.number
                color: root.indicatorColor
                font.family: Fonts.vl_robotoMedium.name
                font.pixelSize: Math.max(1, root.width / 6)
            }
        }
    }
}
