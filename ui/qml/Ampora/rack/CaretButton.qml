import QtQuick 2.15

// A small arrow drawn from two lines: the corner where they meet points in
// `direction`. The lines thicken under the pointer.
Item {
    id: root

    enum Direction { Left, Right, Down }

    property int direction: CaretButton.Direction.Right
    property int caretWidth: 6
    property color color
    property alias hoverEnabled: mouseArea.hoverEnabled
    readonly property bool isMouseOver: mouseArea.containsMouse

    signal clicked()

    width: 10
    height: 16

    Item {
        objectName: "caret"
        anchors.centerIn: parent
        width: root.caretWidth
        height: root.caretWidth
        rotation: root.direction === CaretButton.Direction.Right ? 135
                  : root.direction === CaretButton.Direction.Left ? -45 : -135

        Rectangle {
            width: parent.width
            height: root.isMouseOver ? 2.3 : 1
            color: root.color
            antialiasing: true
        }
        Rectangle {
            width: root.isMouseOver ? 2.3 : 1
            height: parent.height
            color: root.color
            antialiasing: true
        }
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
