import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The ring of a knob's modulation: a dark band 3.5 to 7.5 pixels outside the
// knob's edge in a thin outline (drawn into the static layer), and while the
// parameter is modulated a blue marker across the band at the modulated
// value, 2 degrees inside the band's ends.
ModulationIndicatorBase {
    id: root

    readonly property int segments: Math.floor(perimeter / 4)
    readonly property real offset: 5.5
    readonly property real lineWidth: 4
    readonly property real outlineWidth: 0.75
    property real rangeAngle: 276
    readonly property real perimeter: (width * 0.5 + offset + lineWidth * 0.5) * 2 * Math.PI
    readonly property real segmentWidth: segments > 0 ? perimeter * rangeAngle / 360 / segments : 0
    readonly property real segmentAngle: segments > 0 ? rangeAngle / segments : 0
    readonly property alias marker: marker

    anchors.fill: parent

    // One ring of segments: each centred on a turned copy of a 1-pixel
    // column as high as the knob is wide, moved half a pixel left, its centre
    // `offset` outside the knob's edge.
    component SegmentRing: Item {
        id: ring

        property real segmentLength: 0
        property real thickness: 0
        property real cornerRadius: 0
        property color fill: "black"

        anchors.fill: parent

        // Built only while shown: most controls are never modulated.
        Repeater {
            model: root.visible ? root.segments : 0

            Item {
                width: 1
                height: root.width
                x: (ring.width - width) / 2
                y: (ring.height - height) / 2
                rotation: root.segmentAngle * (index + 0.5) - root.rangeAngle / 2

                Rectangle {
                    x: -0.5 + (parent.width - width) / 2
                    y: -root.offset - height / 2
                    width: ring.segmentLength
                    height: ring.thickness
                    radius: ring.cornerRadius
                    antialiasing: true
                    color: ring.fill
                }
            }
        }
    }

    ACC.StaticItem {
        objectName: "ringStatic"
        objectParent: root
        visible: root.visible

        SegmentRing {
            segmentLength: root.segmentWidth + 2 * root.outlineWidth + 1
            thickness: root.lineWidth + 2 * root.outlineWidth + 1
            cornerRadius: 1
            fill: root.lineColor
        }

        SegmentRing {
            segmentLength: root.segmentWidth + 2 * root.outlineWidth
            thickness: root.lineWidth + 2 * root.outlineWidth
            fill: root.outlineColor
        }

        SegmentRing {
            segmentLength: root.segmentWidth
            thickness: root.lineWidth
            fill: root.lineColor
        }
    }

    ACC.KnobIndicator {
        id: marker

        objectName: "modulationMarker"
        anchors.fill: parent
        visible: root.modulated
        normalizedValue: root.modulatedValue
        indicatorColor: root.markerColor
        indicEdgeDist: -(root.offset + root.lineWidth / 2)
        indicCenterDist: root.width / 2 + root.offset - root.lineWidth / 2
        indicatorHeight: 3
        angleRange: root.rangeAngle - 4
    }
}
