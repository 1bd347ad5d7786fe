import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// One entry of a radio-button group: a shaded dot (shown when checked, or
// always with `visibleWhenUnchecked`) and the entry's text or mesh icon
// right of it.
Item {
    id: root

    property alias text: label.text
    property alias font: label.font
    property real indicatorDiameter: 7
    property real indicatorInnerDiameter: 5
    property bool shadowsEnabled: false
    property color textColor: "black"
    property bool checked: false
    property bool visibleWhenUnchecked: false
    property real rimWidth: 1.5
    property int spacing: 5
    property bool useMesh: false
    property real meshWidth: 12
    property string meshSource: "qrc:///Ampora/rack/components/resources/BTN_Color.obj"
    property QtObject knobColorScheme: QtObject {
        property color layer1Color: "#dfdfdf"
        property color layer1GradientColor: "#cccccc"
        property color layer2Color: "#333333"
        property color layer2GradientColor: "#0a0a0a"
    }
    readonly property alias dot: dot

    function schemeColor(name, fallback) {
        var s = knobColorScheme
        return s && s[name] !== undefined ? s[name] : fallback
    }

    height: label.font.pixelSize

    Item {
        id: dot

        objectName: "dot"
        width: root.indicatorDiameter
        height: root.indicatorDiameter
        anchors.verticalCenter: parent.verticalCenter
        visible: root.checked || root.visibleWhenUnchecked

        Circle {
            visible: root.shadowsEnabled
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            scale: 3
            color: "#aa000000"
            gradientColor: "#00000000"
            gradient: "radial"
            gradientMapping: "sine"
            gradientInnerRadius: -1
            gradientOuterRadius: 1.0
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            color: root.schemeColor("layer1Color", "#dfdfdf")
            gradientColor: root.schemeColor("layer1GradientColor", "#cccccc")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 1
        }

        ACC.KnobCircleLayer {
            anchors.fill: parent
            scale: root.indicatorDiameter > 0
                   ? Math.max(0, (root.indicatorDiameter - 2 * root.rimWidth) / root.indicatorDiameter) : 0
            color: root.schemeColor("layer2Color", "#333333")
            gradientColor: root.schemeColor("layer2GradientColor", "#0a0a0a")
            gradient: "conical"
            gradientMapping: "sine"
            gradientScale: 0.6
        }
    }

    Text {
        id: label

        objectName: "text"
        visible: !root.useMesh
        anchors.left: dot.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.topMargin: -2
        leftPadding: root.spacing
        bottomPadding: root.spacing / 2
        opacity: root.enabled ? 1 : 0.3
        color: root.textColor
    }

    FlatMesh {
        objectName: "mesh"
        visible: root.useMesh
        width: root.meshWidth
        height: root.meshWidth
        anchors.left: dot.right
        anchors.leftMargin: root.spacing
        anchors.verticalCenter: dot.verticalCenter
        source: visible ? root.meshSource : ""
        color: root.textColor
    }
}
