import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

// The visual states of the library's buttons (reached through the change
// lists a deriving document fills), the key-modifier button and the tag.
Item {
    id: root

    width: 400
    height: 300

    // A state group driven directly, each state marking `look`.
    VCTSControlStates {
        id: states

        property string look: "none"

        disabledChanges: PropertyChanges { target: states; look: "disabled" }
        pressedChanges: PropertyChanges { target: states; look: "pressed" }
        activeHoveredChanges: PropertyChanges { target: states; look: "activeHovered" }
        activeChanges: PropertyChanges { target: states; look: "active" }
        hoveredChanges: PropertyChanges { target: states; look: "hovered" }
        enabledChanges: PropertyChanges { target: states; look: "enabled" }
    }

    VCTSButton {
        id: button

        property string look: "none"

        x: 10
        y: 10
        width: 80
        height: 30
        checkable: true
        disabledChanges: PropertyChanges { target: button; look: "disabled" }
        pressedChanges: PropertyChanges { target: button; look: "pressed" }
        activeHoveredChanges: PropertyChanges { target: button; look: "activeHovered" }
        activeChanges: PropertyChanges { target: button; look: "active" }
        hoveredChanges: PropertyChanges { target: button; look: "hovered" }
        enabledChanges: PropertyChanges { target: button; look: "enabled" }
    }

    VCTSComboBox {
        id: combo

        property string look: "none"

        x: 10
        y: 60
        width: 80
        height: 30
        model: ["a", "b"]
        popup: T.Popup {
            width: 80
            height: 40
        }
        activeChanges: PropertyChanges { target: combo; look: "active" }
        pressedChanges: PropertyChanges { target: combo; look: "pressed" }
        enabledChanges: PropertyChanges { target: combo; look: "enabled" }
        hoveredChanges: PropertyChanges { target: combo; look: "hovered" }
    }

    Item {
        id: keyParent

        property var released: []

        x: 10
        y: 150
        width: 200
        height: 100
        Keys.onReleased: released = released.concat([event.key])

        VCTSKeyModifierButton {
            id: modifierButton

            property string look: "none"

            width: 80
            height: 30
            pressedChanges: PropertyChanges { target: modifierButton; look: "pressed" }
            enabledChanges: PropertyChanges { target: modifierButton; look: "enabled" }
        }

        VCTSTag {
            id: tag

            x: 100
            width: 80
            height: 30
        }
    }

    SignalSpy {
        id: clickedSpy

        target: modifierButton
        signalName: "clicked"
    }

    SignalSpy {
        id: toggledSpy

        signalName: "toggled"
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            button.enabled = true
            button.checked = false
            modifierButton.checkable = false
            modifierButton.checked = false
            mouseMove(root, root.width - 1, root.height - 1)
            clickedSpy.clear()
            toggledSpy.clear()
            keyParent.released = []
        }

        function test_stateOrder_data() {
            return [
                { tag: "disabled beats pressed", enabled: false, pressed: true, active: true, hovered: true,
                  look: "disabled" },
                { tag: "pressed beats active and hovered", enabled: true, pressed: true, active: true, hovered: true,
                  look: "pressed" },
                { tag: "active and hovered", enabled: true, pressed: false, active: true, hovered: true,
                  look: "activeHovered" },
                { tag: "active", enabled: true, pressed: false, active: true, hovered: false, look: "active" },
                { tag: "hovered", enabled: true, pressed: false, active: false, hovered: true, look: "hovered" },
                { tag: "enabled", enabled: true, pressed: false, active: false, hovered: false, look: "enabled" }
            ]
        }

        function test_stateOrder(data) {
            states.enabled = data.enabled
            states.pressed = data.pressed
            states.active = data.active
            states.hovered = data.hovered
            compare(states.state, data.look)
            compare(states.look, data.look)
        }

        function test_buttonStatesFollowInput() {
            compare(button.look, "enabled")
            button.checked = true
            compare(button.look, "active")
            mouseMove(button, 40, 15)
            tryCompare(button, "hovered", true)
            compare(button.look, "activeHovered")
            mousePress(button, 40, 15)
            compare(button.look, "pressed")
            button.enabled = false
            compare(button.look, "disabled")
            mouseRelease(button, 40, 15)
            button.enabled = true
            compare(button.look, "activeHovered")
        }

        function test_comboBoxIsActiveWhileItsPopupIsOpen() {
            compare(combo.look, "enabled")
            mousePress(combo, 40, 15)
            compare(combo.look, "pressed")
            mouseRelease(combo, 40, 15)
            tryCompare(combo.popup, "visible", true)
            compare(combo.look, "active")
            combo.popup.close()
            tryVerify(function() { return combo.look !== "active" })
        }

        function test_clickCarriesTheModifiers() {
            mouseClick(modifierButton, 40, 15, Qt.LeftButton, Qt.ShiftModifier)
            compare(clickedSpy.count, 1)
            compare(clickedSpy.signalArguments[0][0] & Qt.ShiftModifier, Qt.ShiftModifier)
            verify(modifierButton.activeFocus)
            compare(modifierButton.checked, false)
        }

        function test_spaceClicksReturnPassesOn() {
            modifierButton.forceActiveFocus()
            keyPress(Qt.Key_Space)
            verify(modifierButton.down)
            compare(modifierButton.look, "pressed")
            keyRelease(Qt.Key_Space)
            verify(!modifierButton.down)
            compare(clickedSpy.count, 1)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(clickedSpy.count, 1)
            compare(keyParent.released, [Qt.Key_Return, Qt.Key_Enter])
        }

        function test_checkedFromOutsideMakesItCheckable() {
            toggledSpy.target = modifierButton
            verify(!modifierButton.checkable)
            modifierButton.checked = true
            verify(modifierButton.checkable)
            mouseClick(modifierButton, 40, 15)
            verify(!modifierButton.checked)
            compare(toggledSpy.count, 1)
            modifierButton.toggle()
            verify(modifierButton.checked)
            compare(toggledSpy.count, 1)
            modifierButton.checked = false
        }

        function test_tagTogglesOnClickAndSpace() {
            toggledSpy.target = tag
            verify(tag.checkable)
            mouseClick(tag, 40, 15)
            verify(tag.checked)
            tag.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!tag.checked)
            mouseClick(tag, 40, 15, Qt.LeftButton, Qt.ControlModifier)
            verify(tag.checked)
            compare(toggledSpy.count, 3)
            compare(toggledSpy.signalArguments[2][0] & Qt.ControlModifier, Qt.ControlModifier)
        }
    }
}
