import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The modulation display of value texts, selectors and choice groups: an
// arc around the control like the knob ring, or (`useRectangleIndicator`) a
// short vertical strip centred in the indicator, with the modulated value as
// a blue bar (high values at the top). Users turn the whole indicator by 90
// degrees for a horizontal strip.
ModulationIndicatorBase {
    id: root

    property bool useRectangleIndicator: false
    readonly property real outlineWidth: 1
    readonly property real segments: 33
    readonly property real offset: 5.5
    readonly property real lineWidth: 5
    readonly property real rangeAngle: 270
    readonly property real perimeter: (width * 0.5 + offset + lineWidth * 0.5) * 2 * Math.PI
    readonly property real segmentWidth: perimeter * rangeAngle / 360 / segments
    readonly property real segmentAngle: rangeAngle / segments
    readonly property real rectangleIndicatorWidth: 4
    property real rectangleIndicatorHeight: 20

    anchors.fill: parent

    component SegmentRing: Item {
        id: ring

        property real segmentLength: 0
        property real thickness: 0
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
                    x: (parent.width - width) / 2
                    y: -root.offset - height / 2
                    width: ring.segmentLength
                    height: ring.thickness
                    antialiasing: true
                    color: ring.fill
                }
            }
        }
    }

    ACC.StaticItem {
        objectParent: root
        visible: root.visible

        Item {
            anchors.fill: parent
            visible: !root.useRectangleIndicator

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

        Rectangle {
            objectName: "stripOutline"
            visible: root.useRectangleIndicator
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: root.rectangleIndicatorWidth + 2
            height: root.rectangleIndicatorHeight + 2
            color: root.outlineColor
        }

        Rectangle {
            visible: root.useRectangleIndicator
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: root.rectangleIndicatorWidth
            height: root.rectangleIndicatorHeight
            color: root.lineColor
        }
    }

    ACC.KnobIndicator {
        objectName: "modulationMarker"
        anchors.fill: parent
        visible: root.modulated && !root.useRectangleIndicator
        normalizedValue: root.modulatedValue
        indicatorColor: root.markerColor
        indicEdgeDist: -(root.offset + 3)
        indicCenterDist: root.width / 2 + root.offset - 3
        indicatorHeight: 3
        angleRange: root.rangeAngle
    }

    Item {
        id: band

        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: root.rectangleIndicatorWidth
        height: root.rectangleIndicatorHeight
        visible: root.useRectangleIndicator

        GradientRectangle {
            objectName: "stripMarker"
            visible: root.modulated
            y: (1 - root.modulatedValue) * (band.height - 2)
            width: band.width
            height: 2
            color: root.markerColor
            gradientColor: root.markerColor
        }
    }
}
