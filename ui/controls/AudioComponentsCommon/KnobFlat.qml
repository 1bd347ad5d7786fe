// The plain rotary knob: an outline circle in the label colour (drawn into
// the static layer) and an indicator turned by the value. `size` "S", "M"
// or "L" gives 31, 49 or 67 pixels (anything else 0); `centerX` and
// `centerY` place the knob's centre. The colours come from the colour scheme
// named by `colorScheme`; an unknown scheme leaves the knob's own colours.
import QtQuick 2.15
import ColorSchemes 1.0

ModulatableControlWithLabel {
    id: root

    property real centerX: 0
    property real centerY: 0
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    property string size: "S"
    property string colorScheme: "white"
    property var knobColorScheme: ColorSchemes[colorScheme]
    property alias indicatorColor: indicator.indicatorColor
    property alias indicatorType: indicator.indicatorType
    property alias indicatorZ: indicator.z
    property alias knobIndicatorCenterDist: indicator.indicCenterDist
    property alias knobIndicatorHeight: indicator.indicatorHeight
    property alias knobIndicEdgeDist: indicator.indicEdgeDist
    property alias rotationRange: indicator.angleRange
    property alias knobCircleVisible: outline.visible
    property alias knobIndicatorVisible: indicator.visible
    readonly property Item staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer

    // A colour of the knob's scheme, or `fallback` when the scheme is unknown
    // or lacks it.
    function schemeColor(name, fallback) {
        var scheme = knobColorScheme
        return (typeof scheme === "object" && scheme !== null && scheme[name] !== undefined) ? scheme[name] : fallback
    }

    function placeCentre() {
        if (centred.x)
            x = centerX - width / 2
        if (centred.y)
            y = centerY - height / 2
    }

    width: size === "S" ? 31 : size === "M" ? 49 : size === "L" ? 67 : 0
    height: width
    labelDistance: 5
    labelColor: schemeColor("labelColor", "#FF00FF00")
    onCenterXChanged: {
        centred.x = true
        placeCentre()
    }
    onCenterYChanged: {
        centred.y = true
        placeCentre()
    }
    onWidthChanged: placeCentre()
    onHeightChanged: placeCentre()

    QtObject {
        id: centred

        property bool x: false
        property bool y: false
    }

    StaticItem {
        id: staticLayer

        objectParent: root

        Rectangle {
            id: outline

            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1.3
            border.color: root.labelColor
        }
    }

    KnobIndicator {
        id: indicator

        anchors.fill: parent
        normalizedValue: root.normalizedValue
        indicatorColor: root.schemeColor("indicatorColor", "#FFFFFFFF")
        indicEdgeDist: 5
        indicCenterDist: 2.5
        indicatorHeight: 2
    }
}
