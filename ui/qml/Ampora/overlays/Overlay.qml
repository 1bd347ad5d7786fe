import QtQuick 2.12

// The base of full-colour overlays: centred on its parent on a horizontal
// orange gradient, with an input shield behind its content that covers the
// whole parent, so nothing under an open overlay gets a click, a hover or
// a wheel turn.
Item {
    id: root

    property int verticalCenterOffset: 0
    default property alias content: contentHolder.data

    anchors.centerIn: parent
    anchors.verticalCenterOffset: verticalCenterOffset
    z: 1
    enabled: visible

    MouseArea {
        objectName: "inputShield"

        z: -1
        x: root.parent ? -root.x : 0
        y: root.parent ? -root.y : 0
        width: root.parent ? root.parent.width : root.width
        height: root.parent ? root.parent.height : root.height
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    // Rotated by a quarter turn: the vertical gradient runs from left
    // ("#eca002") to right ("#e28a3b").
    Rectangle {
        anchors.centerIn: parent
        width: root.height
        height: root.width
        rotation: 90
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#e28a3b" }
            GradientStop { position: 1.0; color: "#eca002" }
        }
    }

    Item {
        id: contentHolder

        anchors.fill: parent
    }
}
