import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's check box: a check-box glyph beside (or above) a
// text. Without a text it is icon only; a box without a visible label
// keeps a `text` with `display` IconOnly, so that screen readers name it.
// A partly checked box shows the empty glyph.
VCTSCheckBox {
    id: root

    spacing: Glimmar.dimensions.spacing.extraSmall
    display: text === "" ? VCTSButton.IconOnly : VCTSButton.TextBesideIcon

    leftPadding: mirrored || textUnderIcon || iconOnly ? 0 : implicitIndicatorWidth + spacing
    rightPadding: mirrored && !textUnderIcon && !iconOnly ? implicitIndicatorWidth + spacing : 0
    topPadding: !mirrored && !textBesideIcon && !iconOnly ? implicitIndicatorHeight + spacing : 0
    bottomPadding: !mirrored || textBesideIcon || iconOnly ? 0 : implicitIndicatorHeight + spacing

    activeChanges: [
        PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.High },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.High },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    pressedChanges: [
        PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.High },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High }
    ]
    disabledChanges: [
        PropertyChanges { target: glyph; emphasis: Glimmar.Emphasis.Sub },
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Sub }
    ]

    indicator: GlimmarIcon {
        id: glyph

        x: root.textUnderIcon ? (root.width - width) / 2 : root.mirrored ? root.width - width : 0
        y: root.textUnderIcon ? (root.mirrored ? root.height - height : 0) : (root.height - height) / 2
        icon: root.checkState === Qt.Checked ? Glimmar.icons.checkboxChecked : Glimmar.icons.checkboxEmpty
        emphasis: Glimmar.Emphasis.Low
        visible: !root.textOnly
    }

    contentItem: GlimmarText {
        id: label

        text: root.text
        emphasis: Glimmar.Emphasis.High
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.textUnderIcon ? Text.AlignHCenter : root.mirrored ? Text.AlignLeft : Text.AlignRight
        elide: Text.ElideRight
        visible: !root.iconOnly
        // The even-sized text otherwise sits one pixel too high.
        topPadding: 1
    }
}
