import QtQuick 2.15

// The orange outline a component view shows before, after or over its
// panel while that is where a drop would go.
Rectangle {
    id: root

    property bool highlighted: false
    property color highlightColor: "#e9a602"

    color: highlighted ? "#19e9a602" : "transparent"
    border.width: 3
    border.color: highlighted ? "#000000" : "transparent"

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: root.highlighted ? root.highlightColor : "transparent"
    }
}
