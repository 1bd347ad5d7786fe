// A toggle button: a press toggles the parameter's value (not the release),
// Ctrl-press sets the default instead. The press is written inside a touch
// gesture of its own. Double-clicks are swallowed; the wheel too unless
// `blockWheel` is false; clicks pass on to the items below. Without a
// parameter the button works on its placeholder.
import QtQuick 2.15

Item {
    id: root

    property real centerX: 0
    property real centerY: 0
    property bool blockWheel: true
    property QtObject param: placeholder
    readonly property QtObject activeParam: param ? param : placeholder
    property int automationParameter: activeParam.automationID !== undefined ? activeParam.automationID : -1
    readonly property bool isMouseOver: mouseArea.containsMouse
    readonly property bool isPressed: mouseArea.pressed && mouseArea.containsPress
    property bool checked: isFinite(activeParam.value) ? activeParam.value > 0.5 : false
    property bool defaultMouseAreaHandlingEnabled: true
    property bool frozen: false
    property bool greyedOut: false
    readonly property real viewScale: (typeof viewScaleFactor !== "undefined" && isFinite(viewScaleFactor)
                                       && viewScaleFactor > 0) ? viewScaleFactor : 1

    signal pressed()
    signal released()

    function handlePress(mouse) {
        if (defaultMouseAreaHandlingEnabled) {
            if (mouse.modifiers & Qt.ControlModifier) {
                activeParam.setToDefaultValue()
            } else {
                var on = isFinite(activeParam.value) && activeParam.value > 0.5
                activeParam.touched = true
                activeParam.value = on ? 0 : 1
                activeParam.touched = false
            }
        }
        root.pressed()
    }

    function placeCentre() {
        if (centred.x)
            x = centerX - width / 2
        if (centred.y)
            y = centerY - height / 2
    }

    opacity: frozen || greyedOut ? 0.3 : 1
    enabled: !frozen
    scale: frozen ? 4 : 1
    layer.enabled: frozen
    layer.smooth: true
    layer.textureSize: Qt.size(width * viewScale * 8, height * viewScale * 8)
    layer.sourceRect: Qt.rect(-1.5 * width, -1.5 * height, 4 * width, 4 * height)
    onCenterXChanged: {
        centred.x = true
        placeCentre()
    }
    onCenterYChanged: {
        centred.y = true
        placeCentre()
    }
    onWidthChanged: placeCentre()
    onHeightChanged: placeCentre()

    QtObject {
        id: centred

        property bool x: false
        property bool y: false
    }

    QtObject {
        id: placeholder

        property string name: ""
        property real value: 0
        property string valueStr: ""
        property bool touched: false
        property int automationID: -1

        function setToDefaultValue() {
            value = 0
        }

        function setToPresetValue() {
            value = 0
        }
    }

    MouseArea {
        id: mouseArea

        objectName: "buttonArea"
        anchors.fill: parent
        hoverEnabled: root.visible
        propagateComposedEvents: true
        onPressed: root.handlePress(mouse)
        onReleased: root.released()
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = true
        onWheel: wheel.accepted = root.blockWheel
    }
}
