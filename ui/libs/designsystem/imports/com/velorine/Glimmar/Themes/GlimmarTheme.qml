import QtQml 2.12

// A theme of the design system: surface, semantic and label colours, the
// overlay colour of interaction states, and groups of related values. A
// theme document derives from this type and sets the values; the engine's
// current theme is `GlimmarSettings.theme`.
QtObject {
    // Surfaces from darkest to lightest.
    property color surface00
    property color surface01
    property color surface02
    property color surface03
    property color surface04
    property color surface05
    property color surface06
    property color surface07
    property color surface08

    property color semanticBlue100
    // Marks errors.
    property color semanticRed100
    property color semanticOrange100
    property color semanticGreen100

    // Badges, colour indicators and pressed split handles; `labelGray` and
    // `labelGrey` are two names of the grey.
    property color labelGray
    property color labelGrey
    property color labelRed
    property color labelOrange
    property color labelLightOrange
    property color labelWarmYellow
    property color labelYellow
    property color labelLime
    property color labelGreen
    property color labelMint
    property color labelTurquoise
    property color labelCyan
    property color labelBlue
    property color labelPlum
    property color labelViolet
    property color labelPurple
    property color labelMagenta
    property color labelFuchsia

    // Laid over surfaces at the `overlay` alphas to show states.
    property color overlayColor: content.brandNeutral

    readonly property GlimmarThemeContentGroup content: GlimmarThemeContentGroup {}
    readonly property GlimmarThemeBorderGroup border: GlimmarThemeBorderGroup {}
    readonly property GlimmarThemeLineworkGroup linework: GlimmarThemeLineworkGroup {}
    readonly property GlimmarThemeStatesGroup overlay: GlimmarThemeStatesGroup {}
    readonly property GlimmarThemeTextFieldGroup textField: GlimmarThemeTextFieldGroup {}
    readonly property GlimmarThemeScrollBarGroup scrollBar: GlimmarThemeScrollBarGroup {}
    readonly property GlimmarThemeToolTipGroup toolTip: GlimmarThemeToolTipGroup {}
    readonly property GlimmarThemeWindowGroup window: GlimmarThemeWindowGroup {}
}
