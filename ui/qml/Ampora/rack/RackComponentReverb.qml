import QtQuick 2.15

// The frame of the delay, reverb, pitch and ring-modulation effects.
RackComponent {
    readonly property int firstKnobX: firstKnobCenterX
    readonly property string firstKnobColorScheme: "aqAluCap"

    useBigRow: false
}
