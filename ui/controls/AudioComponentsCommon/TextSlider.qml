// A value text that is its own handle: drag or turn the wheel over the text
// to move the parameter's normalized value.
import QtQuick 2.15

DraggableControl {
    id: root

    property alias textColor: valueText.color
    property alias textStyle: valueText.style
    property alias textFont: valueText.font
    property alias textHorizontalAlignment: valueText.horizontalAlignment
    property alias textVerticalAlignment: valueText.verticalAlignment
    property alias textRightPadding: valueText.rightPadding
    property alias text: valueText.text
    readonly property real textWidth: valueText.contentWidth
    readonly property real textHeight: valueText.contentHeight
    readonly property string valueString: activeParam.valueStr !== undefined ? String(activeParam.valueStr) : ""

    height: metrics.height
    // A text assigned from outside lasts until the value text changes.
    onValueStringChanged: valueText.text = valueString

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    FontMetrics {
        id: metrics

        font: valueText.font
    }

    Text {
        id: valueText

        anchors.fill: parent
        text: root.valueString
        color: "magenta"
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignTop
        rightPadding: 0
        font.family: robotoMedium.name
        font.pixelSize: 12
        font.bold: false
    }
}
