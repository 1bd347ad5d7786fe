import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Dimensions 1.0
import Fonts 1.0
import "ButtonStates.js" as ButtonStates

// The round mesh button of the panels: both meshes always drawn, the state
// shown by the colour of the colour-state object (`colorScheme`), the
// parameter's name under it, a modulation strip beside it and the drop
// target for assignments. The wheel passes to the view below.
ACC.PushButton {
    id: root

    property int labelOffset: Dimensions.labelOffset
    readonly property int labelOffsetExpert: Dimensions.labelOffsetExpert
    property var colorScheme: null
    property bool useHoverMesh: false
    property alias modulationIndicatorAlignment: modulationIndicator.modulationIndicatorAlignment
    property alias modulationIndicatorMargin: modulationIndicator.modulationIndicatorMargin
    property alias modulationIndicatorHeight: modulationIndicator.modulationIndicatorHeight
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property color stateColor: ButtonStates.stateColor(colorScheme, isMouseOver, checked, "white")
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    width: 28
    height: width
    pushButtonOnColor: stateColor
    pushButtonOffColor: stateColor
    pushButtonOnMinOpacity: 1
    pushButtonOnMaxOpacity: 1
    pushButtonOffMinOpacity: 1
    pushButtonOffMaxOpacity: 1
    labelFontFamily: Fonts.vl_robotoMedium.name
    blockWheel: false
    labelDistance: labelOffset - width / 2
    labelVisible: true
    labelPixelSize: 12
    uppercaseParameterName: false
    defaultButtonTextVisible: false
    hoverCircleColor: colorScheme ? "transparent" : stateColor
    hoverCircleOpacity: useHoverMesh ? 0 : (isMouseOver ? 1 : 0)
    hoverMeshOpacity: useHoverMesh && isMouseOver ? 0.7 : 0

    ACC.StaticItem {
        id: staticLayer

        objectParent: root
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
