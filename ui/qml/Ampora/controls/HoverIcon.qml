import QtQuick 2.15
import VLQuick.Shapes 0.1

// The drag-arrows icon shown beside a value text under the pointer.
Item {
    id: root

    property color arrowsColor: "white"

    width: 9
    height: 9

    FlatMesh {
        width: 9
        height: 9
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        source: "qrc:///Ampora/rack/components/resources/ICO_dragArrows.obj"
        color: root.arrowsColor
        gradient: "linear"
        gradientColor: root.arrowsColor
        gradientAngle: -90
        gradientScale: 1
    }
}
