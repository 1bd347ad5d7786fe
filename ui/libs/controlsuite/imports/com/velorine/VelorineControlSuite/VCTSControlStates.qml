import QtQuick 2.12

// The six visual states of the library's buttons and button-like controls.
// A control binds the four inputs to its own flags and re-exports the six
// change lists, so that a deriving document styles each state by adding its
// property changes. The first state in the list whose condition holds is
// the current one: disabled, pressed, active and hovered, active, hovered,
// enabled.
StateGroup {
    id: root

    property bool enabled: false
    property bool pressed: false
    property bool active: false
    property bool hovered: false
    property alias disabledChanges: disabledState.changes
    property alias pressedChanges: pressedState.changes
    property alias activeHoveredChanges: activeHoveredState.changes
    property alias activeChanges: activeState.changes
    property alias hoveredChanges: hoveredState.changes
    property alias enabledChanges: enabledState.changes

    states: [
        State {
            id: disabledState

            name: "disabled"
            when: !root.enabled
        },
        State {
            id: pressedState

            name: "pressed"
            when: root.pressed
        },
        State {
            id: activeHoveredState

            name: "activeHovered"
            when: root.active && root.hovered
        },
        State {
            id: activeState

            name: "active"
            when: root.active
        },
        State {
            id: hoveredState

            name: "hovered"
            when: root.hovered
        },
        State {
            id: enabledState

            name: "enabled"
            when: root.enabled
        }
    ]
}
