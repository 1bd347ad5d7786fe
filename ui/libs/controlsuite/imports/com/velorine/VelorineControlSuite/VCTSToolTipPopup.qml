import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The shared tool-tip popup of a QML engine: tool tips move it to their
// owner (its parent) and drive it through `show` and `hide`. It does the
// timing: the delay before opening, the automatic close after `timeout`, and
// reopening while a close is under way. A deriving document gives the look
// and places the popup relative to its parent. Times in milliseconds.
T.Popup {
    id: root

    // From `display` turning true to opening.
    property alias delay: delayTimer.interval
    // Shows or hides the popup; owners never set `visible` directly.
    property bool display: false
    property string text
    // From becoming visible to the automatic close; 0 or less: none.
    property alias timeout: timeoutTimer.interval

    function show(text, timeout) {
        root.timeout = timeout === undefined ? -1 : timeout
        root.text = text
        root.display = true
    }

    function hide() {
        root.close()
        root.display = false
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    onDisplayChanged: {
        if (display && !visible) {
            if (delay > 0) {
                delayTimer.start()
                return
            }
        } else if (display) {
            // Its closing has begun but it has not disappeared yet.
            timeoutTimer.restart()
        } else {
            delayTimer.stop()
        }
        visible = display
    }

    onVisibleChanged: {
        if (visible && timeout > 0)
            timeoutTimer.start()
    }

    Timer {
        id: delayTimer

        interval: 0
        onTriggered: root.open()
    }

    Timer {
        id: timeoutTimer

        interval: 0
        onTriggered: root.close()
        onIntervalChanged: {
            if (interval <= 0)
                stop()
            else if (root.visible)
                restart()
        }
    }
}
