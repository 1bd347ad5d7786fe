import QtQuick 2.15
import "qrc:/AudioComponentsCommon"
import Dimensions 1.0
import Fonts 1.0

// The rack's thin knob (ring and pointer, no body) and the base of the mesh
// knobs: the control library's flat knob at the rack's small size, with the
// wheel switch, the label face rule, the modulation ring and the drop
// target of the rack's knobs.
KnobFlat {
    id: root

    property int labelOffset: Dimensions.labelOffset
    readonly property int labelOffsetExpert: Dimensions.labelOffsetExpert
    property int labelCondensedLimit: 10
    readonly property bool labelCondensed: labelLength > labelCondensedLimit
    property alias modulationIndicatorAngle: modulationIndicator.rangeAngle
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    width: Dimensions.knobFlatS
    height: width
    knobIndicatorCenterDist: 1
    knobIndicatorHeight: 1.3
    knobIndicEdgeDist: 3
    labelDistance: labelOffset - width / 2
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
