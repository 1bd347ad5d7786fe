// The two-colour dry/wet scale of small knobs: each half in its own colour.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property color scaleColor1: "black"
        property color scaleColor2: "black"
        property color scaleGradientColor1: scaleColor1
        property color scaleGradientColor2: scaleColor2
        property real scaleOffset: 3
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
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixA_S.obj"
        opacity: 1
        color: root.member("scaleColor1", "black")
        gradient: "linear"
        gradientColor: root.member("scaleGradientColor1", root.member("scaleColor1", "black"))
        gradientAngle: -90
        gradientScale: 1
    }

    FlatMesh {
        anchors.fill: parent
        scale: root.meshScale
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixB_S.obj"
        color: root.member("scaleColor2", "black")
        gradient: "linear"
        gradientColor: root.member("scaleGradientColor2", root.member("scaleColor2", "black"))
        gradientAngle: -90
        gradientScale: 1
    }
}
