import QtQuick 2.12

// The four state colours of a button: `active` when checked, `inactive`
// when not, and the hovered variant of either while the pointer is over it.
QtObject {
    property color active
    property color activeHovered
    property color inactive
    property color inactiveHovered
}
