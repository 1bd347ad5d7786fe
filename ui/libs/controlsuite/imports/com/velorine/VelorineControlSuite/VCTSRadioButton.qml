import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0

// A radio button with the library's six visual states.
T.RadioButton {
    id: root

    property alias disabledChanges: controlStates.disabledChanges
    property alias pressedChanges: controlStates.pressedChanges
    property alias activeHoveredChanges: controlStates.activeHoveredChanges
    property alias activeChanges: controlStates.activeChanges
    property alias hoveredChanges: controlStates.hoveredChanges
    property alias enabledChanges: controlStates.enabledChanges

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitIndicatorWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.down
        active: root.checked
        hovered: root.hovered
    }
}
