import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.Glimmar 1.0

// The result list's context menu: the user-space entries and the other
// actions in one clipped list on a plain surface.
T.Menu {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: background ? background.radius : 0
    topPadding: background ? background.radius : 0
    bottomPadding: background ? background.radius : 0

    // The menu moves the list's current index itself (keyboard navigation
    // and hover); a binding to the menu's index would loop.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.contentModel
        clip: true
    }

    background: Rectangle {
        color: Glimmar.theme.surface01
        radius: Glimmar.dimensions.padding.small
    }
}
