import QtQuick 2.15

// A user interface of 1000 x 700 shown at three quarters.
Item {
    width: 1000
    height: 700
    scale: 0.75
    transformOrigin: Item.TopLeft
}
