import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Dimensions 1.0
import "controls"

// The value number of panels and title bar: exactly as large as its value
// text (the text is the grip), drag arrows beside it under the pointer, an
// optional label under it, a modulation strip beside it and the drop
// target. Placed by `centerX`/`centerY`, it stays where it was put when the
// text grows, so the text grows to the right.
ACC.TextSlider {
    id: root

    property alias labelParameterName: label.text
    property int labelFontPixelSize: 12
    property real labelPosition: Dimensions.labelOffset - height / 2
    property alias labelColor: label.color
    readonly property real arrowsOffsetX: textWidth / 2 + 10
    readonly property real arrowsOffsetY: -height / 2 + textHeight / 2
    property var textColorScheme: null
    property real centerX: 0
    property real centerY: 0
    property bool modulationIndicatorLeft: false
    property int modulationIndicatorMargin: 0
    property alias modulationIndicatorHeight: modulationIndicator.rectangleIndicatorHeight
    readonly property var staticItem: parent && parent.staticItem ? parent.staticItem : null
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget
    readonly property alias hoverIcon: hoverIcon

    function schemeColor(name) {
        var s = textColorScheme
        return s && typeof s === "object" && s[name] !== undefined ? s[name] : "white"
    }

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    textColor: isMouseOver ? schemeColor("activeHovered") : schemeColor("active")
    textHorizontalAlignment: Text.AlignHCenter
    width: textWidth
    height: textHeight
    onCenterXChanged: x = centerX - width / 2
    onCenterYChanged: y = centerY - height / 2

    HoverIcon {
        id: hoverIcon

        objectName: "dragArrows"
        x: (root.width - width) / 2 + root.arrowsOffsetX
        y: (root.height - height) / 2 + root.arrowsOffsetY
        arrowsColor: root.textColor
        visible: root.isMouseOver && !modulationIndicator.visible
    }

    Text {
        id: label

        objectName: "label"
        visible: text !== ""
        width: root.width
        y: root.height + root.labelPosition
        horizontalAlignment: Text.AlignHCenter
        font.family: root.textFont.family
        font.pixelSize: root.labelFontPixelSize
        font.bold: false
        color: root.textColor
    }

    ContinuousModulationIndicator {
        id: modulationIndicator

        useRectangleIndicator: true
        anchors.leftMargin: (2 * root.arrowsOffsetX + rectangleIndicatorWidth / 2 + root.modulationIndicatorMargin)
                            * (root.modulationIndicatorLeft ? -1 : 1)
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
