import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// A value over its unit, dragged like a knob, with a modulation strip
// beside it and the drop target.
ACC.TextSliderWithUnits {
    id: root

    property bool modulationIndicatorLeft: true
    property int modulationIndicatorMargin: 6
    readonly property var staticItem: parent && parent.staticItem ? parent.staticItem : null
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true

    ContinuousModulationIndicator {
        id: modulationIndicator

        useRectangleIndicator: true
        anchors.leftMargin: (root.width + rectangleIndicatorWidth + root.modulationIndicatorMargin)
                            * (root.modulationIndicatorLeft ? -1 : 1) + (root.modulationIndicatorLeft ? -5 : 5)
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
