// A tempo-synchronised time: numerator and denominator as value texts left
// and right of a separator line, arrows beside them that light while a
// number is hovered, and the sync mode selector underneath.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property alias numeratorParam: numerator.param
    property alias denominatorParam: denominator.param
    property alias modeParam: mode.param
    property alias numeratorFont: numerator.textFont
    property alias denominatorFont: denominator.textFont
    property alias modeFont: mode.textFont
    property string modeFontFamily: robotoMedium.name
    property string textSliderFontFamily: oswald.name
    readonly property bool isMouseOverAny: numerator.isMouseOver || denominator.isMouseOver
    property alias numeratorSteps: numerator.steps
    property alias numeratorDragDistancePerStep: numerator.dragDistancePerStep
    property alias numeratorFineAdjustFactor: numerator.fineAdjustFactor
    property alias denominatorSteps: denominator.steps
    property alias denominatorDragDistancePerStep: denominator.dragDistancePerStep
    property alias denominatorFineAdjustFactor: denominator.fineAdjustFactor
    readonly property real separatorLineMargin: 6
    readonly property real numbersWidth: 32
    readonly property real arrowsSize: 9
    readonly property real arrowsMargin: 9
    property bool indicateParameterTouched: false
    property bool wheelEnabled: true
    property color textColor: "#FFbbbbbb"
    property color menuTextColor: "#FFDDDDDD"
    property color highlightColor: "#FFFFFFFF"
    property color indicatorColor: "#22FFFFFF"

    function arrowColor(own, other) {
        return own ? highlightColor : (other ? indicatorColor : "transparent")
    }

    implicitWidth: 2 * numbersWidth + 1 + 2 * separatorLineMargin
    implicitHeight: 40 + mode.height

    FontLoader {
        id: oswald

        source: "qrc:///AudioComponentsCommon/resources/fonts/Oswald-ExtraLight.ttf"
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    TextMetrics {
        id: numeratorAdvance

        font: numerator.textFont
        text: numerator.valueString
    }

    TextMetrics {
        id: denominatorAdvance

        font: denominator.textFont
        text: denominator.valueString
    }

    Rectangle {
        id: line

        objectName: "separator"
        width: 1
        height: 40
        x: (root.width - width) / 2
        color: root.isMouseOverAny ? root.highlightColor : root.textColor
    }

    TextSlider {
        id: numerator

        objectName: "numerator"
        width: root.numbersWidth
        x: line.x - root.separatorLineMargin - width
        anchors.verticalCenter: line.verticalCenter
        textHorizontalAlignment: Text.AlignRight
        textVerticalAlignment: Text.AlignVCenter
        textFont.family: root.textSliderFontFamily
        stepsPerWheelUnit: 1
        wheelFineAdjustFactor: 1
        wheelEnabled: root.wheelEnabled
        textColor: isMouseOver ? root.highlightColor : root.textColor
        textStyle: isMouseOver ? Text.Outline : Text.Normal
        opacity: root.indicateParameterTouched && activeParam.touched ? 0.5 : 1
    }

    TextSlider {
        id: denominator

        objectName: "denominator"
        width: root.numbersWidth
        x: line.x + line.width + root.separatorLineMargin
        anchors.verticalCenter: line.verticalCenter
        textHorizontalAlignment: Text.AlignLeft
        textVerticalAlignment: Text.AlignVCenter
        textFont.family: root.textSliderFontFamily
        stepsPerWheelUnit: 1
        wheelFineAdjustFactor: 1
        wheelEnabled: root.wheelEnabled
        textColor: isMouseOver ? root.highlightColor : root.textColor
        textStyle: isMouseOver ? Text.Outline : Text.Normal
        opacity: root.indicateParameterTouched && activeParam.touched ? 0.5 : 1
    }

    FlatMesh {
        objectName: "numeratorArrows"
        width: root.arrowsSize
        height: root.arrowsSize
        x: line.x - numeratorAdvance.advanceWidth - root.arrowsSize - root.arrowsMargin
        anchors.verticalCenter: numerator.verticalCenter
        source: "qrc:///AudioComponentsCommon/resources/knob_meshes/sliderArrows.obj"
        color: root.arrowColor(numerator.isMouseOver, denominator.isMouseOver)
        gradient: "linear"
        gradientColor: color
    }

    FlatMesh {
        objectName: "denominatorArrows"
        width: root.arrowsSize
        height: root.arrowsSize
        x: line.x + denominatorAdvance.advanceWidth + root.arrowsMargin
        anchors.verticalCenter: denominator.verticalCenter
        source: "qrc:///AudioComponentsCommon/resources/knob_meshes/sliderArrows.obj"
        color: root.arrowColor(denominator.isMouseOver, numerator.isMouseOver)
        gradient: "linear"
        gradientColor: color
    }

    MenuSelector {
        id: mode

        objectName: "mode"
        width: 2 * root.numbersWidth + 1 + 2 * root.separatorLineMargin
        height: 15
        anchors.horizontalCenter: line.horizontalCenter
        y: denominator.y + denominator.height
        textHorizontalAlignment: Text.AlignHCenter
        textFont.family: root.modeFontFamily
        textColor: isMouseOver ? root.highlightColor : root.menuTextColor
        arrowColor: root.textColor
    }
}
