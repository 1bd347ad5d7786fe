// The dry/wet scale of large knobs: the dry half faint, the wet half full.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property color scaleColor: "black"
        property color scaleGradientColor: scaleColor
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
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixA_L.obj"
        opacity: 0.3
        color: root.member("scaleColor", "black")
        gradient: "linear"
        gradientColor: root.member("scaleGradientColor", root.member("scaleColor", "black"))
        gradientAngle: -90
        gradientScale: 1
    }

    FlatMesh {
        anchors.fill: parent
        scale: root.meshScale
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixB_L.obj"
        color: root.member("scaleColor", "black")
        gradient: "linear"
        gradientColor: root.member("scaleGradientColor", root.member("scaleColor", "black"))
        gradientAngle: -90
        gradientScale: 1
    }
}
