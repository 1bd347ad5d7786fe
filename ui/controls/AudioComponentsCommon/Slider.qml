// The shaded slider: a track in the static layer and a small knob-like thumb
// that moves with the value (horizontal: left to right; vertical: value 1 at
// the top). The thumb is drawn into the static layer while the value rests
// and becomes a live item for the half second after each change when
// transitions are on.
import QtQuick 2.15
import VLQuick.Shapes 0.1

ModulatableControlWithLabel {
    id: root

    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    property alias trackColors: horizontalTrack.colors
    property QtObject colors: QtObject {
        property color scaleColor: "#FFFFFFFF"
        property color indicatorColor: "#FF222222"
        property color layer1Color: "#FFe0e1e0"
        property color layer1GradientColor: "#FF6b6e6b"
        property color layer2Color: "#FFfef9f8"
        property color layer2GradientColor: "#FFd8d4d3"
        property color layer3Color: "#FFdcd7d6"
        property color layer3GradientColor: "#FFe9e5e4"
    }
    property alias sliderControlWidth: thumb.width
    property alias sliderControlHeight: thumb.height
    property alias sliderTrackWidth: horizontalTrack.width
    property alias sliderTrackHeight: horizontalTrack.height
    property alias sliderShadowOpacity: thumbShadow.shadowOpacity
    property bool horizontalSlider: true
    property real rimWidth: 2
    property real edgeWidth: 1
    property real indicatorWidth: 3
    property alias indicatorZ: indicatorDot.z
    readonly property Item staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    property alias thumb: thumb

    function colorOf(name, fallback) {
        return (colors && colors[name] !== undefined) ? colors[name] : fallback
    }

    function thumbScale(inset) {
        return thumb.width > 0 ? Math.max(0, (thumb.width - 2 * inset) / thumb.width) : 0
    }

    width: 100
    height: 10
    labelColor: "#ddFFFFFF"
    labelDistance: 20

    StaticItem {
        id: staticLayer

        objectParent: root

        SliderTrack {
            id: horizontalTrack

            visible: root.horizontalSlider
            width: root.width - thumb.width + height
            height: 1
            anchors.centerIn: parent
            color: "#FF000000"
        }

        SliderTrack {
            visible: !root.horizontalSlider
            width: horizontalTrack.height
            height: root.height - thumb.width + width
            anchors.centerIn: parent
            color: "#FF000000"
            colors: horizontalTrack.colors
        }
    }

    Item {
        id: thumb

        objectName: "thumb"
        parent: root.transitionsEnabled && root.valueChangedTimer.running ? root : staticLayer
        width: 10
        height: 10
        x: root.horizontalSlider ? root.normalizedValue * (root.width - width) : (root.width - width) / 2
        y: root.horizontalSlider ? (root.height - height) / 2 : (1 - root.normalizedValue) * (root.height - height)

        KnobCircleLayer {
            z: 1
            anchors.fill: parent
            color: root.colorOf("layer1Color", "#FFe0e1e0")
            gradientColor: root.colorOf("layer1GradientColor", "#FF6b6e6b")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1.1
        }

        KnobCircleLayer {
            z: 2
            anchors.fill: parent
            scale: root.thumbScale(root.rimWidth)
            color: root.colorOf("layer2Color", "#FFfef9f8")
            gradientColor: root.colorOf("layer2GradientColor", "#FFd8d4d3")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.8
        }

        KnobCircleLayer {
            z: 3
            anchors.fill: parent
            scale: root.thumbScale(root.edgeWidth + root.rimWidth)
            color: root.colorOf("layer3Color", "#FFdcd7d6")
            gradientColor: root.colorOf("layer3GradientColor", "#FFe9e5e4")
            gradient: "linear"
            gradientMapping: "linear"
            gradientScale: 1
        }

        KnobCircleLayer {
            id: indicatorDot

            z: 5
            anchors.fill: parent
            scale: thumb.width > 0 ? root.indicatorWidth / thumb.width : 0
            color: root.colorOf("indicatorColor", "#FF222222")
            gradientColor: root.colorOf("indicatorColor", "#FF222222")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1.1
        }

        KnobShadow {
            id: thumbShadow

            anchors.fill: parent
            knobRefractionopacity: 0.1
        }
    }
}
