import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's push button: an icon (the glyph of `Glimmar.icons`
// given as `icon.name`) and a text on a rounded background, coloured per
// interaction state by `style`. An icon-only button has no side paddings.
VCTSButton {
    id: root

    property GlimmarButtonStyle style: GlimmarButtonStyleSecondaryQuietNeutral {}

    implicitHeight: Glimmar.dimensions.size300
    leftPadding: label.iconOnly ? 0 : label.displaysIcon && label.displaysText && !label.vertical
                                      ? Glimmar.dimensions.padding.large : Glimmar.dimensions.padding.extraLarge
    rightPadding: label.iconOnly ? 0 : label.displaysText ? Glimmar.dimensions.padding.extraLarge
                                                          : Glimmar.dimensions.padding.large
    topPadding: 0
    bottomPadding: label.vertical ? Glimmar.dimensions.padding.medium : 0

    hoveredChanges: [
        PropertyChanges { target: container; color: d.style.containerColorHovered },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Medium }
    ]
    activeChanges: [
        PropertyChanges { target: container; color: d.style.containerColorActive },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: container; color: d.style.containerColorActiveHovered },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    pressedChanges: [
        PropertyChanges { target: container; color: d.style.containerColorPressed },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    disabledChanges: [
        PropertyChanges { target: container; color: d.style.containerColorDisabled },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Sub }
    ]

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        GlimmarIconLabel {
            id: label

            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.availableWidth)
            height: parent.height
            text: root.text
            icon: root.icon.name
            display: root.display
            color: d.style.contentColor
            emphasis: Glimmar.Emphasis.Low
        }
    }

    background: Rectangle {
        id: container

        radius: Glimmar.dimensions.radius.small
        color: d.style.containerColorEnabled
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? d.style.visualFocusBorderColor : d.style.borderColor
    }

    QtObject {
        id: d

        // A style set to null counts as the default style.
        readonly property GlimmarButtonStyle style: root.style ? root.style : fallbackStyle
        readonly property GlimmarButtonStyle fallbackStyle: GlimmarButtonStyleSecondaryQuietNeutral {}
    }
}
