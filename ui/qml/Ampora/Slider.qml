import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC
import Fonts 1.0

// The rack's linear slider: the control library's slider moved only by
// relative drags and the wheel (a press on the track changes nothing), with
// the wheel switch, the label face rule, a modulation strip under the
// handle and the drop target.
ACC.Slider {
    id: root

    property bool frozen: false
    property bool greyedOut: false
    property int labelCondensedLimit: 10
    readonly property bool labelCondensed: labelLength > labelCondensedLimit
    readonly property real viewScale: (typeof viewScaleFactor !== "undefined" && isFinite(viewScaleFactor)
                                       && viewScaleFactor > 0) ? viewScaleFactor : 1
    readonly property alias modulationIndicator: modulationIndicator
    readonly property alias dropTarget: dropTarget

    wheelEnabled: typeof editor !== "undefined" && editor ? editor.wheelForControlsEnabled : true
    labelFontFamily: labelCondensed ? Fonts.vl_robotoCondensedRegular.name : Fonts.vl_robotoMedium.name
    labelFontWeight: labelCondensed ? Font.DemiBold : Font.Normal
    enabled: !frozen
    opacity: frozen || greyedOut ? 0.5 : 1
    scale: frozen ? 4 : 1
    layer.enabled: frozen
    layer.smooth: true
    layer.textureSize: Qt.size(width * viewScale * 4, height * viewScale * 4)
    layer.sourceRect: Qt.rect(-1.5 * width, -1.5 * height, 4 * width, 4 * height)
    onFrozenChanged: useStaticHierarchy = !frozen

    SliderModulationIndicator {
        id: modulationIndicator

        z: root.indicatorZ - 1
        horizontalSlider: root.horizontalSlider
        param: root.param
        indicateValidDropTarget: dropTarget.validDropTarget
    }

    ModulationDropTarget {
        id: dropTarget

        param: root.param
    }
}
