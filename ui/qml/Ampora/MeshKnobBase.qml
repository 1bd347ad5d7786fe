import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// What the mesh knobs share: the rack's flat knob without its outline, a
// static layer of refraction, scale and body shadow (the variants add their
// body layers above them and their turning head as live items), the scale
// hidden while modulated, and the reflection colour of the turning heads.
KnobFlat {
    id: root

    property bool isStaticScale: true
    property real rimWidth: 7
    property real edgeWidth: 0.5
    property bool shadowsVisible: true
    property bool refractionVisible: true
    property bool hidesScaleWhileModulated: true
    readonly property bool scaleShown: !(hidesScaleWhileModulated && param && param.modulated === true)
    property bool scaleVisible: scaleShown
    property url scaleFile: "qrc:///AudioComponentsCommon/KnobScale.qml"
    property QtObject scaleParameters: QtObject {
        property color scaleColor: "black"
        property color scaleGradientColor: scaleColor
        property real scaleOffset: 3
        property string scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
        property bool scaleState: false
        property bool transitionsEnabled: root.transitionsEnabled
    }
    readonly property real rotationAngle: normalizedValue * 270 - 135
    readonly property alias scaleLoader: scaleLoader

    function layerScale(inset) {
        return width > 0 ? Math.max(0, (width - 2 * inset) / width) : 0
    }

    // The red, green and blue of a colour value or colour text, 0 to 255;
    // black for anything that is not a colour.
    function channels(value) {
        var c = (value === undefined || value === null || value === "") ? null : Qt.lighter(value, 1.0)
        if (!c || !isFinite(c.r) || !isFinite(c.g) || !isFinite(c.b))
            return [0, 0, 0]
        return [c.r * 255, c.g * 255, c.b * 255]
    }

    // A reflection's colour for value v: white mixed into the cap colour
    // `base` in steps of 0.05, from `low` (the least cap colour) to 1.
    function mixedReflectionColor(v, base, amplitude, low) {
        var value = isFinite(v) ? v : 0
        var mix = Math.floor(((Math.sin((value + 0.8) * Math.PI * 1.5) * 0.5 + 0.5) * amplitude + low) * 20) / 20
        var b = channels(base)
        var text = "#"
        for (var i = 0; i < 3; ++i) {
            var channel = Math.floor(b[i] * mix + 255 * (1 - mix))
            channel = Math.max(0, Math.min(255, channel))
            text += (channel < 16 ? "0" : "") + channel.toString(16)
        }
        return text
    }

    knobCircleVisible: false
    indicatorZ: 2

    Item {
        parent: root.staticItem
        anchors.fill: parent

        ACC.KnobRefract {
            anchors.fill: parent
            visible: root.shadowsVisible && root.refractionVisible
            knobRefractionOpacity: 0.01
            knobRefractionColor: root.schemeColor("refractionColor", "ffffff")
        }

        Loader {
            id: scaleLoader

            objectName: "scale"
            anchors.fill: parent
            active: root.isStaticScale
            source: root.scaleFile
            visible: root.scaleVisible
            onLoaded: item.scaleParameters = Qt.binding(function() { return root.scaleParameters })
        }

        ACC.KnobShadow {
            anchors.fill: parent
            visible: root.shadowsVisible
        }
    }
}
