import QtQuick 2.15

// The frame of the mixing line's channel-strip effects: a double-height
// face on a grid, with the knob and VU scales of the line.
RackComponent {
    id: root

    readonly property int firstComponentX: 50
    readonly property int textSliderFontSize: 20
    readonly property bool smallView: state === "small"
    readonly property int commonSeparatorX: 194
    readonly property int commonSeparatorHeightGap: 10
    readonly property real commonSeparatorWidth: 0.5
    readonly property int switchWidth: 50
    readonly property int switchHeight: 26
    readonly property int firmlineKnobSize: 31
    readonly property int scaleFontSize: 8
    readonly property color schemeText: componentColorScheme && componentColorScheme.textColor !== undefined
                                        ? componentColorScheme.textColor : textColor
    property QtObject grid: QtObject {
        property int leftAreaCenter: -45
        property int leftAreaOffsets: 44
        property int yTop: 43
        property int yDynaTop: 33
        property int yBottom: 123
    }

    midHeight: 170
    midCenterY: 42
    logoHeight: 40
    useBigRow: false
    customLogoPosition: true
    logoX: 10
    logoY: 12
    logoFixedHeight: smallView ? 13 : 15
    logoAreaWidth: 0
}
