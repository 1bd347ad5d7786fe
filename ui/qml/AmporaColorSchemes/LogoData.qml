import QtQuick 2.12

// One mesh part of a logo: the mesh's URL, its own aspect ratio (0: the
// logo's), its fill colour, its own height in pixels (0: the logo's) and an
// offset added to its position.
QtObject {
    property string source: ""
    property real scale: 0
    property color color: "#FFFFFF"
    property real logoFixedHeight: 0
    property real xOffset: 0
    property real yOffset: 0
}
