// A button that steps through `numberOfStates` values, one per press (after
// the last, back to 0); Ctrl-press sets the default. One layer per state
// shows its mesh or label while the value is that state; the hover ring
// marks the current state's share of the circle with short bars.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject param: placeholder
    readonly property QtObject activeParam: param ? param : placeholder
    property int automationParameter: activeParam.automationID !== undefined ? activeParam.automationID : -1
    property int numberOfStates: 3
    property real buttonMeshScale: 1
    property int buttonWidth: 30
    property int buttonHeight: buttonWidth
    property bool useButtonMeshesInsteadOfLabels: false
    property var labels: ["1", "2", "3"]
    property var buttonMeshes: [capMesh, capMesh, capMesh]
    property var meshesDimensions: [Qt.size(buttonWidth, buttonHeight), Qt.size(buttonWidth, buttonHeight),
                                    Qt.size(buttonWidth, buttonHeight)]
    property string buttonColor: "blue"
    property real buttonMaxOpacity: 1.0
    property color textColor: "red"
    property int textPixelSize: 10
    property int textOffset: 0
    property string textFont: robotoMedium.name
    property real textOnOpacity: 0.7
    property real textHoverOpacity: 1.0
    property int transitionSwitchTime: 50
    property bool transitionsEnabled: false
    property real hoverCircleOpacity: 0
    property color hoverCircleColor: "#ddffffff"
    property bool isHoverCircleVisible: false
    readonly property bool isMouseOver: mouseArea.containsMouse

    readonly property string capMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/cap.obj"
    // The state count in use: at least 1, at most 256.
    readonly property int stateCount: isFinite(numberOfStates) ? Math.max(1, Math.min(256, numberOfStates)) : 1
    readonly property int currentState: isFinite(activeParam.value) ? Math.round(activeParam.value) : 0
    readonly property int hoverBarCount: Math.floor(32 / stateCount)

    function handlePress(mouse) {
        if (mouse.modifiers & Qt.ControlModifier) {
            activeParam.setToDefaultValue()
            return
        }
        var current = currentState
        var next = ((current + 1) % stateCount + stateCount) % stateCount
        activeParam.touched = true
        activeParam.value = next
        activeParam.touched = false
    }

    function entry(list, i, fallback) {
        return (list && i < list.length && list[i] !== undefined) ? list[i] : fallback
    }

    width: buttonWidth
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

    Repeater {
        model: root.stateCount

        Item {
            id: layer

            readonly property bool on: root.currentState === index
            readonly property size meshSize: root.entry(root.meshesDimensions, index,
                                                        Qt.size(root.buttonWidth, root.buttonHeight))

            anchors.fill: parent
            opacity: on ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: root.transitionSwitchTime; easing.type: Easing.InOutCubic }
            }

            FlatMesh {
                visible: root.useButtonMeshesInsteadOfLabels
                anchors.centerIn: parent
                width: layer.meshSize.width
                height: layer.meshSize.height
                scale: root.buttonMeshScale
                source: visible ? root.entry(root.buttonMeshes, index, root.capMesh) : ""
                color: root.buttonColor
                opacity: root.buttonMaxOpacity
            }

            Text {
                visible: !root.useButtonMeshesInsteadOfLabels
                anchors.centerIn: parent
                anchors.verticalCenterOffset: root.textOffset
                text: root.entry(root.labels, index, "")
                color: root.textColor
                font.pixelSize: root.textPixelSize
                font.family: root.textFont
                opacity: root.isMouseOver ? root.textHoverOpacity : root.textOnOpacity
            }
        }
    }

    Item {
        objectName: "hoverRing"
        anchors.fill: parent
        visible: root.isHoverCircleVisible

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1.3
            border.color: root.hoverCircleColor
            opacity: root.hoverCircleOpacity * 0.2
        }

        Repeater {
            model: root.hoverBarCount

            Item {
                objectName: "hoverBar"
                anchors.fill: parent
                rotation: (index / (32 / root.stateCount)) * 360 / root.stateCount
                          + root.currentState * 360 / root.stateCount

                Rectangle {
                    objectName: "hoverBarShape"
                    width: 25 / (32 / root.stateCount)
                    height: 2
                    x: (parent.width - width) / 2
                    y: 0
                    color: root.hoverCircleColor
                    opacity: root.hoverCircleOpacity
                }
            }
        }
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: root.visible
        onPressed: root.handlePress(mouse)
    }
}
