import QtQml 2.12

// Colours of windows.
QtObject {
    property color backgroundColor
}
