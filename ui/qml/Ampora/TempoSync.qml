import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Fonts 1.0

// A tempo-synchronised note length: the control library's numerator and
// denominator fields and mode selector in the rack's fonts, with the wheel
// switch, and a modulation strip and drop target for each of the three
// parameters (left of the numerator, right of the denominator, under the
// mode).
ACC.TempoSync {
    id: root

    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property alias numeratorIndicator: numeratorIndicator
    readonly property alias denominatorIndicator: denominatorIndicator
    readonly property alias modeIndicator: modeIndicator
    readonly property alias numeratorDropTarget: numeratorTarget
    readonly property alias denominatorDropTarget: denominatorTarget
    readonly property alias modeDropTarget: modeTarget

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    modeFontFamily: Fonts.vl_robotoMedium.name
    textSliderFontFamily: Fonts.vl_oswaldExtraLight.name
    width: 90
    height: 70

    ACC.StaticItem {
        id: staticLayer

        objectParent: root
    }

    ContinuousModulationIndicator {
        id: numeratorIndicator

        objectName: "numeratorIndicator"
        anchors.fill: undefined
        x: -10
        y: 24
        width: rectangleIndicatorWidth
        height: 25
        useRectangleIndicator: true
        param: root.numeratorParam
        indicateValidDropTarget: numeratorTarget.validDropTarget
    }

    ModulationDropTarget {
        id: numeratorTarget

        objectName: "numeratorDropTarget"
        anchors.fill: undefined
        x: 0
        y: 18
        width: root.width / 2
        height: 36
        param: root.numeratorParam
    }

    ContinuousModulationIndicator {
        id: denominatorIndicator

        objectName: "denominatorIndicator"
        anchors.fill: undefined
        x: root.width + 5
        y: 24
        width: rectangleIndicatorWidth
        height: 25
        useRectangleIndicator: true
        param: root.denominatorParam
        indicateValidDropTarget: denominatorTarget.validDropTarget
    }

    ModulationDropTarget {
        id: denominatorTarget

        objectName: "denominatorDropTarget"
        anchors.fill: undefined
        x: root.width - width
        y: numeratorTarget.y
        width: root.width / 2
        height: 36
        param: root.denominatorParam
    }

    ContinuousModulationIndicator {
        id: modeIndicator

        objectName: "modeIndicator"
        anchors.fill: undefined
        x: root.height / 2 + 3
        y: 40
        width: modeTarget.height
        height: modeTarget.width - 20
        rotation: 90
        useRectangleIndicator: true
        param: root.modeParam
        indicateValidDropTarget: modeTarget.validDropTarget
    }

    ModulationDropTarget {
        id: modeTarget

        objectName: "modeDropTarget"
        anchors.fill: undefined
        x: 0
        y: root.height - height
        width: root.width
        height: 15
        param: root.modeParam
    }
}
