import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// A button built on the base control whose signals carry the keyboard
// modifiers of the event (Qt.KeyboardModifiers bits), with the library's
// six visual states. A click or a Space press and release clicks it (Enter
// and Return are not handled and pass on); a checkable button flips
// `checked` on each click. `checked` and `checkable` live in value holders,
// so a binding on them survives the button's own changes.
VCTSControl {
    id: root

    property alias checked: checkedHolder.value
    property alias checkable: checkableHolder.value
    // The mouse button or the Space key is held on the button.
    readonly property bool down: mouseArea.pressed || d.spaceHeld
    property string text: ""
    property string icon: ""
    property alias disabledChanges: controlStates.disabledChanges
    property alias pressedChanges: controlStates.pressedChanges
    property alias activeHoveredChanges: controlStates.activeHoveredChanges
    property alias activeChanges: controlStates.activeChanges
    property alias hoveredChanges: controlStates.hoveredChanges
    property alias enabledChanges: controlStates.enabledChanges

    signal toggled(int modifiers)
    signal pressed(int modifiers)
    signal released(int modifiers)
    signal clicked(int modifiers)

    // Flips `checked` without `clicked` or `toggled`.
    function toggle() {
        checkedHolder.toggle()
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Keys.onPressed: {
        if (event.key !== Qt.Key_Space) {
            event.accepted = false
            return
        }
        event.accepted = true
        // Holding Space repeats presses; only the first one counts.
        if (!event.isAutoRepeat) {
            d.spaceHeld = true
            root.pressed(event.modifiers)
        }
    }
    Keys.onReleased: {
        if (event.key !== Qt.Key_Space) {
            event.accepted = false
            return
        }
        event.accepted = true
        // Auto-repeat releases, and a release whose press went elsewhere,
        // click nothing.
        if (event.isAutoRepeat || !d.spaceHeld)
            return
        d.spaceHeld = false
        root.released(event.modifiers)
        d.click(event.modifiers)
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            d.spaceHeld = false
    }

    QtObject {
        id: d

        property bool spaceHeld: false

        function click(modifiers) {
            root.clicked(modifiers)
            if (root.checkable) {
                checkedHolder.toggle()
                root.toggled(modifiers)
            }
        }
    }

    VCTSBool {
        id: checkedHolder

        // A button checked from outside becomes checkable.
        onValueChanged: {
            if (value && !checkableHolder.value)
                checkableHolder.update(true)
        }
    }

    VCTSBool {
        id: checkableHolder
    }

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.down
        active: root.checked
        hovered: root.hovered
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: root.pressed(mouse.modifiers)
        onReleased: root.released(mouse.modifiers)
        onClicked: {
            if (root.focusPolicy & Qt.ClickFocus)
                root.forceActiveFocus(Qt.MouseFocusReason)
            d.click(mouse.modifiers)
        }
    }
}
