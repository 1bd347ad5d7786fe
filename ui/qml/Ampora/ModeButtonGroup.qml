import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// The control library's row of mode buttons with a horizontal modulation
// strip under the row and the drop target.
ACC.RadioButtonGroup {
    id: root

    property int modulatorIndicatorPadding: 8
    property alias indicatorX: modulationIndicator.x
    property alias indicatorY: modulationIndicator.y
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    property real modulationIndicatorY: height + 2
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    ACC.StaticItem {
        id: staticLayer

        objectParent: root
    }

    ContinuousModulationIndicator {
        id: modulationIndicator

        anchors.fill: undefined
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.modulationIndicatorY
        width: 2 * root.modulatorIndicatorPadding
        height: rectangleIndicatorHeight + 2
        rotation: 90
        useRectangleIndicator: true
        rectangleIndicatorHeight: root.buttonWidth * root.numberOfButtons
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
