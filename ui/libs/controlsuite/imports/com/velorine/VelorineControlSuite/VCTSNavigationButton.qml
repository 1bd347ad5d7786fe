import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0

// A tab-like button of a navigation bar, with the library's six visual
// states. Screen readers see a radio button named by its text; their press
// action is the template's own, which triggers the button. (Its `pressed`
// signal cannot be emitted from here: the name reads the `pressed` flag.)
T.TabButton {
    id: root

    property alias disabledChanges: controlStates.disabledChanges
    property alias pressedChanges: controlStates.pressedChanges
    property alias activeHoveredChanges: controlStates.activeHoveredChanges
    property alias activeChanges: controlStates.activeChanges
    property alias hoveredChanges: controlStates.hoveredChanges
    property alias enabledChanges: controlStates.enabledChanges

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.down
        active: root.checked
        hovered: root.hovered
    }
}
