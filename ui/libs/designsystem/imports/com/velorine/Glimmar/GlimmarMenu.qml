import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's pop-up menu on an elevated surface. A menu taller
// than its window can be flicked and shows a scroll indicator.
VCTSMenu {
    id: root

    topPadding: Glimmar.dimensions.padding.medium
    bottomPadding: Glimmar.dimensions.padding.medium
    // A submenu opens one pixel clear of its parent menu.
    overlap: -1
    margins: Glimmar.dimensions.margin.large

    delegate: GlimmarMenuItem {}

    contentItem: ListView {
        objectName: "MenuList"
        implicitHeight: contentHeight
        model: root.contentModel
        clip: true
        currentIndex: root.currentIndex
        interactive: Window.window !== null
                     && contentHeight + root.topPadding + root.bottomPadding > Window.window.height

        T.ScrollIndicator.vertical: GlimmarScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 156
        radius: Glimmar.dimensions.radius.small
        color: Glimmar.theme.surface03
        layer.enabled: true
        layer.effect: GlimmarElevationEffect {
            elevation: Glimmar.Elevation.Level2
        }
    }
}
