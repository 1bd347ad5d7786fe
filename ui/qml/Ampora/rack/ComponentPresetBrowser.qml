import QtQuick 2.15
import Fonts 1.0

// The component preset selector of a frame: two arrows that step through
// the component's presets and the preset's name, which opens the component
// preset menu on a click. The menu arrow shows only under the pointer and
// the name ends where it begins.
Item {
    id: root

    property var qComponentUI: null
    property color labelColor: "#ffdadada"
    property color hoverColor: labelColor
    property color presetBackgroundColor: "transparent"
    readonly property string fontFamily: Fonts.vl_robotoMedium.name
    readonly property int presetFontPixelSize: 12
    property alias showLabel: name.visible

    height: 18

    Rectangle {
        objectName: "plate"
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 2
        anchors.leftMargin: -3
        anchors.rightMargin: -6
        radius: 10
        color: root.presetBackgroundColor
        visible: !Qt.colorEqual(root.presetBackgroundColor, "transparent")
    }

    CaretButton {
        id: leftArrow

        objectName: "previousPreset"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 0.5
        direction: CaretButton.Direction.Left
        color: root.labelColor
        onClicked: if (root.qComponentUI) root.qComponentUI.selectPreviousPreset()
    }

    CaretButton {
        id: rightArrow

        objectName: "nextPreset"
        anchors.left: leftArrow.right
        anchors.top: leftArrow.top
        direction: CaretButton.Direction.Right
        color: root.labelColor
        onClicked: if (root.qComponentUI) root.qComponentUI.selectNextPreset()
    }

    Item {
        id: nameArea

        objectName: "nameArea"
        anchors.left: rightArrow.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Text {
            id: name

            objectName: "presetName"
            anchors.left: parent.left
            anchors.right: menuArrow.left
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            text: root.qComponentUI ? root.qComponentUI.presetName : ""
            color: root.labelColor
            font.family: root.fontFamily
            font.pixelSize: root.presetFontPixelSize
        }

        CaretButton {
            id: menuArrow

            objectName: "menuArrow"
            anchors.right: parent.right
            anchors.top: parent.top
            direction: CaretButton.Direction.Down
            color: root.hoverColor
            hoverEnabled: false
            visible: nameMouseArea.containsMouse
        }

        MouseArea {
            id: nameMouseArea

            objectName: "nameMouseArea"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (root.qComponentUI) root.qComponentUI.showMenu(typeof editor !== "undefined" ? editor : null)
        }
    }
}
