import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The base of the library's push buttons: a button template with hover on
// and the library's standard implicit size (background with insets, or
// content with paddings, whichever is larger).
T.AbstractButton {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
}
