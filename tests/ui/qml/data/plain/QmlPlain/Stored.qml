import QtQml 2.15

// A stored document no registry of the program answers; the test adds a
// registry of its own for it.
QtObject {
    property string origin: "text"
}
