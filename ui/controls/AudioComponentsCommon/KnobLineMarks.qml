// Radial marks around a knob, evenly over `rangeAngle` from end to end (with
// the defaults one mark at each end of the range), `offset` outside the
// edge.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property int segments: 2
    property real offset: 5.5
    property real lineWidth: 1.5
    property real lineHeight: 5
    property color lineColor: "#FF666666"
    property real rangeAngle: 270
    property real diameter: width

    Repeater {
        model: Math.max(0, Math.min(1024, root.segments))

        Item {
            objectName: "mark"
            anchors.fill: parent
            rotation: root.segments > 1 ? root.rangeAngle / (root.segments - 1) * index - root.rangeAngle * 0.5 : 0

            GradientRectangle {
                x: root.width / 2 - width / 2
                y: root.height / 2 - root.diameter / 2 - root.offset - height
                width: root.lineWidth
                height: root.lineHeight
                color: root.lineColor
            }
        }
    }
}
