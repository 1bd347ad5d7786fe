// The default knob scale: one mesh around the knob, drawn at the knob's size
// times 2 + scaleOffset / width * 4. Its parameters (`scaleColor`,
// `scaleGradientColor`, `scaleOffset`, `scaleMesh`) come from the knob.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property color scaleColor: "black"
        property color scaleGradientColor: scaleColor
        property real scaleOffset: 3
        property string scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
    }

    function member(name, fallback) {
        var p = scaleParameters
        return (p && p[name] !== undefined && p[name] !== null) ? p[name] : fallback
    }

    readonly property real meshScale: {
        var offset = member("scaleOffset", 3)
        var s = width > 0 && isFinite(offset) ? 2 + offset / width * 4 : 2
        return isFinite(s) ? s : 2
    }

    FlatMesh {
        anchors.fill: parent
        scale: root.meshScale
        source: root.member("scaleMesh", "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj")
        color: root.member("scaleColor", "black")
        gradient: "linear"
        gradientColor: root.member("scaleGradientColor", root.member("scaleColor", "black"))
        gradientAngle: -90
        gradientScale: 1
    }
}
