// A continuous arc of `segments` straight line segments around the knob,
// `offset` outside its edge, over `rangeAngle` degrees centred on the top.
// Each segment is as long as its share of the perimeter at the segments'
// outer edge, so neighbours meet.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property int segments: 33
        property real offset: 5.5
        property real lineWidth: 1.5
        property color scaleColor: "#FF666666"
        property real rangeAngle: 270
        property real diameter: root.width
    }

    function member(name, fallback) {
        var p = scaleParameters
        var v = (p && p[name] !== undefined && p[name] !== null) ? p[name] : fallback
        return (typeof v === "number" && !isFinite(v)) ? fallback : v
    }

    readonly property int segments: Math.max(0, Math.min(1024, Math.floor(member("segments", 33))))
    readonly property real offset: member("offset", 5.5)
    readonly property real lineWidth: member("lineWidth", 1.5)
    readonly property real rangeAngle: member("rangeAngle", 270)
    readonly property real diameter: member("diameter", width)
    readonly property real perimeter: (width * 0.5 + offset + lineWidth * 0.5) * 6.28318530718
    readonly property real radius: diameter / 2 + offset
    readonly property real segmentLength: segments > 0 ? perimeter * rangeAngle / 360 / segments : 0

    Repeater {
        model: root.segments

        GradientRectangle {
            readonly property real angle: root.rangeAngle / root.segments * (index + 0.5) - root.rangeAngle * 0.5
            readonly property real radians: angle * Math.PI / 180

            objectName: "segment"
            width: root.segmentLength
            height: root.lineWidth
            x: root.width / 2 + root.radius * Math.sin(radians) - width / 2
            y: root.height / 2 - root.radius * Math.cos(radians) - height / 2
            rotation: angle
            color: root.member("scaleColor", "#FF666666")
        }
    }
}
