import QtQml 2.12

// The design system's dark theme, the default theme of every engine.
GlimmarTheme {
    id: root

    surface00: "#1F1F1F"
    surface01: "#2A2A2A"
    surface02: "#323232"
    surface03: "#404040"
    surface04: "#585858"
    surface05: "#6C6C6C"
    surface06: "#818181"
    surface07: "#979797"
    surface08: "#D8D8D8"

    semanticBlue100: "red"
    semanticRed100: "#E3423F"
    semanticOrange100: "red"
    semanticGreen100: "red"

    labelGray: surface06
    labelGrey: surface06
    labelRed: "#FB413E"
    labelOrange: "#FA7242"
    labelLightOrange: "#F79525"
    labelWarmYellow: "#FBD91A"
    labelYellow: "#FAFA19"
    labelLime: "#A1FB1A"
    labelGreen: "#52FA52"
    labelMint: "#19E5A0"
    labelTurquoise: "#19E5E6"
    labelCyan: "#1ACAFA"
    labelBlue: "#4D92FB"
    labelPlum: "#8270FA"
    labelViolet: "#B26CFA"
    labelPurple: "#DA5DFA"
    labelMagenta: "#FA51EB"
    labelFuchsia: "#FB477E"

    overlayColor: content.brandNeutral

    content {
        brandNeutral: "white"
        brandInverse: "black"
        emphasisOpacitySub: 0.24
        emphasisOpacityLow: 0.50
        emphasisOpacityMedium: 0.64
        emphasisOpacityHigh: 0.92
    }

    border {
        color: root.content.brandNeutral
        emphasisOpacitySub: 0.08
        emphasisOpacityLow: 0.16
        emphasisOpacityMedium: 0.36
        emphasisOpacityHigh: 0.92
    }

    linework {
        color: root.content.brandNeutral
        emphasisOpacitySub: 0.04
        emphasisOpacityLow: 0.08
        emphasisOpacityMedium: 0.16
        emphasisOpacityHigh: 0.24
    }

    overlay {
        disabled: 0.00
        enabled: 0.00
        hovered: 0.06
        active: 0.12
        activeHovered: 0.18
        pressed: 0.24
        dragged: 0.24
    }

    scrollBar {
        color: root.surface04
        activeOpacity: 0.5
    }

    textField {
        backgroundColor: root.surface02
        selectionColor: root.surface08
    }

    toolTip.backgroundColor: root.surface08
    window.backgroundColor: "black"
}
