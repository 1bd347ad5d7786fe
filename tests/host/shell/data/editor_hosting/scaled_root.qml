import QtQuick 2.15

// A user interface of 1000 x 700 shown at three quarters: the editor is
// 750 x 525.
Item {
    width: 1000
    height: 700
    scale: 0.75
    transformOrigin: Item.TopLeft

    Rectangle {
        anchors.fill: parent
        color: "#336699"
    }
}
