import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0

// A combo box with the library's six visual states: "active" while its
// popup is open, "pressed" while the mouse button is held on it. The
// indicator's side gets its width and the spacing as extra padding.
T.ComboBox {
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
    leftPadding: padding + (mirrored && indicator && indicator.visible ? indicator.width + spacing : 0)
    rightPadding: padding + (!mirrored && indicator && indicator.visible ? indicator.width + spacing : 0)

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.pressed
        active: root.down
        hovered: root.hovered
    }
}
