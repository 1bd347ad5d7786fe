import QtQuick 2.12

// The base of the line shown between items while a drop is possible. The
// view sets `orientation`: Qt.Horizontal for a line between rows,
// Qt.Vertical for a line between columns.
Item {
    id: root

    property int orientation: Qt.Horizontal
}
