import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The base of the library's popups: sized from its background or its
// content, closed by Escape and by a press outside its parent.
T.Popup {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
}
