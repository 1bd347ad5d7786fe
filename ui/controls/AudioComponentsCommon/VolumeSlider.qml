// A plain level bar: grey, filled white from the left by the value.
import QtQuick 2.15

DraggableControl {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#747474"
    }

    Rectangle {
        objectName: "level"
        height: parent.height
        width: (isFinite(root.activeParam.value) ? Math.max(0, Math.min(1, root.activeParam.value)) : 0) * root.width
        color: "#ffffff"
    }
}
