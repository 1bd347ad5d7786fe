import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// A menu entry that offers the shortcut of its action as text (empty
// without an action or without a shortcut).
T.MenuItem {
    id: root

    readonly property string shortcut: action && action.shortcut !== undefined ? String(action.shortcut) : ""

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
}
