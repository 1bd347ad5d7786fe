// The shadows of a knob: a close shadow under its rim, a wide faint one,
// two side shadows and a diffuse one (the last three off with
// `onlyShadowCloseVisible`).
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property real shadowOpacity: 1
    property real knobSize: width
    property bool onlyShadowCloseVisible: false
    property color knobRefraction: "#ffffffff"
    property color knobRefraction2: "#00000000"
    property real knobRefractionopacity: 1

    component ShadowDisc: Circle {
        color: "#FF000000"
        gradient: "radial"
        gradientMapping: "sine"
        gradientColor: "#00000000"
        gradientDither: 0.03
        gradientPoint: Qt.point(0.5, 0.5)
        gradientInnerRadius: 0
        gradientOuterRadius: 1.0
    }

    ShadowDisc {
        anchors.fill: parent
        anchors.topMargin: 0.05 * root.knobSize
        anchors.bottomMargin: -0.05 * root.knobSize
        scale: 1.2
        rotation: -90
        opacity: 0.6 * root.shadowOpacity
        gradientInnerRadius: 0.4
    }

    ShadowDisc {
        anchors.fill: parent
        anchors.topMargin: root.knobSize
        anchors.bottomMargin: -0.5 * root.knobSize
        scale: 4
        gradientAngle: -90
        opacity: 0.1 * root.shadowOpacity
    }

    Repeater {
        model: root.onlyShadowCloseVisible ? [] : [-55, 235]

        ShadowDisc {
            anchors.fill: parent
            anchors.topMargin: 0.15 * root.knobSize
            anchors.bottomMargin: -0.15 * root.knobSize
            scale: 1.5
            rotation: modelData
            opacity: 0.07 * root.shadowOpacity
            transform: Scale {
                origin.x: 1.3125 * root.knobSize
                origin.y: 0.875 * root.knobSize
                xScale: 1.3
            }
        }
    }

    ShadowDisc {
        visible: !root.onlyShadowCloseVisible
        anchors.fill: parent
        anchors.topMargin: 0.35 * root.knobSize
        anchors.bottomMargin: -0.25 * root.knobSize
        opacity: 0.2 * root.shadowOpacity
        transform: Scale {
            origin.x: root.knobSize / 2
            origin.y: root.knobSize / 2
            xScale: 1.3
            yScale: 2
        }
    }
}
