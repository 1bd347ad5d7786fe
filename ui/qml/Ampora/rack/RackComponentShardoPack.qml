import QtQuick 2.15
import "qrc:/Ampora"

// The frame of the pack's crusher, distortion and modulation effect: the
// Undula pack's grid with a middle line, and a background mesh per member.
RackComponent {
    id: root

    readonly property int xOffsetSmall: 76
    readonly property int xOffsetLarge: 95
    readonly property int mediumKnobYOffset: -8
    readonly property int mediumKnobLabelOffset: 28
    readonly property int topMediumKnobExtraXOffset: 8
    readonly property bool smallView: state === "small"
    property string backgroundMesh: ""
    readonly property QtObject grid: QtObject {
        readonly property int leftAreaCenter: -45
        readonly property int leftAreaOffsets: 40
        readonly property real xMid: (root.firstKnobCenterX + root.lastKnobCenterX) / 2 - root.xOffsetSmall / 2
        readonly property int yTop: 43
        readonly property int yBottom: 123
        readonly property real yMid: (yTop + yBottom) / 2
    }

    midHeight: 170
    midCenterY: 42
    useBigRow: false
    firstKnobCenterX: 80
    componentPresetsColor: componentColorScheme && componentColorScheme.backgroundColor !== undefined
                           ? componentColorScheme.backgroundColor : textColor
    componentPresetsHoverColor: textColor
}
