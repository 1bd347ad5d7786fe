import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// A one-line text field that selects its whole text when it gains the
// focus, and jumps to the start with Up and to the end with Down (with
// Shift: selects up to there). Keys are handled only while editable.
T.TextField {
    id: root

    readonly property bool visualFocus: activeFocus && (focusReason === Qt.TabFocusReason
                                                        || focusReason === Qt.BacktabFocusReason
                                                        || focusReason === Qt.ShortcutFocusReason)
    property bool selectAllOnActiveFocus: true
    readonly property bool shouldDisplayPlaceholder: !length && !preeditText
                                                     && (!activeFocus || horizontalAlignment !== Qt.AlignHCenter)

    selectByMouse: true
    Keys.enabled: !readOnly
    Keys.onUpPressed: {
        if (event.modifiers & Qt.ShiftModifier) {
            if (cursorPosition !== 0)
                select(cursorPosition, 0)
        } else {
            cursorPosition = 0
        }
    }
    Keys.onDownPressed: {
        if (event.modifiers & Qt.ShiftModifier) {
            if (cursorPosition < length)
                select(cursorPosition, length)
        } else {
            cursorPosition = length
        }
    }

    onActiveFocusChanged: {
        if (activeFocus && !readOnly && selectAllOnActiveFocus)
            selectAll()
    }
}
