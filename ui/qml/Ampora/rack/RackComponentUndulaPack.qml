import QtQuick 2.15

// The frame of the pack's chorus, flanger and phaser: a double-height face
// on a grid of two control rows.
RackComponent {
    id: root

    readonly property int xOffsetSmall: 76
    readonly property int xOffsetLarge: 95
    readonly property int mediumKnobYOffset: -8
    readonly property int mediumKnobLabelOffset: 28
    readonly property int topMediumKnobExtraXOffset: 8
    readonly property bool smallView: state === "small"
    readonly property QtObject grid: QtObject {
        readonly property int leftAreaCenter: -45
        readonly property int leftAreaOffsets: 40
        readonly property real xMid: (root.firstKnobCenterX + root.lastKnobCenterX) / 2 - root.xOffsetSmall / 2
        readonly property int yTop: 43
        readonly property int yBottom: 123
    }

    midHeight: 170
    midCenterY: 42
    useBigRow: false
    logoAreaWidth: 0
    firstKnobCenterX: 80
}
