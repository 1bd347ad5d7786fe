import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// A push button with the library's six visual states: a deriving document
// gives each state its look through the change lists.
VCTSButtonBase {
    id: root

    property alias disabledChanges: controlStates.disabledChanges
    property alias pressedChanges: controlStates.pressedChanges
    property alias activeHoveredChanges: controlStates.activeHoveredChanges
    property alias activeChanges: controlStates.activeChanges
    property alias hoveredChanges: controlStates.hoveredChanges
    property alias enabledChanges: controlStates.enabledChanges

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.down
        active: root.checked
        hovered: root.hovered
    }
}
