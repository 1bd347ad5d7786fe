import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// A pane that takes the focus when clicked, so that an editor inside it
// loses its focus.
T.Pane {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.ClickFocus
}
