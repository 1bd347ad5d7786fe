// A row of buttons, one per value from 0: pressing button i sets the value
// i, Ctrl-press the default, a double-click the preset value. The button of
// the current value is "on".
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject param: placeholder
    readonly property QtObject activeParam: param ? param : placeholder
    property int automationParameter: activeParam.automationID !== undefined ? activeParam.automationID : -1
    property var labels: ["1", "2", "3"]
    property int numberOfButtons: 3
    property bool useButtonMeshesInsteadOfLabels: false
    property var buttonMeshes: [capMesh, capMesh, capMesh]
    property real buttonMeshScale: 1
    property int buttonWidth: 30
    property int buttonHeight: 30
    property var meshesDimensions: [Qt.size(24, 24), Qt.size(24, 24), Qt.size(24, 24)]
    property string buttonOnColor: "blue"
    property string buttonOffColor: buttonOnColor
    property real buttonOnMinOpacity: 0.0
    property real buttonOnMaxOpacity: 1.0
    property real buttonOffMinOpacity: 0.0
    property real buttonOffMaxOpacity: 0.3
    property real buttonOffMaxOpacityHover: 0.5
    property color textColor: "red"
    property int textPixelSize: 10
    property int textOffset: 0
    property string textFont: robotoMedium.name
    property real textOnOpacity: 1
    property real textOffOpacity: 0.1
    property real textHoverOpacity: 0.5
    property int transitionSwitchTime: 50

    readonly property string capMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/cap.obj"
    readonly property int buttonCount: isFinite(numberOfButtons) ? Math.max(0, Math.min(256, numberOfButtons)) : 0
    readonly property int currentValue: isFinite(activeParam.value) ? Math.round(activeParam.value) : 0

    function entry(list, i, fallback) {
        return (list && i < list.length && list[i] !== undefined) ? list[i] : fallback
    }

    function choose(i, mouse) {
        if (mouse.modifiers & Qt.ControlModifier) {
            activeParam.setToDefaultValue()
            return
        }
        activeParam.touched = true
        activeParam.value = i
        activeParam.touched = false
    }

    width: buttonCount * buttonWidth
    height: buttonHeight

    QtObject {
        id: placeholder

        property real value: 0
        property bool touched: false
        property int automationID: -1

        function setToDefaultValue() {
            value = 0
        }

        function setToPresetValue() {
            value = 0
        }
    }

    FontLoader {
        id: robotoMedium

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Medium_4.ttf"
    }

    Row {
        spacing: 0

        Repeater {
            model: root.buttonCount

            Item {
                id: button

                readonly property bool on: root.currentValue === index
                readonly property bool hovered: area.containsMouse
                readonly property size meshSize: root.entry(root.meshesDimensions, index, Qt.size(24, 24))
                readonly property string mesh: root.entry(root.buttonMeshes, index, root.capMesh)

                objectName: "radioButton"
                width: root.buttonWidth
                height: root.buttonHeight

                FlatMesh {
                    visible: root.useButtonMeshesInsteadOfLabels
                    anchors.centerIn: parent
                    width: button.meshSize.width
                    height: button.meshSize.height
                    scale: root.buttonMeshScale
                    source: visible ? button.mesh : ""
                    color: root.buttonOnColor
                    opacity: button.on ? root.buttonOnMaxOpacity : root.buttonOnMinOpacity

                    Behavior on opacity {
                        NumberAnimation { duration: root.transitionSwitchTime; easing.type: Easing.InOutCubic }
                    }
                }

                FlatMesh {
                    visible: root.useButtonMeshesInsteadOfLabels
                    anchors.centerIn: parent
                    width: button.meshSize.width
                    height: button.meshSize.height
                    scale: root.buttonMeshScale
                    source: visible ? button.mesh : ""
                    color: root.buttonOffColor
                    opacity: button.on ? root.buttonOffMinOpacity
                                       : (button.hovered ? root.buttonOffMaxOpacityHover : root.buttonOffMaxOpacity)

                    Behavior on opacity {
                        NumberAnimation { duration: root.transitionSwitchTime; easing.type: Easing.InOutCubic }
                    }
                }

                Text {
                    objectName: "radioLabel"
                    visible: !root.useButtonMeshesInsteadOfLabels
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: root.textOffset
                    text: root.entry(root.labels, index, "")
                    color: root.textColor
                    font.pixelSize: root.textPixelSize
                    font.family: root.textFont
                    opacity: button.on ? root.textOnOpacity
                                       : (button.hovered ? root.textHoverOpacity : root.textOffOpacity)

                    Behavior on opacity {
                        NumberAnimation { duration: root.transitionSwitchTime; easing.type: Easing.InOutCubic }
                    }
                }

                MouseArea {
                    id: area

                    anchors.fill: parent
                    hoverEnabled: root.visible
                    onPressed: root.choose(index, mouse)
                    onDoubleClicked: {
                        if (!(mouse.modifiers & Qt.ControlModifier))
                            root.activeParam.setToPresetValue()
                    }
                }
            }
        }
    }
}
