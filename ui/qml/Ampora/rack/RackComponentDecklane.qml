import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// The frame of the DJ effects: a dark face with the product-line mark and
// three knob colour schemes (filter, drive, reverb) in the scheme's colours.
RackComponent {
    id: root

    readonly property int firstComponentX: 107
    readonly property int textSliderFontSize: 20
    readonly property int smallDistance: 56
    readonly property int largeKnobMargin: 2
    readonly property bool smallView: state === "small"
    readonly property color schemeIndicator: componentColorScheme && componentColorScheme.indicatorColor !== undefined
                                             ? componentColorScheme.indicatorColor : "white"
    readonly property color schemeBackground: componentColorScheme
                                              && componentColorScheme.backgroundColor !== undefined
                                              ? componentColorScheme.backgroundColor : color
    readonly property QtObject filterKnobColorScheme: QtObject {
        readonly property color indicatorColor: root.schemeBackground
        readonly property color labelColor: root.textColor
        readonly property color refractionColor: "#FFFFFF"
        readonly property color layer1Color: root.schemeIndicator
        readonly property color layer1GradientColor: "#127835"
        readonly property color layer2Color: root.schemeIndicator
        readonly property color layer2GradientColor: root.schemeIndicator
        readonly property color layer3Color: "#22e466"
        readonly property color layer3GradientColor: "#31ec73"
    }
    readonly property QtObject driveKnobColorScheme: QtObject {
        readonly property color indicatorColor: root.schemeBackground
        readonly property color labelColor: root.textColor
        readonly property color refractionColor: "#FFFFFF"
        readonly property color layer1Color: root.schemeIndicator
        readonly property color layer1GradientColor: "#785812"
        readonly property color layer2Color: "#f1c462"
        readonly property color layer2GradientColor: "#dba121"
        readonly property color layer3Color: root.schemeIndicator
        readonly property color layer3GradientColor: "#ebac23"
    }
    readonly property QtObject verbKnobColorScheme: QtObject {
        readonly property color indicatorColor: root.schemeBackground
        readonly property color labelColor: root.textColor
        readonly property color refractionColor: "#FFFFFF"
        readonly property color layer1Color: root.schemeIndicator
        readonly property color layer1GradientColor: "#78124b"
        readonly property color layer2Color: "#f162b2"
        readonly property color layer2GradientColor: root.schemeIndicator
        readonly property color layer3Color: root.schemeIndicator
        readonly property color layer3GradientColor: "#e72292"
    }

    midHeight: 85
    midCenterY: 42
    logoHeight: 40
    useBigRow: false
    firstKnobCenterX: 197
    customLogoPosition: true
    logoX: 10
    logoY: smallView ? 17 : 34
    logoFixedHeight: smallView ? 13 : 21
}
