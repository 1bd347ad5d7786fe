import QtQuick 2.15
import VLQuick.Shapes 0.1
import AudioComponentsCommon 1.0
import Fonts 1.0

// A value between two arrows: the arrows step through minimumValue to
// maximumValue and wrap around; a click on the value opens the parameter's
// value menu under it.
Item {
    id: root

    property var qComponentUI: null
    property var componentColorScheme: null
    property string parameterId: ""
    property int minimumValue: 0
    property int maximumValue: 5
    property string fontFamily: Fonts.vl_robotoMedium.name
    property real fontPixelSize: 10
    property bool resetMenuBeforeOpening: false
    readonly property var param: {
        var parameters = qComponentUI && qComponentUI.parameters ? qComponentUI.parameters : null
        return parameters && parameterId !== "" && parameters[parameterId] ? parameters[parameterId] : null
    }
    readonly property string valueText: param && param.valueStr !== undefined && param.valueStr !== null
                                        ? String(param.valueStr) : ""
    readonly property alias controlMenu: controlMenu

    function schemeColor(hovered) {
        var s = componentColorScheme
        var name = hovered ? "textColorHovered" : "textColor"
        return s && s[name] !== undefined ? s[name] : (hovered ? "white" : "#cccccc")
    }

    function currentValue() {
        var v = param ? Math.round(Number(param.value)) : minimumValue
        return isFinite(v) ? v : minimumValue
    }

    function stepDown() {
        if (!param)
            return
        var v = currentValue()
        param.value = v > minimumValue ? v - 1 : maximumValue
    }

    function stepUp() {
        if (!param)
            return
        var v = currentValue()
        param.value = v < maximumValue ? v + 1 : minimumValue
    }

    function openMenu() {
        if (resetMenuBeforeOpening)
            controlMenu.resetMenu()
        var corner = valueLabel.mapToItem(null, 0, valueLabel.height)
        controlMenu.popupAtWidgetPos(Math.round(corner.x), Math.round(corner.y))
    }

    width: 126
    height: 20

    component Caret: MouseArea {
        property bool pointsRight: false

        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        hoverEnabled: root.visible

        FlatMesh {
            anchors.centerIn: parent
            width: 6
            height: 6
            rotation: parent.pointsRight ? 45 : -135
            source: "qrc:///Ampora/rack/components/resources/ICO_triangle_45.obj"
            color: root.schemeColor(parent.containsMouse)
        }
    }

    Caret {
        objectName: "leftCaret"
        anchors.left: parent.left
        onClicked: root.stepDown()
    }

    Caret {
        objectName: "rightCaret"
        anchors.right: parent.right
        pointsRight: true
        onClicked: root.stepUp()
    }

    Text {
        id: valueLabel

        objectName: "value"
        anchors.centerIn: parent
        text: root.valueText !== "" ? root.valueText : "Empty"
        color: root.schemeColor(valueArea.containsMouse)
        font.family: root.fontFamily
        font.pixelSize: root.fontPixelSize

        MouseArea {
            id: valueArea

            anchors.fill: parent
            hoverEnabled: root.visible
            onClicked: root.openMenu()
        }
    }

    ControlMenu {
        id: controlMenu

        pluginEditor: typeof editor !== "undefined" ? editor : null
        parameter: root.param
    }
}
