import QtQml 2.12

// The colours of a text input's box.
QtObject {
    property color backgroundColor: "transparent"
    readonly property color borderColor: "transparent"
}
