pragma Singleton

import QtQml 2.12
import com.velorine.Glimmar 1.0
import com.velorine.Glimmar.Themes 1.0

// The design system's one entry point: the current theme of the engine, the
// constant singletons, the emphasis and text-style tables and the colour
// functions. Colours may be given as colour values or colour texts; an
// emphasis outside its enumeration counts as the nearest level.
QtObject {
    id: root

    enum Emphasis {
        Sub,
        Low,
        Medium,
        High
    }

    enum TextStyle {
        BodyA,
        BodyB,
        BodyC,
        Caption,
        Subheading,
        Detail,
        HeadingA,
        HeadingB,
        HeadingC,
        DisplayA,
        DisplayB
    }

    enum Elevation {
        Level0,
        Level1,
        Level2,
        Level3
    }

    enum ScrollBarPosition {
        Overlay,
        Inside,
        Outside
    }

    readonly property QtObject dimensions: GlimmarDimensions
    readonly property QtObject fonts: GlimmarFonts
    readonly property QtObject icons: GlimmarIcons
    // The engine's current theme (written through `GlimmarSettings.theme`).
    readonly property QtObject theme: GlimmarSettings.theme

    // Opacity per `Emphasis` of text and icons, of borders and of separator
    // lines.
    readonly property var emphasisOpacity: opacities(theme ? theme.content : null)
    readonly property var strokeEmphasisOpacity: opacities(theme ? theme.border : null)
    readonly property var lineworkEmphasisOpacity: opacities(theme ? theme.linework : null)

    // Pixel size and font weight per `TextStyle`.
    readonly property var textStyle: styles(fonts)

    // The text-style records of `fonts`, in `TextStyle` order.
    function styles(fonts) {
        if (!fonts)
            return []
        var names = ["bodyA", "bodyB", "bodyC", "caption", "subheading", "detail", "headingA", "headingB",
                     "headingC", "displayA", "displayB"]
        return names.map(function (name) {
            return { "weight": fonts.weights[name], "size": fonts.sizes[name] }
        })
    }

    function opacities(group) {
        if (!group)
            return [0, 0, 0, 0]
        return [group.emphasisOpacitySub, group.emphasisOpacityLow, group.emphasisOpacityMedium,
                group.emphasisOpacityHigh]
    }

    // The level an emphasis value stands for, clamped into Sub to High.
    function emphasisLevel(emphasis) {
        return emphasis >= 0 ? (emphasis <= 3 ? Math.floor(emphasis) : 3) : 0
    }

    // `color` with its own hue, saturation and lightness and the alpha
    // `alpha` (its own alpha is dropped).
    function fadeColor(color, alpha) {
        var c = Qt.tint(color, "transparent")
        return Qt.hsla(c.hslHue, c.hslSaturation, c.hslLightness, alpha)
    }

    function emphasizeColor(contentColor, emphasis) {
        return fadeColor(contentColor, emphasisOpacity[emphasisLevel(emphasis)])
    }

    function strokeColor(emphasis) {
        return fadeColor(theme ? theme.border.color : "transparent", strokeEmphasisOpacity[emphasisLevel(emphasis)])
    }

    function lineworkColor(emphasis) {
        return fadeColor(theme ? theme.linework.color : "transparent",
                         lineworkEmphasisOpacity[emphasisLevel(emphasis)])
    }

    // `overlayColor` laid over `surfaceColor` at `stateAlpha`: the surface
    // itself at 0 or less (or no number), the overlay itself at 1 or more,
    // otherwise the opaque blend of the two.
    function overlayColor(surfaceColor, overlayColor, stateAlpha) {
        var surface = Qt.tint(surfaceColor, "transparent")
        if (!(stateAlpha > 0))
            return surface
        var overlay = Qt.tint(overlayColor, "transparent")
        if (stateAlpha >= 1)
            return overlay
        var keep = 1 - stateAlpha
        return Qt.rgba(surface.r * keep + overlay.r * stateAlpha, surface.g * keep + overlay.g * stateAlpha,
                       surface.b * keep + overlay.b * stateAlpha, 1)
    }
}
