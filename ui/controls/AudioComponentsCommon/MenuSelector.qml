// A selector of one of a parameter's integer values: a previous arrow, the
// value text and a next arrow. The arrows step through the range and wrap
// around; a click on the text opens the value menu (ControlMenu) right below
// the selector. A range that is not a pair of numbers with the minimum not
// above the maximum makes the arrows do nothing.
import QtQuick 2.15
import AudioComponentsCommon 1.0

Item {
    id: root

    property alias textColor: valueText.color
    property alias textStyle: valueText.style
    property alias textFont: valueText.font
    property alias textHorizontalAlignment: valueText.horizontalAlignment
    property alias textVerticalAlignment: valueText.verticalAlignment
    property alias menuStrings: controlMenu.menuStrings
    property color arrowColor: "#FFFFFFFF"
    readonly property bool isMouseOver: centreArea.containsMouse || centreArea.pressed
    readonly property bool prevIsMouseOver: prevArea.containsMouse || prevArea.pressed
    readonly property bool nextIsMouseOver: nextArea.containsMouse || nextArea.pressed
    property int prevNextWidth: 13
    property QtObject param: placeholder
    readonly property QtObject activeParam: param ? param : placeholder
    property int automationParameter: activeParam.automationID !== undefined ? activeParam.automationID : -1
    property alias controlMenu: controlMenu

    // The integer range, or null when the parameter has none.
    function range() {
        var lo = activeParam.minimumValue
        var hi = activeParam.maximumValue
        if (typeof lo !== "number" || typeof hi !== "number" || !isFinite(lo) || !isFinite(hi) || lo > hi)
            return null
        return { "minimum": Math.ceil(lo), "maximum": Math.floor(hi) }
    }

    function step(direction) {
        var r = range()
        if (r === null || r.minimum > r.maximum)
            return
        var value = isFinite(activeParam.value) ? Math.round(activeParam.value) : r.minimum
        var next = value + direction
        if (next < r.minimum)
            next = r.maximum
        else if (next > r.maximum)
            next = r.minimum
        activeParam.touched = true
        activeParam.value = next
    }

    function openMenu() {
        var corner = mapToItem(null, 0, height)
        controlMenu.popupAtWidgetPos(Math.round(corner.x), Math.round(corner.y))
    }

    QtObject {
        id: placeholder

        property real value: 0
        property string valueStr: ""
        property int automationID: -1
        property bool touched: false
        property var minimumValue
        property var maximumValue
    }

    ControlMenu {
        id: controlMenu

        pluginEditor: typeof editor !== "undefined" ? editor : null
        parameter: root.activeParam
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    MouseArea {
        id: centreArea

        anchors.fill: parent
        hoverEnabled: root.visible
        onClicked: root.openMenu()
    }

    Text {
        id: valueText

        x: root.prevNextWidth
        width: Math.max(0, root.width - 2 * root.prevNextWidth)
        text: root.activeParam.valueStr !== undefined ? root.activeParam.valueStr : ""
        color: "magenta"
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignTop
        font.family: robotoMedium.name
        elide: Text.ElideRight
    }

    component Arrow: Item {
        property real turn: 0
        property bool lit: false

        width: 6
        height: 6
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        rotation: turn
        opacity: lit ? 1 : 0.3

        Rectangle {
            x: parent.width - width
            width: 1.3
            height: parent.height
            color: root.arrowColor
        }

        Rectangle {
            y: parent.height - height
            width: parent.width
            height: 1.3
            color: root.arrowColor
        }
    }

    MouseArea {
        id: prevArea

        objectName: "previous"
        width: root.prevNextWidth
        height: root.height
        hoverEnabled: root.visible
        onPressed: root.step(-1)
        onReleased: root.activeParam.touched = false
        onCanceled: root.activeParam.touched = false

        Arrow {
            turn: 135
            lit: root.prevIsMouseOver
        }
    }

    MouseArea {
        id: nextArea

        objectName: "next"
        x: root.width - width
        width: root.prevNextWidth
        height: root.height
        hoverEnabled: root.visible
        onPressed: root.step(1)
        onReleased: root.activeParam.touched = false
        onCanceled: root.activeParam.touched = false

        Arrow {
            turn: -45
            lit: root.nextIsMouseOver
        }
    }
}
