// The light a knob throws on the panel below it.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property real shadowOpacity: 1
    property real knobSize: width
    property string knobRefractionColor: "ffffff"
    property color knobRefraction2: "#00000000"
    property real knobRefractionOpacity: 0.01

    readonly property string hexColor: /^[0-9a-fA-F]{6}$/.test(knobRefractionColor) ? knobRefractionColor : "ffffff"

    Item {
        anchors.fill: parent
        anchors.topMargin: -0.15 * root.knobSize
        anchors.bottomMargin: 0.55 * root.knobSize
        scale: 2.5

        Circle {
            anchors.fill: parent
            opacity: root.knobRefractionOpacity
            color: "#FF" + root.hexColor
            gradient: "radial"
            gradientMapping: "sine"
            gradientColor: "#00" + root.hexColor
            gradientInnerRadius: 0
            gradientOuterRadius: 1.0
            gradientDither: 0.03
            gradientPoint: Qt.point(0.5, 0.5)
            gradientAngle: -90
        }
    }
}
