import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// A small round lamp whose brightness is its parameter's value (0 to 1).
Item {
    id: root

    property real centerX: 0
    property real centerY: 0
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    property var param: QtObject {
        property real value: 0
    }
    property QtObject knobColorScheme: QtObject {
        property color layer1Color: "#111111"
        property color layer1GradientColor: "#111111"
        property color layer2Color: "#550000"
        property color layer2GradientColor: "#550000"
        property color layer3Color: "#ff0000"
        property color layer3GradientColor: "#ff0000"
    }
    property real rimWidth: 2
    property real edgeWidth: 1
    readonly property real brightness: {
        var v = param && typeof param === "object" ? Number(param.value) : 0
        return isFinite(v) ? Math.min(1, Math.max(0, v)) : 0
    }
    readonly property alias light: light

    function schemeColor(name, fallback) {
        var s = knobColorScheme
        return s && s[name] !== undefined ? s[name] : fallback
    }

    function layerScale(inset) {
        return width > 0 ? Math.max(0, (width - 2 * inset) / width) : 0
    }

    width: 16
    height: 16
    onCenterXChanged: x = centerX - width / 2
    onCenterYChanged: y = centerY - height / 2

    ACC.StaticItem {
        id: staticLayer

        objectParent: root

        Circle {
            anchors.fill: parent
            rotation: -90
            color: root.schemeColor("layer1Color", "#111111")
            gradientColor: root.schemeColor("layer1GradientColor", "#111111")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1.1
        }

        Circle {
            anchors.fill: parent
            scale: root.layerScale(root.rimWidth)
            color: root.schemeColor("layer2Color", "#550000")
            gradientColor: root.schemeColor("layer2GradientColor", "#550000")
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: 0
            gradientOuterRadius: 1
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }
    }

    Circle {
        id: light

        objectName: "light"
        anchors.fill: parent
        scale: root.layerScale(root.edgeWidth + root.rimWidth)
        visible: root.brightness !== 0
        opacity: root.brightness
        color: root.schemeColor("layer3Color", "#ff0000")
        gradientColor: root.schemeColor("layer3GradientColor", "#ff0000")
        gradient: "radial"
        gradientMapping: "sine"
        gradientInnerRadius: 0
        gradientOuterRadius: 1
        gradientDither: 0.03
        gradientPoint: Qt.point(0.5, 0.5)
    }
}
