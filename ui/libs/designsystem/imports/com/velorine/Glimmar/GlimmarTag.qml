import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A checkable chip with an icon and a text: grey, lighter under the
// pointer, light grey with dark content while checked or held down.
VCTSTag {
    id: root

    implicitHeight: 22
    leftPadding: label.displaysIcon && label.displaysText ? Glimmar.dimensions.padding.medium
                                                          : Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large

    hoveredChanges: [
        PropertyChanges {
            target: chip
            color: Glimmar.overlayColor(Glimmar.theme.surface02, Glimmar.theme.overlayColor,
                                        Glimmar.theme.overlay.hovered)
        },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Medium }
    ]
    activeChanges: [
        PropertyChanges { target: chip; color: Glimmar.theme.surface08 },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High; color: Glimmar.theme.content.brandInverse }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: chip; color: Glimmar.theme.surface08 },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High; color: Glimmar.theme.content.brandInverse }
    ]
    pressedChanges: [
        PropertyChanges { target: chip; color: Glimmar.theme.surface08 },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High; color: Glimmar.theme.content.brandInverse }
    ]
    disabledChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Sub }
    ]

    background: Rectangle {
        id: chip

        color: Glimmar.theme.surface02
        radius: Glimmar.dimensions.radius.small
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : "transparent"
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        GlimmarIconLabel {
            id: label

            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.availableWidth)
            height: parent.height
            text: root.text
            icon: root.icon
            color: Glimmar.theme.content.brandNeutral
            emphasis: Glimmar.Emphasis.Low
        }
    }
}
