// The groove of a slider: a light edge below, a dark edge above and the
// groove itself.
import QtQuick 2.15

Rectangle {
    id: root

    property QtObject colors: QtObject {
        property color layer1Color: "#22FFFFFF"
        property color layer2Color: "#55000000"
        property color layer3Color: "#FF000000"
    }

    function colorOf(name, fallback) {
        return (colors && colors[name] !== undefined) ? colors[name] : fallback
    }

    color: "transparent"

    Rectangle {
        x: -1
        y: 1
        width: root.width + 2
        height: root.height
        radius: height
        color: root.colorOf("layer1Color", "#22FFFFFF")
    }

    Rectangle {
        x: -1
        y: -1
        width: root.width + 2
        height: root.height
        radius: height
        color: root.colorOf("layer2Color", "#55000000")
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: root.colorOf("layer3Color", "#FF000000")
    }
}
