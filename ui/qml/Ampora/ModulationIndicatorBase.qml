import QtQuick 2.15
import ComponentColorSchemes 1.0

// What the four modulation indicators share: visible while the parameter is
// modulated or a valid assignment hovers over the control, the band and
// outline colours, and the parent's static layer. A `param` that is not an
// object, or lacks the members, reads as not modulated at value 0; the
// modulated value is read clamped to 0..1.
Item {
    id: root

    property var param: null
    property bool indicateValidDropTarget: false
    readonly property bool modulated: !!(param && typeof param === "object" && param.modulated === true)
    readonly property real modulatedValue: {
        var v = (param && typeof param === "object") ? Number(param.normalizedModulatedValue) : 0
        return isFinite(v) ? Math.min(1, Math.max(0, v)) : 0
    }
    readonly property color markerColor: "#2a96ea"
    readonly property color lineColor: ComponentColorSchemes.modulationIndicatorLineColor
    readonly property color outlineColor: indicateValidDropTarget ? ComponentColorSchemes.modulationIndicatorHighlighColor
                                                                  : ComponentColorSchemes.modulationIndicatorOutlineColor
    readonly property var staticItemParent: parent && parent.staticItem ? parent.staticItem : null

    visible: modulated || indicateValidDropTarget
}
