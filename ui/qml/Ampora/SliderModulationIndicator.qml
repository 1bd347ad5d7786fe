import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The strip of a slider's modulation: a dark band in an outline (static
// layer) along the slider, and a 2-pixel blue marker across it at the
// modulated value. A vertical strip shows high values at the top unless
// `inverted`.
ModulationIndicatorBase {
    id: root

    property bool horizontalSlider: true
    property real rectangleIndicatorSize: 8
    property bool inverted: false
    readonly property real outlineSize: 1
    readonly property real bandWidth: horizontalSlider ? width : rectangleIndicatorSize
    readonly property real bandHeight: horizontalSlider ? rectangleIndicatorSize : height
    readonly property real markerPosition: horizontalSlider || inverted ? modulatedValue : 1 - modulatedValue

    anchors.fill: parent
    anchors.topMargin: 5
    anchors.bottomMargin: 5

    ACC.StaticItem {
        objectParent: root
        visible: root.visible

        Rectangle {
            objectName: "stripOutline"
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: root.horizontalSlider ? root.width + 2 * root.outlineSize : root.rectangleIndicatorSize + 2
            height: root.horizontalSlider ? root.rectangleIndicatorSize + 2 * root.outlineSize : root.height + 2
            color: root.outlineColor
        }

        Rectangle {
            objectName: "stripBand"
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: root.bandWidth
            height: root.bandHeight
            color: root.lineColor
        }
    }

    Item {
        id: band

        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: root.bandWidth
        height: root.bandHeight

        GradientRectangle {
            objectName: "modulationMarker"
            visible: root.modulated
            x: root.horizontalSlider ? root.markerPosition * (band.width - 2) : 0
            y: root.horizontalSlider ? 0 : root.markerPosition * (band.height - 2)
            width: root.horizontalSlider ? 2 : band.width
            height: root.horizontalSlider ? band.height : 2
            color: root.markerColor
            gradientColor: root.markerColor
        }
    }
}
