import QtQuick 2.15
import VLQuick.Shapes 0.1

// A mix scale whose two halves are both opaque, each in its own colour.
Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property color scaleColor1: "white"
        property color scaleColor2: "white"
        property real scaleOffset: 3
    }
    readonly property real meshScale: {
        var offset = scaleParameters && isFinite(scaleParameters.scaleOffset) ? scaleParameters.scaleOffset : 3
        var s = width > 0 ? 2 + offset / width * 4 : 2
        return isFinite(s) ? s : 2
    }

    FlatMesh {
        anchors.fill: parent
        scale: root.meshScale
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixA_S.obj"
        color: root.scaleParameters ? root.scaleParameters.scaleColor2 : "white"
        gradient: "linear"
        gradientColor: color
        gradientAngle: -90
        gradientScale: 1
    }

    FlatMesh {
        anchors.fill: parent
        scale: root.meshScale
        source: "qrc:///AudioComponentsCommon/resources/CMN_scaleMixB_S.obj"
        color: root.scaleParameters ? root.scaleParameters.scaleColor1 : "white"
        gradient: "linear"
        gradientColor: color
        gradientAngle: -90
        gradientScale: 1
    }
}
