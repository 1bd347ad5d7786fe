import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// The control library's menu selector with a horizontal modulation strip
// above it and the drop target.
ACC.MenuSelector {
    id: root

    property alias modulationIndicatorX: modulationIndicator.x
    property alias modulationIndicatorY: modulationIndicator.y
    readonly property int modulatorIndicatorPadding: 6
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    ACC.StaticItem {
        id: staticLayer

        objectParent: root
    }

    ContinuousModulationIndicator {
        id: modulationIndicator

        anchors.fill: undefined
        x: 28
        y: -12
        width: dropTarget.height
        height: dropTarget.width - 2 * root.modulatorIndicatorPadding
        rotation: 90
        useRectangleIndicator: true
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
