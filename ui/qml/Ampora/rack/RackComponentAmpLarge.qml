import QtQuick 2.15

// The 216-high amplifier head: the logo centred over the whole face, the
// knob row below the grille and, in the big view, the expert row drawn
// over the grille at `expertCenterY`. The big view keeps the head's height.
RackComponentAmp {
    id: root

    property int expertCenterY: 50
    property int leftExpertX: 60
    readonly property int smallChickenHeadWidth: 32

    useBigRow: false
    midHeight: 216
    logoAreaHeight: midHeight
    midCenterY: 155
    firstKnobCenterX: 80
    lastKnobCenterX: width - firstKnobCenterX - knobM / 2
    componentPresetBrowserY: 88
    componentPresetBrowserWidth: 140
    logoAreaWidth: logoWidth
    logoHeight: state === "small" ? 30 : 60
    defaultRowLeftMargin: 0
    centerLogoInParent: true
}
