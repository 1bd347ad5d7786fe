import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Fonts 1.0
import "ButtonStates.js" as ButtonStates

// A rectangular button with a text, filled with the state colour of its
// colour-state object. Panels often switch the default press handling off
// and drive the parameter from `pressed` and `released`.
ACC.PushButtonBase {
    id: root

    property alias text: label.text
    property alias textHorizontalAlignment: label.horizontalAlignment
    property alias textVerticalAlignment: label.verticalAlignment
    property alias backgroundRadius: background.radius
    property alias radius: background.radius
    property var colorScheme: null
    readonly property color stateColor: ButtonStates.stateColor(colorScheme, isMouseOver, checked, "transparent")
    // A colour-state object has no `color` entry of its own: the text then
    // takes the state colour.
    property color textColor: colorScheme ? (colorScheme.color !== undefined ? colorScheme.color : stateColor) : "black"
    property int textFontSize: 11
    property alias textFontFamily: label.font.family
    property color borderColor: "transparent"
    property bool borderColorSet: false
    property int borderWidth: 0
    property alias modulationIndicatorAlignment: modulationIndicator.modulationIndicatorAlignment
    property alias modulationIndicatorMargin: modulationIndicator.modulationIndicatorMargin
    property alias modulationIndicatorHeight: modulationIndicator.modulationIndicatorHeight
    property alias modulationIndicatorWidth: modulationIndicator.modulationIndicatorWidth
    readonly property var staticItem: parent && parent.staticItem ? parent.staticItem : null
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    width: 40
    height: 16
    blockWheel: false
    onBorderColorChanged: borderColorSet = true

    Rectangle {
        id: background

        objectName: "background"
        anchors.fill: parent
        radius: 2
        color: root.stateColor
        border.width: root.borderWidth
        border.color: root.borderColorSet ? root.borderColor : root.stateColor
    }

    Text {
        id: label

        objectName: "text"
        anchors.fill: parent
        text: root.activeParam.name !== undefined ? root.activeParam.name : ""
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.textColor
        font.family: Fonts.vl_robotoMedium.name
        font.pixelSize: root.textFontSize
    }

    PushButtonModulationIndicator {
        id: modulationIndicator

        anchors.centerIn: parent
        width: root.width
        height: root.height
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
