import QtQuick 2.15
import "qrc:/AudioComponentsCommon"
import Dimensions 1.0
import Fonts 1.0

// The rack's shaded knob: the control library's knob at the rack's size,
// with the editor's wheel switch, a condensed face for long labels, the
// modulation ring in place of the scale while modulated, and the drop
// target for modulator and macro assignments.
Knob {
    id: root

    property int labelOffset: Dimensions.labelOffset
    readonly property int knobM: Dimensions.knobM
    property int labelCondensedLimit: 10
    readonly property bool labelCondensed: labelLength > labelCondensedLimit
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    width: Dimensions.knobS
    height: width
    labelDistance: labelOffset - width / 2
    scaleVisible: !(param && param.modulated === true)
    labelFontFamily: labelCondensed ? Fonts.vl_robotoCondensedRegular.name : Fonts.vl_robotoMedium.name
    labelFontWeight: labelCondensed ? Font.DemiBold : Font.Normal

    KnobModulationIndicator {
        id: modulationIndicator

        z: root.indicatorZ + 1
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
