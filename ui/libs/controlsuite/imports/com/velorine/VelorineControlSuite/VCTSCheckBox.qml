import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0

// A check box with the library's six visual states. Its implicit size
// follows the display mode: a box without visible text is made with
// `display` IconOnly and a `text`, so that screen readers still name it.
T.CheckBox {
    id: root

    readonly property bool textBesideIcon: display === T.AbstractButton.TextBesideIcon
    readonly property bool textUnderIcon: display === T.AbstractButton.TextUnderIcon
    readonly property bool iconOnly: display === T.AbstractButton.IconOnly
    readonly property bool textOnly: display === T.AbstractButton.TextOnly
    property alias disabledChanges: controlStates.disabledChanges
    property alias pressedChanges: controlStates.pressedChanges
    property alias activeHoveredChanges: controlStates.activeHoveredChanges
    property alias activeChanges: controlStates.activeChanges
    property alias hoveredChanges: controlStates.hoveredChanges
    property alias enabledChanges: controlStates.enabledChanges

    implicitWidth: {
        if (iconOnly)
            return implicitIndicatorWidth + leftPadding + rightPadding
        if (textUnderIcon)
            return Math.max(implicitContentWidth, implicitIndicatorWidth) + leftPadding + rightPadding
        return implicitContentWidth + leftPadding + rightPadding
    }
    implicitHeight: {
        if (textBesideIcon)
            return Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
        if (iconOnly)
            return implicitIndicatorHeight + topPadding + bottomPadding
        return implicitContentHeight + topPadding + bottomPadding
    }
    display: T.AbstractButton.TextBesideIcon

    VCTSControlStates {
        id: controlStates

        enabled: root.enabled
        pressed: root.down
        active: root.checked
        hovered: root.hovered
    }
}
