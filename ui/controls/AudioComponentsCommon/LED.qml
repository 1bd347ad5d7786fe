// A lamp whose opacity shows a value from 0 (dark) to 1 (full).
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property string ledMeshSource: "qrc:///AudioComponentsCommon/resources/knob_meshes/cap.obj"
    property color ledColor: "red"
    property QtObject visualizationparam: QtObject {
        property string name: ""
        property real value: 0
    }

    opacity: visualizationparam && isFinite(visualizationparam.value)
             ? Math.max(0, Math.min(1, visualizationparam.value)) : 0

    FlatMesh {
        anchors.fill: parent
        source: root.ledMeshSource
        color: root.ledColor
    }
}
