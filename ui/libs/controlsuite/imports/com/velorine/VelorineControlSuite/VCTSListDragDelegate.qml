import QtQuick 2.12

// The base of a drag image: set before each drag to the pressed index and
// the number of selected items. It stays invisible; the view renders it
// into the image.
Item {
    id: root

    property int index: -1
    property int count: 0

    visible: false
}
