import QtQml 2.12

// The linework colour of a theme with the opacity of each emphasis level.
QtObject {
    property color color
    property real emphasisOpacitySub
    property real emphasisOpacityLow
    property real emphasisOpacityMedium
    property real emphasisOpacityHigh
}
