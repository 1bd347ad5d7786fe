import QtQml 2.15

// The stored text; the registry's unit of this document is built from
// ../../unit_texts/QmlTree/Compiled.qml instead.
QtObject {
    property string origin: "text"
}
