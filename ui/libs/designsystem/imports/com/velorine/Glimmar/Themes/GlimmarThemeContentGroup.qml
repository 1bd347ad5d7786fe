import QtQml 2.12

// Text and icon colours of a theme with the opacity of each emphasis level.
QtObject {
    // Text and icons on the theme's surfaces.
    property color brandNeutral
    // Text and icons on light backgrounds.
    property color brandInverse
    property real emphasisOpacitySub
    property real emphasisOpacityLow
    property real emphasisOpacityMedium
    property real emphasisOpacityHigh
}
