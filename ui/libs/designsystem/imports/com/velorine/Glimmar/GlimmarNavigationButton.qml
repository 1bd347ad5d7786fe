import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A button of a navigation bar: an icon (`icon.name`, a glyph of
// `Glimmar.icons`) with its text beside it (32 pixels high) or under it
// (48 pixels high).
VCTSNavigationButton {
    id: root

    width: implicitWidth
    implicitHeight: display === VCTSButton.TextUnderIcon ? Glimmar.dimensions.size600 : Glimmar.dimensions.size400
    leftPadding: label.displaysIcon && label.displaysText && !label.vertical ? Glimmar.dimensions.padding.medium
                                                                             : Glimmar.dimensions.padding.large
    rightPadding: label.displaysText ? Glimmar.dimensions.padding.large : Glimmar.dimensions.padding.medium
    topPadding: 0
    bottomPadding: 0

    hoveredChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Medium }
    ]
    activeChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    pressedChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    disabledChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Sub }
    ]

    contentItem: GlimmarIconLabel {
        id: label

        text: root.text
        icon: root.icon.name
        display: root.display
        emphasis: Glimmar.Emphasis.Low
    }

    background: Rectangle {
        color: "transparent"
        radius: Glimmar.dimensions.radius.small
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.theme.content.brandNeutral : "transparent"
    }
}
