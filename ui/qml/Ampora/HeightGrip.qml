import QtQuick 2.12
import ComponentColorSchemes 1.0
import com.velorine.Glimmar 1.0

// The rack frame's height grip: two short lines with a caret up and a caret
// down between them. Dragging it asks the dimensions model for a new window
// height in steps of 20 pixels; the model keeps its own limits.
Item {
    id: root

    // The editor's dimensions model (`editor.dimensions`).
    property var dimensions: null
    readonly property color drawColor: mouseArea.containsMouse || mouseArea.pressed
                                       ? ComponentColorSchemes.colors.orange : "grey"
    property real dragStartY: 0

    // The height a drag to `pointerY` asks for: the height less the way the
    // pointer moved up, rounded, then quantised down to a multiple of 20.
    function requestedHeight(currentHeight, startY, pointerY) {
        const height = Math.round(currentHeight - (startY - pointerY))
        return height - (((height % 20) + 20) % 20)
    }

    width: 12
    height: 12

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -1.5
        width: parent.width
        height: 0.5
        color: root.drawColor
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 1.5
        width: parent.width
        height: 0.5
        color: root.drawColor
    }

    Text {
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Glimmar.icons.caretUp + "\n" + Glimmar.icons.caretDown
        font.family: Glimmar.icons.fontFamily
        font.pixelSize: 24
        lineHeightMode: Text.FixedHeight
        lineHeight: 12
        color: root.drawColor
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: {
            root.dragStartY = mouse.y
            mouse.accepted = true
        }
        onPositionChanged: {
            if (!(mouse.buttons & Qt.LeftButton) || !root.dimensions)
                return
            const height = root.requestedHeight(root.dimensions.height, root.dragStartY, mouse.y)
            if (isFinite(height) && height !== root.dimensions.height)
                root.dimensions.height = height
        }
    }
}
