import QtQuick 2.15

// The frame of the fixed components (tuner, metronome, preset volume, the
// tape decks): no big row, no component preset selector, and the logo at a
// fixed place and height.
RackComponent {
    id: root

    readonly property int leftSwitchX: -95
    readonly property int leftSwitchY: 64
    readonly property int switchWidth: 70
    readonly property int switchHeight: 26
    readonly property bool smallView: state === "small"

    useBigRow: false
    customLogoPosition: true
    logoX: 10
    logoY: smallView ? 13 : 15
    logoFixedHeight: smallView ? 13 : 18
    componentPresetBrowserVisible: false
}
