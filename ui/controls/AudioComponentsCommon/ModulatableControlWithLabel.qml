// A modulatable drag control with its label underneath: the parameter's name,
// or its value text while the control is hovered or its value has just
// changed (for half a second when transitions are on).
import QtQuick 2.15

ModulatableControl {
    id: root

    property real knobSize: Math.max(width, height)
    property alias labelVisible: label.visible
    property color labelColor: "#FF00FF00"
    property real labelDistance: 5
    property int labelFontSize: 12
    property string labelParameterName: activeParam.name !== undefined ? activeParam.name : ""
    property bool uppercaseParameterName: false
    property bool lineBreakSpacedParameterName: false
    property string color: "white"
    property real normalizedValue: clampedNormalized(activeParam.normalizedValue)
    property bool showValue: isMouseOver || valueChangedTimer.running
    property bool indicateParameterTouched: false
    property alias labelFontFamily: label.font.family
    property alias labelFontWeight: label.font.weight
    property alias labelFontHinting: label.font.hintingPreference
    readonly property int labeltextLength: label.text.length
    readonly property int labelLength: labeltextLength
    property alias valueChangedTimer: valueTimer

    signal labelClicked(var mouse)

    function nameText() {
        var name = labelParameterName
        if (lineBreakSpacedParameterName)
            name = name.replace(" ", "\n")
        return uppercaseParameterName ? name.toUpperCase() : name
    }

    onNormalizedValueChanged: if (transitionsEnabled) valueTimer.restart()

    Timer {
        id: valueTimer

        interval: 500
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    Text {
        id: label

        objectName: "label"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height + root.labelDistance
        horizontalAlignment: Text.AlignHCenter
        text: root.showValue ? (root.activeParam.valueStr !== undefined ? root.activeParam.valueStr : "")
                             : root.nameText()
        opacity: root.indicateParameterTouched && root.activeParam.touched ? 0.5 : 1
        color: root.labelColor
        font.family: robotoMedium.name
        font.pixelSize: root.labelFontSize
        font.bold: false

        MouseArea {
            anchors.fill: parent
            onClicked: root.labelClicked(mouse)
        }
    }
}
