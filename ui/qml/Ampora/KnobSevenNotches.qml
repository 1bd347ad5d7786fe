import QtQuick 2.15
import ColorSchemes 1.0
import "qrc:/AudioComponentsCommon" as ACC

// A seven-notched knob with a brushed centre.
SevenKnobBase {
    id: root

    readonly property var namedScheme: ColorSchemes[colorScheme]

    function namedColor(name, fallback) {
        var s = namedScheme
        return (typeof s === "object" && s !== null && s[name] !== undefined) ? s[name] : fallback
    }

    headMesh: "qrc:/Ampora/rack/components/resources/KNB_seven-notches.obj"

    Item {
        parent: root.staticItem
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: root.schemeColor("layer1GradientColor", "#FF333333")
            gradientColor: root.schemeColor("layer1Color", "#FF555555")
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0.5
            gradientOuterRadius: 1.5
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: "transparent"
            gradientColor: "#77000000"
            gradient: "conical"
            gradientMapping: "sine"
            gradientDither: 0.03
            gradientScale: 1
        }
    }

    Item {
        anchors.fill: parent
        z: 1

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: 0.8 * root.rimScale
            rotation: 180
            color: root.namedColor("layer2Color", "#FF333333")
            gradientColor: root.namedColor("layer2GradientColor", "#FF111111")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.6
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: 0.63 * root.rimScale
            color: "#eeeeee"
            gradientColor: "#777777"
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.8
            gradientDither: 0.02
            gradientCones: 2
        }
    }
}
