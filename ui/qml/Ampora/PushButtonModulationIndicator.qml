import QtQuick 2.15

// The strip of a switch's modulation, outside the button (right, left or
// below): lit blue while the parameter is modulated and its modulated value
// is above 0.5, dark otherwise, so it shows the switch's modulated state.
ModulationIndicatorBase {
    id: root

    property int modulationIndicatorAlignment: Qt.AlignRight
    property int modulationIndicatorMargin: 3
    property int modulationIndicatorWidth: 5
    // The strip's length along the button's side (the side by default).
    property real modulationIndicatorHeight: modulationIndicatorAlignment === Qt.AlignBottom ? width : height
    readonly property real outlineWidth: 1
    readonly property bool lit: modulated && modulatedValue > 0.5
    readonly property alias strip: strip

    Rectangle {
        id: outline

        objectName: "stripOutline"
        x: strip.x - root.outlineWidth
        y: strip.y - root.outlineWidth
        width: strip.width + 2 * root.outlineWidth
        height: strip.height + 2 * root.outlineWidth
        color: root.outlineColor
    }

    Rectangle {
        id: strip

        readonly property bool alongBottom: root.modulationIndicatorAlignment === Qt.AlignBottom

        objectName: "strip"
        x: alongBottom ? (root.width - width) / 2
                  : root.modulationIndicatorAlignment === Qt.AlignLeft
                    ? -root.modulationIndicatorMargin - width : root.width + root.modulationIndicatorMargin
        y: alongBottom ? root.height + root.modulationIndicatorMargin : (root.height - height) / 2
        width: alongBottom ? root.modulationIndicatorHeight : root.modulationIndicatorWidth
        height: alongBottom ? root.modulationIndicatorWidth : root.modulationIndicatorHeight
        border.width: 1
        border.color: root.lineColor
        color: root.lit ? root.markerColor : root.lineColor
    }
}
