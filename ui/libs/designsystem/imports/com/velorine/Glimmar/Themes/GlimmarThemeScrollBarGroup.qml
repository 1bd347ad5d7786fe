import QtQml 2.12

// Colour of scroll bars and their opacity while in use.
QtObject {
    property color color
    property real activeOpacity
}
