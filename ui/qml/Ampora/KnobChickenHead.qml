import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The pointer knob: a layered round body in the static layer and an
// oversized pointer head that turns with the value, with two reflections
// that brighten and dim as it turns and a soft shadow under it. The grip
// area grows with the head.
MeshKnobBase {
    id: root

    property bool frozen: false
    property bool greyedOut: false
    property alias reflectionColor: bodyLayer.gradientColor
    property real headScale: 1.4
    readonly property real viewScale: (typeof viewScaleFactor !== "undefined" && isFinite(viewScaleFactor)
                                       && viewScaleFactor > 0) ? viewScaleFactor : 1
    readonly property alias reflectionA: reflectionA
    readonly property alias reflectionB: reflectionB

    function getReflectionColor(v) {
        return mixedReflectionColor(v, root.schemeColor("layer3GradientColor", "black"), 0.75, 0.25)
    }

    mouseAreaScale: headScale
    knobIndicEdgeDist: -(width * headScale - width) / 2
    knobIndicatorCenterDist: width * headScale * 0.2
    enabled: !frozen
    opacity: frozen || greyedOut ? 0.5 : 1
    scale: frozen ? 4 : 1
    layer.enabled: frozen
    layer.smooth: true
    layer.textureSize: Qt.size(width * viewScale * 8, height * viewScale * 8)
    layer.sourceRect: Qt.rect(-1.5 * width, -1.5 * width, 4 * width, 4 * height)
    onFrozenChanged: useStaticHierarchy = !frozen

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            id: bodyLayer

            anchors.fill: parent
            color: root.schemeColor("layer1Color", "#FF333333")
            gradientColor: root.schemeColor("layer1GradientColor", "#FF111111")
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0.6
            gradientOuterRadius: 1.4
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.rimWidth)
            color: root.schemeColor("layer2Color", "#FF333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#FF111111")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.6
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: "transparent"
            gradientColor: "#66000000"
            gradient: "conical"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientScale: 2
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            rotation: 180
            color: "#00ffffff"
            gradientColor: "#33ffffff"
            gradient: "conical"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientScale: 5
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.edgeWidth + root.rimWidth)
            color: root.schemeColor("layer3Color", "#FF333333")
            gradientColor: root.schemeColor("layer3GradientColor", "#FF111111")
            gradient: "linear"
            gradientMapping: "sine"
            gradientScale: 1
            gradientDither: 0.02
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.isStaticScale
        source: active ? root.scaleFile : ""
        visible: root.scaleVisible
        onLoaded: item.scaleParameters = Qt.binding(function() { return root.scaleParameters })
    }

    Item {
        objectName: "headShadow"
        width: root.width
        height: root.height
        y: root.knobSize * 0.4
        opacity: 0.25
        scale: root.headScale
        rotation: root.rotationAngle

        Circle {
            anchors.fill: parent
            anchors.topMargin: -0.1 * root.knobSize
            anchors.bottomMargin: 0.1 * root.knobSize
            color: "black"
            gradient: "radial"
            gradientColor: "transparent"
            gradientMapping: "sine"
            gradientInnerRadius: 0
            gradientOuterRadius: 1
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
            transform: Scale { origin.x: 0; origin.y: -0.5; yScale: 1.5 }
        }
    }

    Item {
        id: head

        objectName: "head"
        z: 1
        width: root.width
        height: root.height
        scale: root.headScale
        rotation: root.rotationAngle

        FlatMesh {
            objectName: "skirt"
            anchors.fill: parent
            source: "qrc:/Ampora/rack/components/resources/ChickenHead.obj"
            color: root.schemeColor("layer3GradientColor", "#FF111111")
            gradientColor: root.schemeColor("layer1GradientColor", "#FF333333")
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0.7
            gradientOuterRadius: 1.3
            gradientDither: 0.03
            gradientScale: 1
            gradientAngle: 90 - head.rotation
        }

        FlatMesh {
            id: reflectionA

            objectName: "reflectionA"
            anchors.fill: parent
            source: "qrc:/Ampora/rack/components/resources/ChickenHeadReflection.obj"
            color: root.getReflectionColor(root.normalizedValue)
        }

        FlatMesh {
            id: reflectionB

            objectName: "reflectionB"
            anchors.fill: parent
            source: "qrc:/Ampora/rack/components/resources/ChickenHeadReflection.obj"
            color: root.getReflectionColor(1 - root.normalizedValue)
            transform: Scale { origin.x: head.width / 2; xScale: -1 }
        }
    }
}
