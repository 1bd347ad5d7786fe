import QtQuick 2.12
import com.velorine.Glimmar 1.0

// Text in the design system's font, style and content colour. Plain text
// unless a user changes the format. A style outside `Glimmar.TextStyle`
// counts as the nearest style.
Text {
    id: root

    // Opacity level of the colour (`Glimmar.Emphasis`).
    property int emphasis: Glimmar.Emphasis.High
    // Pixel size and weight (`Glimmar.TextStyle`).
    property int style: Glimmar.TextStyle.BodyB
    // The theme's text colour for light backgrounds instead of the usual one.
    property bool inverted: false

    readonly property var styleRecord: Glimmar.textStyle[Math.max(0, Math.min(Glimmar.textStyle.length - 1, style))]

    color: Glimmar.emphasizeColor(inverted ? Glimmar.theme.content.brandInverse : Glimmar.theme.content.brandNeutral,
                                  emphasis)
    font.family: Glimmar.fonts.family
    font.pixelSize: styleRecord.size
    font.weight: styleRecord.weight
    textFormat: Text.PlainText
}
