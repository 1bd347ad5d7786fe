import QtQml 2.12

// Alpha of the theme's overlay colour laid over a surface in each
// interaction state.
QtObject {
    property real disabled
    property real enabled
    property real hovered
    property real active
    property real activeHovered
    property real pressed
    property real dragged
}
