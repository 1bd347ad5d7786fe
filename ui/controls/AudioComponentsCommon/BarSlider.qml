// A flat bar filled from the left by the value, with the parameter's name
// (or, while hovered or just changed, its value text) over it.
import QtQuick 2.15

DraggableControl {
    id: root

    property alias textColor: label.color
    property alias textStyle: label.style
    property alias textFont: label.font
    property alias textHorizontalAlignment: label.horizontalAlignment
    property alias textVerticalAlignment: label.verticalAlignment
    property alias backgroundBarColor: background.color
    property alias foregroundBarColor: foreground.color
    property real radius: 2
    property real normalizedValue: clampedNormalized(activeParam.normalizedValue)
    property bool showValue: isMouseOver || valueTimer.running
    property bool transitionsEnabled: false

    width: 50
    height: label.implicitHeight
    onNormalizedValueChanged: if (transitionsEnabled) valueTimer.restart()

    Timer {
        id: valueTimer

        interval: 500
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    Rectangle {
        id: background

        anchors.fill: parent
        radius: root.radius
        color: "magenta"
    }

    Item {
        objectName: "fillClip"
        width: root.width * root.normalizedValue
        height: root.height
        clip: true

        Rectangle {
            id: foreground

            width: root.width
            height: root.height
            radius: root.radius
            color: "cyan"
        }
    }

    Text {
        id: label

        anchors.fill: parent
        text: root.showValue ? (root.activeParam.valueStr !== undefined ? root.activeParam.valueStr : "")
                             : (root.activeParam.name !== undefined ? root.activeParam.name : "")
        color: "magenta"
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignTop
        font.family: robotoMedium.name
    }
}
