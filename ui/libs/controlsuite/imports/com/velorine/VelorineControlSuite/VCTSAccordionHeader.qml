import QtQuick 2.12

// The base of an accordion's header item. The accordion keeps these in
// step with its own state; a deriving document draws the header from them.
FocusScope {
    id: root

    property bool open: false
    property string text
    // The header button has keyboard focus.
    property bool visualFocus: false
}
