// A continuous control moved on its parameter's normalized value: drag up or
// right to increase, the wheel, Shift for fine steps, Ctrl-press for the
// default value, double-click for the preset value. Knobs, sliders and value
// texts derive from it.
//
// Step counts, distances and factors of 0, below 0 or not finite count as
// their defaults, and a parameter value that is not a number reads as 0, so
// nothing but a finite value from 0 to 1 is ever written. Without a
// parameter (`param` unset or null) the control works on its placeholder.
import QtQuick 2.15
import VLQuick.Support 0.1

Item {
    id: root

    property real steps: 200
    property real fineAdjustFactor: 5
    property real stepSize: 1 / ((shiftPressed ? safe.fineAdjustFactor : 1) * safe.steps)
    property real dragDistancePerStep: 2
    property bool shiftPressed: false
    property real stepsPerWheelUnit: 5
    property real wheelFineAdjustFactor: fineAdjustFactor
    property real wheelStepSize: 1 / ((shiftPressed ? safe.wheelFineAdjustFactor : 1) * safe.steps)
    property real mouseAreaScale: 1
    readonly property bool isMouseOver: mouseArea.containsMouse || mouseArea.pressed
    property bool wheelEnabled: true
    property bool inverted: false
    readonly property real inversion: inverted ? -1 : 1
    property QtObject param: placeholder
    // The parameter the control works on: `param`, or the placeholder while
    // `param` is null.
    readonly property QtObject activeParam: param ? param : placeholder
    property int automationParameter: activeParam.automationID !== undefined ? activeParam.automationID : -1
    property alias mouseAreaEnabled: mouseArea.enabled

    signal pressed()
    signal released()

    // A value read from a parameter as a normalized value to work from.
    function clampedNormalized(value) {
        return isFinite(value) ? Math.min(1, Math.max(0, value)) : 0
    }

    function currentValue() {
        return clampedNormalized(activeParam.normalizedValue)
    }

    function writeValue(value) {
        if (value !== activeParam.normalizedValue)
            activeParam.normalizedValue = value
    }

    function positiveOr(value, fallback) {
        return (isFinite(value) && value > 0) ? value : fallback
    }

    function handlePress(mouse) {
        if (wheelTimer.running)
            wheelTimer.stop()
        activeParam.touched = true
        drag.startX = mouse.x
        drag.startY = mouse.y
        drag.reanchor = true
        drag.frozen = MouseCursorHelper.freezeAndHideMousePointerWhilePressed(mouseArea)
        if (mouse.modifiers & Qt.ControlModifier)
            activeParam.setToDefaultValue()
        mouse.accepted = true
        root.pressed()
    }

    function handleMove(mouse) {
        followDrag((mouse.modifiers & Qt.ShiftModifier) !== 0, mouse.x, mouse.y)
    }

    // The release of a frozen drag takes in what the pointer moved since the
    // last move event: the window system may merge or drop that event (a
    // move back onto the position it last reported), and the movement would
    // be lost.
    function handleRelease(mouse) {
        if (drag.frozen)
            followDrag((mouse.modifiers & Qt.ShiftModifier) !== 0, mouse.x, mouse.y)
        drag.frozen = false
    }

    function followDrag(shift, x, y) {
        if (drag.reanchor) {
            drag.startValue = currentValue()
            drag.offset = 0
            drag.reanchor = false
        }
        if (shift !== shiftPressed) {
            drag.startValue = currentValue()
            drag.offset = 0
            shiftPressed = shift
        }
        if (drag.frozen) {
            var back = MouseCursorHelper.returnMousePointerToFrozenPosition(mouseArea)
            if (back.x === 0 && back.y === 0)
                return
            drag.offset += back.y - back.x
        } else {
            drag.offset += (drag.startY - y) - (drag.startX - x)
            drag.startX = x
            drag.startY = y
        }
        var step = isFinite(stepSize) ? stepSize : 1 / ((shift ? safe.fineAdjustFactor : 1) * safe.steps)
        var value = drag.startValue + inversion * step * Math.round(drag.offset / safe.dragDistancePerStep)
        if (!isFinite(value))
            return
        if (value > 1 || value < 0)
            drag.reanchor = true
        writeValue(Math.min(1, Math.max(0, value)))
    }

    function handleWheel(wheel) {
        if (!wheelEnabled) {
            wheel.accepted = false
            return
        }
        wheel.accepted = true
        if (mouseArea.pressed)
            return
        if (wheelTimer.running)
            wheelTimer.stop()
        else
            activeParam.touched = true
        var shift = (wheel.modifiers & Qt.ShiftModifier) !== 0
        shiftPressed = shift
        drag.wheelOffset += -wheel.angleDelta.x - wheel.angleDelta.y
        var distance = wheel.inverted ? safe.stepsPerWheelUnit : -safe.stepsPerWheelUnit
        var step = isFinite(wheelStepSize) ? wheelStepSize
                                           : 1 / ((shift ? safe.wheelFineAdjustFactor : 1) * safe.steps)
        var old = currentValue()
        var value = old + inversion * step * (drag.wheelOffset / 120) * distance
        if (isFinite(value)) {
            writeValue(Math.min(1, Math.max(0, value)))
            if (activeParam.normalizedValue !== old || value > 1 || value < 0)
                drag.wheelOffset = 0
        } else {
            drag.wheelOffset = 0
        }
        wheelTimer.restart()
    }

    QtObject {
        id: safe

        readonly property real steps: root.positiveOr(root.steps, 200)
        readonly property real fineAdjustFactor: root.positiveOr(root.fineAdjustFactor, 5)
        readonly property real dragDistancePerStep: root.positiveOr(root.dragDistancePerStep, 2)
        readonly property real stepsPerWheelUnit: root.positiveOr(root.stepsPerWheelUnit, 5)
        readonly property real wheelFineAdjustFactor: root.positiveOr(root.wheelFineAdjustFactor, fineAdjustFactor)
        readonly property real mouseAreaScale: root.positiveOr(root.mouseAreaScale, 1)
    }

    QtObject {
        id: drag

        property real startX: 0
        property real startY: 0
        property bool frozen: false
        property real startValue: 0
        property real offset: 0
        property real wheelOffset: 0
        property bool reanchor: false
    }

    QtObject {
        id: placeholder

        property string name: ""
        property real value: 0
        property real normalizedValue: 0
        property string valueStr: ""
        property bool touched: false
        property int automationID: -1

        function setToDefaultValue() {
            value = 0
            normalizedValue = 0
        }

        function setToPresetValue() {
            value = 0
            normalizedValue = 0
        }

        onNormalizedValueChanged: value = normalizedValue
    }

    Timer {
        id: wheelTimer

        interval: 500
        onTriggered: root.activeParam.touched = false
    }

    MouseArea {
        id: mouseArea

        objectName: "dragArea"
        width: root.width * safe.mouseAreaScale
        height: root.height * safe.mouseAreaScale
        anchors.centerIn: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: root.visible
        onPressed: root.handlePress(mouse)
        onPositionChanged: if (pressed) root.handleMove(mouse)
        onReleased: {
            root.handleRelease(mouse)
            root.activeParam.touched = false
            root.released()
        }
        onCanceled: root.activeParam.touched = false
        onDoubleClicked: {
            if (!(mouse.modifiers & Qt.ControlModifier))
                root.activeParam.setToPresetValue()
            mouse.accepted = true
        }
        onWheel: root.handleWheel(wheel)
    }
}
