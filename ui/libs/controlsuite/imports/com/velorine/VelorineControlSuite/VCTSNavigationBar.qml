import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// A bar of navigation buttons laid out by a list that follows the bar's
// current index and spacing; it flicks only when the buttons do not fit
// and snaps to whole buttons. Horizontal unless `orientation` says
// otherwise.
T.TabBar {
    id: root

    property alias orientation: list.orientation

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    contentItem: ListView {
        id: list

        model: root.contentModel
        currentIndex: root.currentIndex
        spacing: root.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem
    }
}
