import QtQml 2.12

// Colours of tool tips.
QtObject {
    property color backgroundColor
}
