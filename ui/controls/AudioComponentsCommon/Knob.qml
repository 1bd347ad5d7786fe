// The shaded knob of most panels: three shaded discs with refraction and
// shadows, drawn once into the static layer, an optional scale (static, or
// live when `isStaticScale` is false) and the indicator. Frozen knobs are
// disabled and drawn half transparent through a layer of their own, outside
// the static hierarchy.
import QtQuick 2.15
import VLQuick.Shapes 0.1

KnobFlat {
    id: root

    property bool frozen: false
    property bool greyedOut: false
    property bool isStaticScale: true
    property string style: "normal"
    property real rimWidth: 4
    property real edgeWidth: 1
    property real backgroundRingWidth: 0
    property bool shadowsVisible: true
    property bool scaleVisible: true
    property alias knobShadowOpacity: shadow.shadowOpacity
    property alias knobRefractionOpacity: refraction.knobRefractionOpacity
    property url scaleFile: "qrc:///AudioComponentsCommon/KnobScale.qml"
    property QtObject scaleParameters: QtObject {
        property color scaleColor: "black"
        property color scaleGradientColor: scaleColor
        property real scaleOffset: 3
        property string scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
        property bool scaleState: false
        property bool transitionsEnabled: root.transitionsEnabled
    }
    readonly property real viewScale: (typeof viewScaleFactor !== "undefined" && isFinite(viewScaleFactor)
                                       && viewScaleFactor > 0) ? viewScaleFactor : 1

    function layerScale(inset) {
        return width > 0 ? Math.max(0, (width - 2 * inset) / width) : 0
    }

    function bindScale(item) {
        item.scaleParameters = Qt.binding(function() { return root.scaleParameters })
    }

    modRingColor: colorScheme
    knobCircleVisible: false
    indicatorZ: 1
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

        Circle {
            objectName: "backgroundRing"
            anchors.fill: parent
            visible: root.schemeColor("backgroundRingColor", undefined) !== undefined
            scale: root.width > 0 ? (root.width + 2 * root.backgroundRingWidth) / root.width : 1
            color: root.schemeColor("backgroundRingColor", "transparent")
        }

        KnobRefract {
            id: refraction

            anchors.fill: parent
            visible: root.shadowsVisible
            knobRefractionOpacity: 0.01
            knobRefractionColor: root.schemeColor("refractionColor", "ffffff")
        }

        Loader {
            anchors.fill: parent
            active: root.isStaticScale
            source: root.scaleFile
            visible: root.scaleVisible
            opacity: root.greyedOut ? 0.5 : 1
            rotation: root.rotation
            onLoaded: root.bindScale(item)
        }

        KnobShadow {
            id: shadow

            anchors.fill: parent
            visible: root.shadowsVisible
        }

        KnobCircleLayer {
            anchors.fill: parent
            color: root.schemeColor("layer1Color", "#FFFF0000")
            gradientColor: root.schemeColor("layer1GradientColor", "#FFFFFFFF")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1.1
        }

        KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.rimWidth)
            color: root.schemeColor("layer2Color", "#FFFF0000")
            gradientColor: root.schemeColor("layer2GradientColor", "#FFFFFFFF")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.6
        }

        KnobCircleLayer {
            anchors.fill: parent
            scale: root.layerScale(root.edgeWidth + root.rimWidth)
            color: root.schemeColor("layer3Color", "#FFFF0000")
            gradientColor: root.schemeColor("layer3GradientColor", "#FFFFFFFF")
            gradientDither: 0.02
            gradientCones: 2
            gradient: root.style === "brushed" ? "conical" : "linear"
            gradientMapping: root.style === "brushed" ? "sine" : "linear"
            gradientScale: root.style === "brushed" ? 0.8 : 1
        }
    }

    Loader {
        anchors.fill: parent
        active: !root.isStaticScale
        source: active ? root.scaleFile : ""
        visible: root.scaleVisible
        opacity: root.greyedOut ? 0.5 : 1
        rotation: root.rotation
        onLoaded: root.bindScale(item)
    }
}
