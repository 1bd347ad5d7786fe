import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The popup of a combo box: a clipped list of the choices, as high as its
// content, that stops at its bounds.
T.Popup {
    id: root

    property alias currentIndex: list.currentIndex
    property alias model: list.model

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    contentItem: ListView {
        id: list

        implicitHeight: contentHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
    }
}
