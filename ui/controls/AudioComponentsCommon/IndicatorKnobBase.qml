// The grey knob family (KnobL, KnobM, KnobS): a line scale with end marks,
// three shaded discs, a dark indicator and the knob's shadow, the static
// parts drawn into the panel's static layer when the panel provides one.
import QtQuick 2.15

ModulatableControlWithLabel {
    id: root

    readonly property real rimWidth: 4
    readonly property real edgeWidth: 1
    property alias indicatorLayerCenterDist: indicator.indicCenterDist
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property Item staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer

    function layerScale(inset) {
        return knobSize > 0 ? Math.max(0, (knobSize - 2 * inset) / knobSize) : 0
    }

    width: 50
    height: width
    labelColor: "#77000000"

    StaticItem {
        id: staticLayer

        objectParent: root

        KnobLineScale {
            anchors.fill: parent
        }

        KnobLineMarks {
            anchors.fill: parent
        }

        KnobCircleLayer {
            z: 1
            anchors.fill: parent
            color: "#FFd5d0cf"
            gradientColor: "#FF7b7876"
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1.1
        }

        KnobCircleLayer {
            z: 2
            anchors.fill: parent
            scale: root.layerScale(root.rimWidth)
            color: "#FFe3dedd"
            gradientColor: "#FFb8b4b3"
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.8
        }

        KnobCircleLayer {
            z: 3
            anchors.fill: parent
            scale: root.layerScale(root.edgeWidth + root.rimWidth)
            color: "#FFcbc7c6"
            gradientColor: "#FFdbd6d5"
            gradient: "linear"
            gradientMapping: "linear"
            gradientScale: 1
        }

        KnobShadow {
            anchors.fill: parent
            shadowOpacity: 1
            knobRefraction: "#FFffffff"
            knobRefraction2: "#00dbd6d5"
        }
    }

    KnobIndicator {
        id: indicator

        z: 5
        anchors.fill: parent
        normalizedValue: root.normalizedValue
        indicatorColor: "#77000000"
        indicEdgeDist: 0
        indicatorHeight: 2
    }
}
