// A value text over its unit: the parameter's value text split at
// `stringSeperator`, the first piece on top, the second under it (empty
// when there is none); further pieces are not shown. The whole is the
// handle of a drag control.
import QtQuick 2.15

DraggableControl {
    id: root

    property color textColor: "yellow"
    property alias valueFont: valueText.font
    property alias valueStyle: valueText.style
    property alias unitsFont: unitsText.font
    property alias textRightPadding: valueText.rightPadding
    property alias textHorizontalAlignment: valueText.horizontalAlignment
    property int rowSpacing: 0
    property string stringSeperator: " "
    readonly property var tokenizedString: {
        var text = activeParam.valueStr !== undefined ? String(activeParam.valueStr) : ""
        return stringSeperator !== "" ? text.split(stringSeperator) : [text]
    }

    height: valueMetrics.height + unitsText.height

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    FontMetrics {
        id: valueMetrics

        font: valueText.font
    }

    Text {
        id: valueText

        objectName: "valueText"
        width: root.width
        height: valueMetrics.height
        text: root.tokenizedString.length > 0 ? root.tokenizedString[0] : ""
        color: root.textColor
        horizontalAlignment: Text.AlignRight
        rightPadding: 0
        font.family: robotoMedium.name
    }

    Text {
        id: unitsText

        objectName: "unitsText"
        y: valueText.height + root.rowSpacing
        width: root.width
        text: root.tokenizedString.length > 1 ? root.tokenizedString[1] : ""
        color: root.textColor
        horizontalAlignment: valueText.horizontalAlignment
        rightPadding: valueText.rightPadding
        font.family: robotoMedium.name
    }
}
