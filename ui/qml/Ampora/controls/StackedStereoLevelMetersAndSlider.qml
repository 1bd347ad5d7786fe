import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC
import ".."

// The title bar's stereo meters: two thin bars with a peak lamp each, and
// a volume slider acting on the whole widget and 10 pixels around it, its
// triangular pointer under the bars.
Item {
    id: root

    property bool limitPeak: false
    property int peakWidth: meterHeight
    readonly property int meterWidth: width - peakWidth - 1
    property int meterHeight: 4
    property int spacing: 2
    property int sliderDistance: 0
    property int backgroundRadius: 0
    property int backgroundWidthPadding: 7
    property int backgroundHeightPadding: 4
    property alias isMouseOver: slider.isMouseOver
    property alias param: slider.param
    property real leftLevel: 0
    property real rightLevel: 0
    property bool leftLevelPeak: false
    property bool rightLevelPeak: false
    property bool sliderVisible: true
    property bool hasPlainBackground: false
    property color indicatorColor: "#2e2e2e"
    property color meterLeftColor: "#ededed"
    property color meterRightColor: meterLeftColor
    property color trackColor: "#2e2e2e"
    property color peakLeftColor: limitPeak ? "orange" : "red"
    property color peakRightColor: peakLeftColor
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property real centreY: height / 2
    readonly property alias slider: slider
    readonly property alias pointer: pointer

    function clamped(v) {
        return isFinite(v) ? Math.min(1, Math.max(0, v)) : 0
    }

    width: 80

    ACC.StaticItem {
        id: staticLayer

        objectParent: root
        rotation: hasStaticParent ? root.rotation : 0

        Rectangle {
            visible: root.hasPlainBackground
            anchors.centerIn: parent
            width: root.meterWidth + root.backgroundWidthPadding
            height: 2 * root.meterHeight + root.backgroundHeightPadding
            radius: root.backgroundRadius
            color: root.trackColor
        }

        Rectangle {
            y: root.centreY - root.spacing / 2 - height
            width: root.meterWidth
            height: root.meterHeight
            color: root.trackColor
        }

        Rectangle {
            y: root.centreY + root.spacing / 2
            width: root.meterWidth
            height: root.meterHeight
            color: root.trackColor
        }

        Rectangle {
            x: root.width - width
            y: root.centreY - root.spacing / 2 - height
            width: root.peakWidth
            height: root.meterHeight
            color: root.trackColor
        }

        Rectangle {
            x: root.width - width
            y: root.centreY + root.spacing / 2
            width: root.peakWidth
            height: root.meterHeight
            color: root.trackColor
        }
    }

    Rectangle {
        objectName: "leftBar"
        y: root.centreY - root.spacing / 2 - height
        width: root.clamped(root.leftLevel) * root.meterWidth
        height: root.meterHeight
        color: root.meterLeftColor
    }

    Rectangle {
        objectName: "rightBar"
        y: root.centreY + root.spacing / 2
        width: root.clamped(root.rightLevel) * root.meterWidth
        height: root.meterHeight
        color: root.meterRightColor
    }

    Rectangle {
        objectName: "leftPeak"
        x: root.width - width
        y: root.centreY - root.spacing / 2 - height
        width: root.peakWidth
        height: root.meterHeight
        color: root.leftLevelPeak ? root.peakLeftColor : root.trackColor
    }

    Rectangle {
        objectName: "rightPeak"
        x: root.width - width
        y: root.centreY + root.spacing / 2
        width: root.peakWidth
        height: root.meterHeight
        color: root.rightLevelPeak ? root.peakRightColor : root.trackColor
    }

    ACC.DraggableControl {
        id: slider

        objectName: "volumeSlider"
        x: -10
        y: -10
        width: root.width + 20
        height: root.height + 20
        visible: root.sliderVisible
        wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true

        FlatMesh {
            id: pointer

            readonly property real volume: {
                var v = slider.activeParam.value !== undefined ? Number(slider.activeParam.value) : 0
                return root.clamped(v)
            }

            objectName: "pointer"
            width: 6
            height: 6
            rotation: -45
            x: 10 + pointer.volume * (root.width - 5) - width / 2
            y: 10 + root.centreY + root.meterHeight + root.spacing + 1 + root.sliderDistance
            source: "qrc:///Ampora/rack/components/resources/ICO_triangle_45.obj"
            color: root.indicatorColor
        }
    }

    SliderModulationIndicator {
        id: modulationIndicator

        horizontalSlider: true
        rectangleIndicatorSize: 2 * root.meterHeight + root.spacing
        param: slider.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: slider.param
    }
}
