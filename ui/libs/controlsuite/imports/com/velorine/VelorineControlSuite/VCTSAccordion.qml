import QtQuick 2.12
import QtQml 2.14
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0

// A collapsible section: a header the user clicks or drives with the
// keyboard (Space, Left closes, Right opens) and a body shown below it
// while the section is open. The look of the header comes from `header`;
// the open and close animations from the deriving document's transitions,
// which run straight between the states "open" and "closed". User input
// emits `toggled`; `toggle` and writes of `open` do not.
T.Pane {
    id: root

    property VCTSAccordionHeader header: null
    property alias body: bodySlot.item
    property alias open: openHolder.value
    property string text
    property alias openChanges: openState.changes
    property alias closedChanges: closedState.changes
    property alias transitions: stateGroup.transitions

    signal toggled(int modifiers)

    function toggle() {
        openHolder.toggle()
    }

    implicitHeight: contentHeight

    contentItem: Column {
        id: column

        spacing: root.spacing

        VCTSKeyModifierButton {
            id: headerButton

            objectName: "HeaderButton"
            width: column.width
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            contentItem: root.header
            focus: true
            text: root.header ? root.header.text : ""
            checkable: true
            checked: !root.open
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: checked
            Keys.onLeftPressed: {
                if (!root.open) {
                    event.accepted = false
                    return
                }
                openHolder.toggle()
                root.toggled(event.modifiers)
            }
            Keys.onRightPressed: {
                if (root.open) {
                    event.accepted = false
                    return
                }
                openHolder.toggle()
                root.toggled(event.modifiers)
            }

            // The button flips its own `checked` first; flipping `open`
            // then brings the binding on `checked` back in step.
            onToggled: {
                openHolder.toggle()
                root.toggled(modifiers)
            }
        }

        FocusScope {
            id: contentContainer

            objectName: "ContentContainer"
            width: column.width
            height: bodySlot.item.height

            VCTSItemSlot {
                id: bodySlot
            }
        }
    }

    VCTSBool {
        id: openHolder
    }

    Binding {
        target: root.header
        property: "open"
        value: root.open
        when: root.header !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.header
        property: "text"
        value: root.text
        when: root.header !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.header
        property: "visualFocus"
        value: headerButton.visualFocus
        when: root.header !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.body
        property: "width"
        value: contentContainer.width
        when: root.body !== null && root.body !== bodySlot
        restoreMode: Binding.RestoreBindingOrValue
    }

    // The state is assigned, not chosen by conditions, so there is never an
    // empty state in between and closing runs from "open" straight to
    // "closed".
    StateGroup {
        id: stateGroup

        state: root.open ? "open" : "closed"
        states: [
            State {
                id: closedState

                name: "closed"

                PropertyChanges {
                    target: contentContainer
                    visible: false
                    clip: true
                    height: 0
                }

                PropertyChanges {
                    target: root
                    spacing: 0
                }
            },
            State {
                id: openState

                name: "open"

                PropertyChanges {
                    target: contentContainer
                    visible: true
                    clip: false
                }
            }
        ]
    }
}
