import QtQuick 2.15

// The frame of the saturation compressors: a double-height face in the
// scheme's colours with the layout constants of the VU meter panels.
RackComponent {
    id: root

    readonly property bool isPressurion: !!qComponentUI && qComponentUI.name === "Pressurion"
    readonly property bool smallView: state === "small"
    readonly property int compressKnobWidth: 88
    readonly property int knobRimWidth: 2
    readonly property int knobEdgeWidth: 1
    readonly property int knobOffset1: 228
    readonly property int knobOffset2: 154
    readonly property int knobOffset3: 57
    readonly property int knobOffset4: 51
    readonly property int bottomCenterY: midCenterY + 82
    readonly property real knobRefractionAmount: 0.1
    readonly property int labelDistance: 7
    readonly property int labelDistance2: 9
    readonly property int labelDistance3: 11
    readonly property real needleWidth: 1.5

    midHeight: 170
    logoComponentUrl: "qrc:/AmporaColorSchemes/logos/PressurionLogo.qml"
    textColor: componentColorScheme && componentColorScheme.textColor !== undefined ? componentColorScheme.textColor
                                                                                    : "white"
    color: componentColorScheme && componentColorScheme.backgroundColor !== undefined
           ? componentColorScheme.backgroundColor : "#333333"
}
