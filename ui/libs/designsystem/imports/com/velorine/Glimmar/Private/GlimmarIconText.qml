import QtQuick 2.12
import com.velorine.Glimmar 1.0

// One icon glyph of the icon font, centred, in a content colour at an
// emphasis level.
Text {
    property int emphasis: Glimmar.Emphasis.Low
    property color baseColor: Glimmar.theme.content.brandNeutral

    color: Glimmar.emphasizeColor(baseColor, emphasis)
    font.family: Glimmar.icons.fontFamily
    font.pixelSize: Glimmar.fonts.sizes.icon
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
