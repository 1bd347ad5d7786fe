import QtQml 2.12

// Colours of text inputs.
QtObject {
    property color selectionColor
    property color backgroundColor
}
