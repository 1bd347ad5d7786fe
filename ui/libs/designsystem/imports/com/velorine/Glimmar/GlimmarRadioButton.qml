import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's radio button: a radio glyph at the left (right when
// mirrored) and a text.
VCTSRadioButton {
    id: root

    leftPadding: mirrored || text === "" ? 0 : implicitIndicatorWidth + Glimmar.dimensions.spacing.extraSmall
    rightPadding: mirrored && text !== "" ? implicitIndicatorWidth + Glimmar.dimensions.spacing.extraSmall : 0
    topPadding: 0
    bottomPadding: 0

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

        x: root.mirrored ? root.width - width : 0
        icon: root.checked ? Glimmar.icons.radioOn : Glimmar.icons.radioOff
        emphasis: Glimmar.Emphasis.Low
    }

    contentItem: GlimmarText {
        id: label

        text: root.text
        emphasis: Glimmar.Emphasis.High
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.mirrored ? Text.AlignLeft : Text.AlignRight
        elide: Text.ElideRight
        topPadding: 1
    }
}
