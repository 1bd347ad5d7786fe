pragma Singleton

import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The colours of the editor's chrome and of every rack component's panel: a
// panel reads its scheme as ComponentColorSchemes[theme][key] (the theme is
// the editor's `currentTheme`, the key the panel document's name with its
// first letter in lower case) and binds its surfaces to the scheme's
// properties. An unknown theme or key reads as undefined; the consumer keeps
// its own colours.
//
// Everything here is data evaluated once, when an engine first uses the
// singleton. Aliased keys name the same object, not a copy.
//
// The builders make their result objects from compiled components, as
// children of the singleton, and keep each result by its arguments: a
// builder called from a binding that is evaluated again returns the object
// it made before instead of growing the singleton. A builder given an
// argument that is no colour (or no number where it takes one) returns
// undefined.
QtObject {
    id: root

    // Split bar colours by a component's split nesting depth 0 to 10; depth
    // 0 (outside any split) draws no bar.
    readonly property var splitBaseDepthColors: ["transparent", "#33eab5", "#7e79ff", "#ee1ecf", "#ff2c03", "#ffd903",
        "#7dd02d", "#33a7cf", "#a949cf", "#ff406c", "#ff7d03"]
    // Body and front colour per cabinet of the control-room panel: entry 2i
    // and 2i + 1 for cabinet i (2x12 American, 2x12 British, 4x12 Vintage,
    // 4x12 Vintage v2, 4x12 Modern, 2x12 British v2, 4x12 Rovizaro).
    readonly property var controlRoomCabColors: [
        "#5b3a24", "#d9cfb8", // 2x12 American
        "#2b2b2b", "#c9b98f", // 2x12 British
        "#1e1e1e", "#bfb8a8", // 4x12 Vintage
        "#262626", "#a8a08c", // 4x12 Vintage v2
        "#181818", "#8a8a8a", // 4x12 Modern
        "#3a2e22", "#d8c9a3", // 2x12 British v2
        "#141414", "#5a5a5a"  // 4x12 Rovizaro
    ]
    // Body and front colour per cabinet of the `controlRoomCustom8` panel,
    // laid out as `controlRoomCabColors`.
    readonly property var controlRoomVuzCabColors: [
        "black", "white", // DI Box
        "#2d2e31", "transparent", // No Cabinet
        "#c4c7cc", "#3a3a3a", // 2x12 AC Silver
        "#2e4d7a", "#d9cfb8", // 2x12 AC Blue
        "#1c1c1c", "#b8b0a0", // 4x12 Zedazi
        "#1a1a1a", "#6e6e6e", // 4x12 Devavivaz
        "#222222", "#9c9c9c", // 4x12 Rovo Doror
        "#2a3a2a", "#c9b98f", // 4x12 UK 60s Green
        "#141414", "#b0a890", // 4x12 UK 70s black
        "#e8e4da", "#3a3a3a", // 4x12 UK 70s white
        "#161616", "#8e8e8e", // 4x12 UK 80s black
        "#ecebe6", "#505050", // 4x12 UK 80s White
        "#1d1d1d", "#7a6a4a", // 4x12 Zez Iroz+ A
        "#242424", "#8a7a5a", // 4x12 Zez Iroz+ B
        "#3a3026", "#c8bfa5", // 2x12 Jazz
        "#2a2a2a", "#d7d0bd", // 2x12 Twang
        "#303030", "#cfc7b2", // 2x15 Twang
        "#caa962", "#6b5330", // 4x10 Tweed
        "#c29f55", "#5f4a2a", // 1x12 Tweed
        "#1f1f1f", "#a0a0a0", // 4x12 Ultra A
        "#262626", "#b4b4b4", // 4x12 Ultra B
        "#dfe2e5", "#303030", // 4x12 REX51
        "#2b2b2b", "#9a9a9a", // 8x10 Bass Vuz
        "#b5b8bb", "#2e2e2e", // 4x10 Bass Alu
        "#3a2a1e", "#b79d74", // 1x15 Bass Vintage
        "#5b3a24", "#d9cfb8", // 2x12 American
        "#2b2b2b", "#c9b98f", // 2x12 British
        "#1e1e1e", "#bfb8a8", // 4x12 Vintage
        "#181818", "#8a8a8a", // 4x12 Modern
        "#141414", "#5a5a5a", // 4x12 Rovizaro A
        "#1b1b1b", "#6a6a6a"  // 4x12 Rovizaro B
    ]
    // Body and marking colour per microphone of the `controlRoomCustom8`
    // panel.
    readonly property var controlRoomVuzMicColors: [
        "#b8b8b8", "#2a2a2a", // RIB_121
        "#a8a8a8", "#2a2a2a", // RIB_121_V1
        "#989898", "#2a2a2a", // RIB_121_V2
        "#2a2a2a", "#d0d0d0", // RIB_160
        "#d6c9a8", "#3a3a3a", // CON_30
        "#b9bcc0", "#2a2a2a", // CON_47
        "#adb0b4", "#2a2a2a", // CON_47_V1
        "#a1a4a8", "#2a2a2a", // CON_47_V2
        "#c5c8cc", "#8a6a2a", // CON_47_PLUS
        "#2e2e2e", "#c0c0c0", // CON_54
        "#c9c2ad", "#3a3a3a", // CON_67
        "#9fa3a7", "#262626", // CON_87
        "#94989c", "#262626", // CON_87_V1
        "#898d91", "#262626", // CON_87_V2
        "#b2b5b8", "#2a2a2a", // CON_89
        "#3a3a3a", "#c8c8c8", // CON_149
        "#2f2f2f", "#d4b36a", // CON_149_PLUS
        "#2b2b2b", "#bdbdbd", // DYN_6
        "#4a4e52", "#dadada", // DYN_20
        "#42464a", "#dadada", // DYN_20_V1
        "#3a3e42", "#dadada", // DYN_20_V2
        "#262626", "#c4c4c4", // DYN_40
        "#5a5d60", "#e0e0e0", // DYN_57
        "#525558", "#e0e0e0", // DYN_57_V1
        "#4a4d50", "#e0e0e0", // DYN_57_V2
        "#424548", "#e0c070", // DYN_57_V2_PLUS
        "#1f1f1f", "#c8c8c8", // DYN_112
        "#1c1c1c", "#b8b8b8", // DYN_421
        "#242424", "#b8b8b8", // DYN_421_V1
        "#2c2c2c", "#b8b8b8", // DYN_421_V2
        "#6a6d70", "#1e1e1e", // DYN_441
        "#626568", "#1e1e1e", // DYN_441_V1
        "#5a5d60", "#1e1e1e"  // DYN_441_V2
    ]

    // Named colours that schemes use instead of repeating literals.
    readonly property QtObject colors: QtObject {
        id: colors

        readonly property color orange: "#e9a602"
        readonly property color yellow: "yellow"
        readonly property color white: "#f2f2f2"
        readonly property color black: "#0d0d0d"
    }

    // Editor-wide colours.
    readonly property color rackBackground: "#121212"
    readonly property color overlayLayer: "#cc1f1f1f"
    readonly property color overlayBorder: "#1a1a1a"
    readonly property color metalLeft: "#c2c2c2"
    readonly property color metalRight: "#e3e3e3"
    readonly property color metalMedian: "#d3d3d3"
    readonly property color disabledColor: "#717171"
    readonly property color disabledColorHovered: "#919191"
    readonly property color modulationIndicatorLineColor: colors.black
    readonly property color modulationIndicatorOutlineColor: "#555555"
    readonly property color modulationIndicatorHighlighColor: "#2a96ea"

    readonly property QtObject defaultTheme: QtObject {
        id: defaultTheme

        // Chrome: title bar, rack header, main window, browser tiles.
        readonly property color defaultPanelColor: "#2a2a2a"
        readonly property color defaultTextColor: "#dadada"
        readonly property color defaultTextColorOff: "#4e4e4e"
        readonly property color defaultHighlightColor: colors.orange
        readonly property color defaultOffButtonColor: "#808080"
        readonly property QtObject titleBar: QtObject {
            readonly property color backgroundColor: defaultTheme.defaultPanelColor
            readonly property color sliderIndicatorColor: "#595959"
            readonly property color textColor: defaultTheme.defaultTextColor
            readonly property color textColorOn: colors.orange
            readonly property color textColorOff: defaultTheme.defaultTextColorOff
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(colors.orange,
                                                                                    defaultTheme.defaultPanelColor)
        }
        readonly property QtObject componentBrowser: QtObject {
            readonly property color tileOutlineSelected: "#ffffff"
            readonly property color tileOutlineVisualFocus: Qt.darker(tileOutlineSelected, 1.5)
            readonly property color tileOutlineHovered: "#777777"
        }
        readonly property QtObject rackHeader: QtObject {
            readonly property color backgroundColor: defaultTheme.defaultPanelColor
            readonly property color textColor: defaultTheme.defaultTextColor
            readonly property color textColorOn: colors.orange
            readonly property color textColorOff: defaultTheme.defaultTextColorOff
            readonly property color buttonOn: "#adadad"
            readonly property color buttonActive: colors.orange
            readonly property color buttonInactive: "#333333"
            readonly property color buttonInactiveHover: "#444444"
        }

        // Shared styles that component schemes refer to.
        readonly property QtObject defaultModifierKnobColorScheme: KnobColorScheme {
            indicatorColor: "#2c2a29"
            labelColor: "#e5e5e5e5"
            layer1Color: "#2a96ea"
            layer1GradientColor: "#2a96ea"
            layer2Color: "#2a96ea"
            layer2GradientColor: "#2a96ea"
            layer3Color: "#2a96ea"
            layer3GradientColor: "#2a96ea"
            refractionColor: "FFFFFF"
        }
        readonly property color defaultModulatorIndicatorColor: "#2a96ea"
        readonly property QtObject defaultLampColorScheme: QtObject {
            readonly property color layer1Color: "#222222"
            readonly property color layer1GradientColor: "#222222"
            readonly property color layer2Color: "#222222"
            readonly property color layer2GradientColor: "#222222"
            readonly property color layer3Color: "#ff0000"
            readonly property color layer3GradientColor: "#ff0000"
        }
        readonly property QtObject powerStyleDark: QtObject {
            readonly property color layer1Color: "#77000000"
            readonly property color layer1GradientColor: "#44ffffff"
            readonly property color layer2Color: "#111111"
            readonly property color layer2GradientColor: "#22000000"
            readonly property QtObject indicatorStyle: QtObject {
                readonly property color layer1Color: "#333333"
                readonly property color layer1GradientColor: "#444444"
                readonly property color layer2Color: "#ffffff"
                readonly property color layer2GradientColor: "#ffffff"
            }
        }
        readonly property QtObject powerStyleLight: QtObject {
            readonly property color layer1Color: "#77000000"
            readonly property color layer1GradientColor: "#99ffffff"
            readonly property color layer2Color: "#eeeeee"
            readonly property color layer2GradientColor: "#11000000"
            readonly property QtObject indicatorStyle: QtObject {
                readonly property color layer1Color: "#eeeeee"
                readonly property color layer1GradientColor: "#dddddd"
                readonly property color layer2Color: "#333333"
                readonly property color layer2GradientColor: "#0a0a0a"
            }
        }
        readonly property QtObject firmlineMixSwitchStyle: QtObject {
            readonly property color layer1Color: "#77000000"
            readonly property color layer1GradientColor: "#44ffffff"
            readonly property color layer2Color: defaultTheme.sSLEDynamics.backgroundColor
            readonly property color layer2GradientColor: "#11000000"
            readonly property QtObject indicatorStyle: QtObject {
                readonly property color layer1Color: defaultTheme.sSLEDynamics.backgroundColor
                readonly property color layer1GradientColor: defaultTheme.sSLEDynamics.backgroundColor
                readonly property color layer2Color: defaultTheme.sSLEDynamics.textColor
                readonly property color layer2GradientColor: defaultTheme.sSLEDynamics.textColor
            }
        }
        readonly property QtObject firmlineMixSwitchStyleB: QtObject {
            readonly property color layer1Color: defaultTheme.firmlineMixSwitchStyle.layer1Color
            readonly property color layer1GradientColor: defaultTheme.firmlineMixSwitchStyle.layer1GradientColor
            readonly property color layer2Color: defaultTheme.firmlineMixSwitchStyle.layer2Color
            readonly property color layer2GradientColor: defaultTheme.firmlineMixSwitchStyle.layer2GradientColor
            readonly property QtObject indicatorStyle: QtObject {
                readonly property color layer1Color: defaultTheme.sSLEDynamics.backgroundColor
                readonly property color layer1GradientColor: defaultTheme.sSLEDynamics.backgroundColor
                readonly property color layer2Color: defaultTheme.sSLEDynamics.textColorA
                readonly property color layer2GradientColor: defaultTheme.sSLEDynamics.textColorA
            }
        }
        readonly property QtObject chamberluxSwitchStyle: QtObject {
            readonly property color layer1Color: "#c4c4c4"
            readonly property color layer1GradientColor: "#c4c4c4"
            readonly property color layer2Color: "#9a9a9a"
            readonly property color layer2GradientColor: "#9a9a9a"
            readonly property QtObject indicatorStyle: QtObject {
                readonly property color layer1Color: "#dbdbdb"
                readonly property color layer1GradientColor: "#dbdbdb"
                readonly property color layer2Color: "#252525"
                readonly property color layer2GradientColor: "#252525"
            }
        }
        readonly property QtObject chamberluxKnobColorScheme: KnobColorScheme {
            indicatorColor: "#252525"
            labelColor: "#dbdbdb"
            layer1Color: "#d6d6d6"
            layer1GradientColor: "#7a7a7a"
            layer2Color: "#ececec"
            layer2GradientColor: "#a8a8a8"
            layer3Color: "#c4c4c4"
            layer3GradientColor: "#cfcfcf"
            refractionColor: "ffffff"
        }

        // The fallback scheme.
        readonly property QtObject defaultColorScheme: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color orange: "#ecb000"
            readonly property color hoverColor: "yellow"
            readonly property color meterBlue: "#288fe0"
        }

        // Component schemes, by key.
        readonly property QtObject aC30: QtObject {
            readonly property color backgroundColor: "#752639"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color grillColor: "#3b2a1e"
            readonly property color grillBackgroundColor: "#1b120c"
            readonly property color textColorExpert: "#e8d6b0"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject ampFollower: QtObject {
            readonly property color backgroundColor: "#1d2631"
            readonly property color textColor: "#d6e4f0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property QtObject knobColorScheme: defaultTheme.defaultModifierKnobColorScheme
            readonly property color modulatorIndicatorColor: defaultTheme.defaultModulatorIndicatorColor
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject autoFilter: QtObject {
            readonly property color backgroundColor: "#ffbd3b"
            readonly property color textColor: "#383838"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#ffd582"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject varoRoruded: QtObject {
            readonly property color backgroundColor: "#8c8b86"
            readonly property color textColor: "#ffffff"
            readonly property color indicatorColor: "#ffffff"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#ffffff"
                labelColor: "#ffffff"
                layer1Color: "#464542"
                layer1GradientColor: "#1b1b1a"
                layer2Color: "#52514d"
                layer2GradientColor: "#2b2a28"
                layer3Color: "#3d3c39"
                layer3GradientColor: "#42413e"
                refractionColor: "ffffff"
            }
            readonly property color buttonColor: "#3d3c39"
            readonly property color backgroundColorPanel: "#6f6e6a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject bassman: tweedLux
        readonly property QtObject diraZodeza2: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#42d4df"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#42d4df"
            readonly property color backgroundColorPanel: "#2a2a2a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(buttonColor, backgroundColor)
        }
        readonly property QtObject beatSlicerB: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#f2a33a"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#f2a33a"
            readonly property color backgroundColorPanel: "#2a2a2a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(buttonColor, backgroundColor)
        }
        readonly property QtObject bigFuzzPsi: QtObject {
            readonly property color backgroundColor: "#c9c6c0"
            readonly property color textColor: "#1c1c1c"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#b21e23"
        }
        readonly property QtObject cabinet: QtObject {
            readonly property color backgroundColor: defaultTheme.defaultColorScheme.backgroundColor
            readonly property color textColor: defaultTheme.defaultColorScheme.textColor
            readonly property color indicatorColor: defaultTheme.defaultColorScheme.indicatorColor
            readonly property string knobColorScheme: defaultTheme.defaultColorScheme.knobColorScheme
        }
        readonly property QtObject cabinetHead: QtObject {
            readonly property color backgroundColor: "#2b2b2b"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#1c1c1c"
            readonly property color cabinetIconColor: "#9a9a9a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject cat: QtObject {
            readonly property color backgroundColor: "#3c3f42"
            readonly property color textColor: "#f0f0f0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject chainsaw: QtObject {
            readonly property color backgroundColor: "#262626"
            readonly property color textColor: "#e04a1f"
            readonly property color indicatorColor: "#f2f2f2"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#f2f2f2"
                labelColor: "#e04a1f"
                layer1Color: "#3b3b3b"
                layer1GradientColor: "#171717"
                layer2Color: "#454545"
                layer2GradientColor: "#242424"
                layer3Color: "#333333"
                layer3GradientColor: "#373737"
                refractionColor: "ffffff"
            }
            readonly property color backgroundColorPanel: "#1a1a1a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject chicago: QtObject {
            readonly property color backgroundColor: "#3a4e61"
            readonly property color textColor: "#e9e3d0"
            readonly property color indicatorColor: colors.black
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#e9e3d0"
                layer1Color: "#fff8e4"
                layer1GradientColor: "#69665e"
                layer2Color: "#fff8e4"
                layer2GradientColor: "#a39f92"
                layer3Color: "#e9e3d0"
                layer3GradientColor: "#fcf5e1"
                refractionColor: "ffffff"
            }
            readonly property color backgroundColorPanel: "#2e3f4f"
            readonly property color grillColor: "#c8bfa5"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject zedaziDrive: QtObject {
            readonly property color backgroundColor: "#e6e6e6"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
            readonly property color backgroundColorGrill: "#2b2b2b"
            readonly property color scaleColor: "black"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColorGrill)
        }
        readonly property QtObject coldPlexi: QtObject {
            readonly property color backgroundColor: "#6588ab"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property color textColorExpert: "#e2bc73"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color borderColor: "#e2bc73"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorExpert, backgroundColor)
        }
        readonly property QtObject combinator: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: "#f2a33a"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#232528"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject compPedal: QtObject {
            readonly property color backgroundColor: "#2f6f9f"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color meterIndicatorColor: "#ffd903"
            readonly property color meterTrackColor: "#1d4563"
        }
        readonly property QtObject controlRoom: controlRoomCustom8
        readonly property QtObject controlRoomCustom8: QtObject {
            readonly property color backgroundColor: "#26282b"
            readonly property color textColor: "#d9d9d9"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#1b1c1e"
            readonly property color textColorOn: "#e9a602"
            readonly property color textColorOff: "#6b6b6b"
            readonly property QtObject sliderBackgroundColors: QtObject {
                readonly property color sliderBackgroundColor: "#1b1c1e"
                readonly property color gradientColor1: "#3a3c40"
                readonly property color gradientColor2: "#26282b"
            }
            readonly property color micContainerColor: "#3a3c40"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject convReverb: QtObject {
            readonly property color backgroundColor: defaultTheme.mirrovanStomp.backgroundColor
            readonly property color textColor: defaultTheme.mirrovanStomp.textColor
            readonly property color indicatorColor: defaultTheme.mirrovanStomp.indicatorColor
            readonly property string knobColorScheme: defaultTheme.mirrovanStomp.knobColorScheme
            readonly property color backgroundColorIr: "#6bc5de"
            readonly property color folderFrameColor: "transparent"
            readonly property color textColorPanel: defaultTheme.mirrovanStomp.textColorPanel
            readonly property color backgroundColorGradient: defaultTheme.mirrovanStomp.backgroundColorGradient
        }
        readonly property QtObject crossOverA: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject crossOverB: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject crossOverMix: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#232528"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject crumbix: QtObject {
            readonly property color backgroundColor: "#e8e2d0"
            readonly property color textColor: "#2a2a2a"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqBlack"
            readonly property string crumbixKnobColorScheme: "crumbixColor2"
        }
        readonly property QtObject cryBaby: QtObject {
            readonly property color backgroundColor: "#121c45"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "cryBaby"
        }
        readonly property QtObject decklaneDelay: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#42d4df"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject decklaneFrostverb: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#7fc4ff"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject decklaneReverb: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#b88cff"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject delayMan: QtObject {
            readonly property color backgroundColor: "#c7ccd1"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject demon: QtObject {
            readonly property color backgroundColor: "#1b1b1b"
            readonly property color textColor: "#d42a2a"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject distortion: QtObject {
            readonly property color backgroundColor: "#f0c419"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject dK3Delay: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#42d4df"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
            readonly property QtObject invertedButtonColorScheme: root.invertColorScheme(buttonColorScheme)
        }
        readonly property QtObject dK3Reverb: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#b88cff"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
        }
        readonly property QtObject vedudeDedazu: QtObject {
            readonly property color backgroundColor: "#e7decc"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.black
            readonly property color backgroundColorPanel: "#d6cbb4"
            readonly property QtObject knobColorSchemeGreen: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#1e1e1e"
                layer1Color: "#487b55"
                layer1GradientColor: "#1c3021"
                layer2Color: "#559064"
                layer2GradientColor: "#2c4b34"
                layer3Color: "#3f6b4a"
                layer3GradientColor: "#447450"
                refractionColor: "ffffff"
            }
            readonly property QtObject knobColorSchemeOrange: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#1e1e1e"
                layer1Color: "#f69338"
                layer1GradientColor: "#603a16"
                layer2Color: "#ff993a"
                layer2GradientColor: "#965a22"
                layer3Color: "#d68031"
                layer3GradientColor: "#e78a35"
                refractionColor: "ffffff"
            }
            readonly property QtObject knobColorSchemeBeige: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#1e1e1e"
                layer1Color: "#faebca"
                layer1GradientColor: "#625c4f"
                layer2Color: "#fff0cf"
                layer2GradientColor: "#988f7b"
                layer3Color: "#d9ccb0"
                layer3GradientColor: "#eadcbe"
                refractionColor: "ffffff"
            }
            readonly property QtObject knobColorSchemeGrey: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#1e1e1e"
                layer1Color: "#8c8c8c"
                layer1GradientColor: "#373737"
                layer2Color: "#a5a5a5"
                layer2GradientColor: "#555555"
                layer3Color: "#7a7a7a"
                layer3GradientColor: "#848484"
                refractionColor: "ffffff"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject dualDelay: QtObject {
            readonly property color backgroundColor: "#2c4a6b"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject echolaneAQ: QtObject {
            readonly property color backgroundColor: "#d9d4c7"
            readonly property color textColor: "#2b2b2b"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorSchemeTime: "aqAluCapGolden"
            readonly property string knobColorSchemeStyle: "aqAluCapBlue"
            readonly property color backgroundColorPanel: "#c7c1b2"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject echolaneShimmer: QtObject {
            readonly property color backgroundColor: "#d9d4c7"
            readonly property color textColor: "#2b2b2b"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqAluCapGolden"
            readonly property string knobColorSchemeDiffusion: "aqAluCapPink"
            readonly property color backgroundColorPanel: "#c7c1b2"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor, 0.4)
        }
        readonly property QtObject electricLady: QtObject {
            readonly property color backgroundColor: root.metalLeft
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, metalMedian)
        }
        readonly property QtObject ensemble: QtObject {
            readonly property color backgroundColor: "#5b2a6e"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorM: "#47205a"
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColorM)
        }
        readonly property QtObject eQ_Graphic: QtObject {
            readonly property color backgroundColor: "#2a2c2e"
            readonly property color textColor: "#dcdcdc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color gridBackgroundColor: "#1c1d1f"
            readonly property color gridForegroundColor: "#3a3c3f"
            readonly property color lineColor: "#e9a602"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject eQ_Param: QtObject {
            readonly property color backgroundColor: "#2a2c2e"
            readonly property color textColor: "#dcdcdc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color gridBackgroundColor: "#1c1d1f"
            readonly property color gridForegroundColor: "#3a3c3f"
            readonly property color lineColor: "#e9a602"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject eQ_Shelf: QtObject {
            readonly property color backgroundColor: "#2a2c2e"
            readonly property color textColor: "#dcdcdc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color gridBackgroundColor: "#1c1d1f"
            readonly property color gridForegroundColor: "#3a3c3f"
            readonly property color lineColor: "#e9a602"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject fBCompLite: QtObject {
            readonly property color backgroundColor: "#34383d"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color meterIndicatorColor: "#e9a602"
            readonly property color meterTrackColor: "#1f2225"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject fDN28Reverb: QtObject {
            readonly property color backgroundColor: "#1f3040"
            readonly property color textColor: "#d7e6f2"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject fender: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "twang"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color grillColor: "#b8b0a0"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject filterBank: QtObject {
            readonly property color backgroundColor: "#d8dadc"
            readonly property color textColor: "#262626"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqAluCap"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject raduZerave: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanelL: "#be9667"
            readonly property color backgroundColorPanelR: "#2a2a2a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(backgroundColorPanelL, backgroundColor)
        }
        readonly property QtObject flangerTC: QtObject {
            readonly property color backgroundColor: "#1a4d7a"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: colors.white
                layer1Color: "#e7eff8"
                layer1GradientColor: "#5a5e61"
                layer2Color: "#edf6ff"
                layer2GradientColor: "#8d9297"
                layer3Color: "#c9d0d8"
                layer3GradientColor: "#d9e1e9"
                refractionColor: "ffffff"
            }
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(knobColorScheme.layer3Color, backgroundColor)
        }
        readonly property QtObject formantFilter: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#e84a8a"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
        }
        readonly property QtObject fuzzAce: QtObject {
            readonly property color backgroundColor: "#b7b9bb"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject gater: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#8ae04a"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#8ae04a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(buttonColor, backgroundColor)
            readonly property QtObject invertedButtonColorScheme: root.invertColorScheme(buttonColorScheme)
        }
        readonly property QtObject globalFx: QtObject {
            readonly property color backgroundColor: "#2a2a2a"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorOn: "#e9a602"
            readonly property color textColorOff: "#4e4e4e"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject grainDelay: QtObject {
            readonly property color backgroundColor: "#233a3a"
            readonly property color textColor: "#dff2ee"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject grindel: QtObject {
            readonly property color backgroundColor: "#5a5f64"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorInv: "#2a2d30"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorInv, textColor)
        }
        readonly property QtObject grittle: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: "#ffd400"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property string grittleKnobColorScheme: "grittleYellow2"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property QtObject buttonColorSchemeInverted: root.invertColorScheme(buttonColorScheme)
        }
        readonly property QtObject hotPlexi: QtObject {
            readonly property color backgroundColor: "#ab3f27"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property color textColorExpert: "#e2bc73"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color borderColor: "#e2bc73"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorExpert, backgroundColor)
        }
        readonly property QtObject frostVerb: QtObject {
            readonly property color backgroundColor: "#dfeef7"
            readonly property color textColor: "#1e2a33"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#4f88ad"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(backgroundColorPanel, backgroundColor)
        }
        readonly property QtObject irLoader: controlRoomCustom8
        readonly property QtObject jazzAmp: QtObject {
            readonly property color backgroundColor: "#526061"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: "#333333"
            readonly property string knobColorScheme: "aqAluCap"
            readonly property color grillColor: "#9aa3a3"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject kiloWatt: QtObject {
            readonly property color backgroundColor: "#f2f2f2"
            readonly property color textColor: "#0a0a0a"
            readonly property color indicatorColor: "#0a0a0a"
            readonly property string knobColorScheme: "chickenWhite"
            readonly property QtObject powerStyle: defaultTheme.powerStyleLight
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject layeron: QtObject {
            readonly property color backgroundColor: "#23232b"
            readonly property color textColor: "#e3e3f2"
            readonly property color indicatorColor: "#b88cff"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject lead800: QtObject {
            readonly property color backgroundColor: "#1b1b1b"
            readonly property color textColor: "#e7c47a"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "jump"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color textColorExpert: "#e7c47a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject lead800MK2: lead800
        readonly property QtObject lFO: QtObject {
            readonly property color backgroundColor: "#1d2631"
            readonly property color textColor: "#d6e4f0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color modulatorIndicatorColor: defaultTheme.defaultModulatorIndicatorColor
            readonly property QtObject modifierKnobColorScheme: defaultTheme.defaultModifierKnobColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject liftra: QtObject {
            readonly property color backgroundColor: "#1f6e5a"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject limiter: QtObject {
            readonly property color backgroundColor: "#303236"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color meterIndicatorColor: "#e9a602"
            readonly property color meterTrackColor: "#1f2225"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject loFiHand: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#ffd903"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
        }
        readonly property QtObject loopStation: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property color textColorOn: "#e9a602"
            readonly property color textColorOff: "#5a5a5a"
            readonly property color recColor: "#e53935"
            readonly property color loopLineColor: "#e9a602"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorOn, backgroundColor)
        }
        readonly property QtObject macros: QtObject {
            readonly property color backgroundColor: "#24272b"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color disabledColor: root.disabledColor
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rurudozAzaruzuRur: QtObject {
            readonly property color backgroundColor: "#2b2b2b"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#1e1e1e"
            readonly property color borderColor: "#e0e0e0"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject metalVerb: QtObject {
            readonly property color backgroundColor: "#3b3f45"
            readonly property color textColor: "#e6e9ec"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorIr: "#6bc5de"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject metronom: QtObject {
            readonly property color backgroundColor: "#262626"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color valueTextColor: "#e9a602"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(valueTextColor, backgroundColor)
        }
        readonly property QtObject zeRavu: QtObject {
            readonly property color backgroundColor: "#7a1010"
            readonly property color textColor: "#f2e6d0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject mirrovanStomp: QtObject {
            readonly property color backgroundColor: root.metalRight
            readonly property color textColor: "#2b2b2b"
            readonly property color indicatorColor: root.metalRight
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorPanel: root.metalRight
            readonly property color backgroundColorGradient: root.metalLeft
        }
        readonly property QtObject modProcessor: QtObject {
            readonly property color backgroundColor: "#26282b"
            readonly property color textColor: "#d9d9d9"
            readonly property color indicatorColor: "#2a96ea"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject mulhollandDrive: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#ff7d03"
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
        }
        readonly property QtObject multiStepEnvelope: QtObject {
            readonly property color backgroundColor: "#1d2631"
            readonly property color textColor: "#d6e4f0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color modulatorIndicatorColor: defaultTheme.defaultModulatorIndicatorColor
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject noiseGate: QtObject {
            readonly property color backgroundColor: "#2f3337"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color gateExpandMeterOnColor: "#7dd02d"
        }
        readonly property QtObject noiseReduction: QtObject {
            readonly property color backgroundColor: "#2f3337"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject oktaver: QtObject {
            readonly property color backgroundColor: "#6a3fa0"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject orangePhaser: QtObject {
            readonly property color backgroundColor: "#ef7d1a"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorM: "#d96a0c"
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColorM)
        }
        readonly property QtObject originalCabinet: QtObject {
            readonly property color backgroundColor: "#2b2b2b"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject peakFilter: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#33a7cf"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#33a7cf"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(indicatorColor, backgroundColor)
        }
        readonly property QtObject peavey5150: QtObject {
            readonly property color backgroundColor: "#dfe2e5"
            readonly property color textColor: "#303030"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject phaserBT: QtObject {
            readonly property color backgroundColor: root.metalLeft
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
        }
        readonly property QtObject picoSynth: QtObject {
            readonly property color backgroundColor: "#20242c"
            readonly property color textColor: "#e2e8f2"
            readonly property color indicatorColor: "#7e79ff"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject plexi: QtObject {
            readonly property color backgroundColor: "#1a1a1a"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property color textColorExpert: "#e2bc73"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color borderColor: "#e2bc73"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorExpert, backgroundColor)
        }
        readonly property QtObject presetVolumeComponent: QtObject {
            readonly property color backgroundColor: "#2a2a2a"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorOn: "#e9a602"
            readonly property color meterIndicatorColor: "#33eab5"
            readonly property color meterTrackColor: "#1a1a1a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorOn, backgroundColor)
        }
        readonly property QtObject pressurion: QtObject {
            readonly property color backgroundColor: "#1c1f24"
            readonly property color textColor: "#e8e8e8"
            readonly property color indicatorColor: "#ff406c"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#ff406c"
                labelColor: "#e8e8e8"
                layer1Color: "#30343b"
                layer1GradientColor: "#131417"
                layer2Color: "#393d45"
                layer2GradientColor: "#1d2024"
                layer3Color: "#2a2d33"
                layer3GradientColor: "#2d3137"
                refractionColor: "ffffff"
            }
            readonly property color backgroundColorPanel: "#14161a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property QtObject buttonColorScheme2: root.calculateColorScheme(indicatorColor, backgroundColorPanel, 0.4)
        }
        readonly property QtObject pressurionGT: pressurion
        readonly property QtObject vuzFilter: QtObject {
            readonly property color backgroundColor: "#202020"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: "#ffd903"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#ffd903"
                labelColor: "#f2f2f2"
                layer1Color: "#313131"
                layer1GradientColor: "#131313"
                layer2Color: "#3a3a3a"
                layer2GradientColor: "#1e1e1e"
                layer3Color: "#2b2b2b"
                layer3GradientColor: "#2e2e2e"
                refractionColor: "ffffff"
            }
        }
        readonly property QtObject psycheDelayic: QtObject {
            readonly property color backgroundColor: "#5d2a80"
            readonly property color textColor: "#fcefd5"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject rectifier: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rectifierZarozuzad: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color textColorExpert: "#ec1c24"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject dirArud: QtObject {
            readonly property color backgroundColor: "#3b0f0f"
            readonly property color textColor: "#f2e0c8"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: "#f2e0c8"
                layer1Color: "#e6b86e"
                layer1GradientColor: "#5a482b"
                layer2Color: "#ffcc7a"
                layer2GradientColor: "#8c7043"
                layer3Color: "#c8a060"
                layer3GradientColor: "#d8ad68"
                refractionColor: "ffffff"
            }
            readonly property color backgroundColorPanel: "#5a1a1a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColorPanel, 0.5)
            readonly property QtObject switchColorScheme: root.calculateColorScheme(textColor, backgroundColor, 0.7)
        }
        readonly property QtObject resochord: QtObject {
            readonly property color backgroundColor: "#274b45"
            readonly property color textColor: "#e9f2ee"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: "#e9f2ee"
                layer1Color: "#b7d4c8"
                layer1GradientColor: "#48534e"
                layer2Color: "#d7f8eb"
                layer2GradientColor: "#6f817a"
                layer3Color: "#9fb8ae"
                layer3GradientColor: "#acc7bc"
                refractionColor: "ffffff"
            }
            readonly property string knobColorSchemeB: "white"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject reverseGrains: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#a949cf"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#a949cf"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(buttonColor, backgroundColor)
        }
        readonly property QtObject ringModHand: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#ff2c03"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject ringModulator: QtObject {
            readonly property color backgroundColor: "#3f4a2a"
            readonly property color textColor: "#eef2e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject roomora: QtObject {
            readonly property color backgroundColor: "#eef0f2"
            readonly property color textColor: "#262626"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "roomoraWhite"
            readonly property QtObject grounded: QtObject {
                readonly property color splashColor: "#8d6e4f"
                readonly property color gradientColor: "#5b4632"
                readonly property color leftColor: "#a3835f"
                readonly property color centerColor: "#c9a77c"
                readonly property color rightColor: "#a3835f"
            }
            readonly property QtObject airy: QtObject {
                readonly property color splashColor: "#9fd3f2"
                readonly property color gradientColor: "#6fa9cf"
                readonly property color leftColor: "#b9e1f7"
                readonly property color centerColor: "#e3f4fd"
                readonly property color rightColor: "#b9e1f7"
            }
            readonly property QtObject cosmic: QtObject {
                readonly property color splashColor: "#7e79ff"
                readonly property color gradientColor: "#3d2f8f"
                readonly property color leftColor: "#a949cf"
                readonly property color centerColor: "#ee1ecf"
                readonly property color rightColor: "#a949cf"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rotator: QtObject {
            readonly property color backgroundColor: "#442a1a"
            readonly property color textColor: "#f2e6d0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorExpert: "#d9a05b"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorExpert, backgroundColor)
        }
        readonly property QtObject sansAmp: QtObject {
            readonly property color backgroundColor: "#1b1b1b"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject sidechainInputComponent: QtObject {
            readonly property color backgroundColor: "#26282b"
            readonly property color textColor: "#d9d9d9"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color sidechainHoverColor: "#3a3c40"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject scorcher: QtObject {
            readonly property color backgroundColor: "#161616"
            readonly property color textColor: "#ff6a00"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject divaraviZorazo: QtObject {
            readonly property color backgroundColor: "#1f2a1c"
            readonly property color textColor: "#e3f0d8"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: "#e3f0d8"
                layer1Color: "#7a925b"
                layer1GradientColor: "#303924"
                layer2Color: "#8fab6b"
                layer2GradientColor: "#4a5937"
                layer3Color: "#6a7f4f"
                layer3GradientColor: "#728955"
                refractionColor: "ffffff"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor, 0.45)
        }
        readonly property QtObject zuroruZeduza: QtObject {
            readonly property color backgroundColor: "#1b1b1b"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
        }
        readonly property QtObject rodedor1176: QtObject {
            readonly property color backgroundColor: "#1f1f1f"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: "#e6e6e6"
                layer1Color: "#2c2c2c"
                layer1GradientColor: "#111111"
                layer2Color: "#333333"
                layer2GradientColor: "#1b1b1b"
                layer3Color: "#262626"
                layer3GradientColor: "#292929"
                refractionColor: "ffffff"
            }
            readonly property color vuMeterIndicatorColor: "#111111"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rodedorDBX160VU: QtObject {
            readonly property color backgroundColor: "#cfcfcf"
            readonly property color textColor: "#1a1a1a"
            readonly property color indicatorColor: colors.black
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#1a1a1a"
                layer1Color: "#dcdcdc"
                layer1GradientColor: "#565656"
                layer2Color: "#ffffff"
                layer2GradientColor: "#868686"
                layer3Color: "#bfbfbf"
                layer3GradientColor: "#cecece"
                refractionColor: "ffffff"
            }
            readonly property color vuMeterIndicatorColor: "#111111"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rodedorLA2A: QtObject {
            readonly property color backgroundColor: "#b9bcc0"
            readonly property color textColor: "#1c1c1c"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqBlack"
            readonly property color vuMeterIndicatorColor: "#111111"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject rodedorLex224: QtObject {
            readonly property color backgroundColor: "#2c2c2c"
            readonly property color textColor: "#dbdbdb"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: defaultTheme.chamberluxKnobColorScheme
            readonly property QtObject invertedButtonColorScheme: root.invertColorScheme(root.calculateColorScheme(textColor, backgroundColor))
            readonly property QtObject disabledKnobColorScheme: root.calculateDisabledKnobColorScheme(knobColorScheme, backgroundColor)
        }
        readonly property QtObject rodedorLex480: QtObject {
            readonly property color backgroundColor: "#2c2c2c"
            readonly property color textColor: "#dbdbdb"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: defaultTheme.chamberluxKnobColorScheme
            readonly property QtObject invertedButtonColorScheme: root.invertColorScheme(root.calculateColorScheme(textColor, backgroundColor))
            readonly property QtObject disabledKnobColorScheme: root.calculateDisabledKnobColorScheme(knobColorScheme, backgroundColor)
        }
        readonly property QtObject rodedorMelloraEQ: QtObject {
            readonly property color backgroundColor: "#3a4a5a"
            readonly property color textColor: "#e6eef5"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject rodedorPultEQ: QtObject {
            readonly property color backgroundColor: "#4a6072"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject rodedorVariMuComp: QtObject {
            readonly property color backgroundColor: "#2e3a2e"
            readonly property color textColor: "#e6f0e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject soldanoHotRod: QtObject {
            readonly property color backgroundColor: "#e1e6e6"
            readonly property color textColor: "#030303"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "chickenBlack"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color scaleColor: "black"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject spaceTape: QtObject {
            readonly property color backgroundColor: "#6e7b63"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorB: "#4e5946"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColorB)
        }
        readonly property QtObject splitA: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject splitB: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject splitMix: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#232528"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject splitMSA: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject splitMSB: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject splitMSMix: QtObject {
            readonly property color backgroundColor: "#2d2f33"
            readonly property color textColor: "#e0e0e0"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanel: "#232528"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject springReverb: QtObject {
            readonly property color backgroundColor: "#3e5c4a"
            readonly property color textColor: "#eef5ef"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject sSLEDynamics: QtObject {
            readonly property color backgroundColor: "#3a3d42"
            readonly property color textColor: "#f0f0f0"
            readonly property color indicatorColor: "#111111"
            readonly property string knobColorScheme: "white"
            readonly property color textColorA: "#e9a602"
            readonly property QtObject switchStyle: defaultTheme.firmlineMixSwitchStyle
        }
        readonly property QtObject sSLGBusComp: QtObject {
            readonly property color backgroundColor: "#3a3d42"
            readonly property color textColor: "#f0f0f0"
            readonly property color indicatorColor: "#111111"
            readonly property string knobColorScheme: "white"
            readonly property color textColorOn: "#e9a602"
            readonly property QtObject switchStyle: defaultTheme.firmlineMixSwitchStyle
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorOn, backgroundColor)
        }
        readonly property QtObject sSLGEQ: QtObject {
            readonly property color backgroundColor: "#3a3d42"
            readonly property color textColor: "#f0f0f0"
            readonly property color indicatorColor: "#111111"
            readonly property string knobColorScheme: "white"
            readonly property QtObject switchStyle: defaultTheme.firmlineMixSwitchStyle
            readonly property QtObject switchStyleB: defaultTheme.firmlineMixSwitchStyleB
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject stepSequencer: QtObject {
            readonly property color backgroundColor: "#1d2631"
            readonly property color textColor: "#d6e4f0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property QtObject knobColorScheme: defaultTheme.defaultModifierKnobColorScheme
            readonly property color modulatorIndicatorColor: defaultTheme.defaultModulatorIndicatorColor
            readonly property color stepOnColor: "#2a96ea"
            readonly property color stepOffColor: "#2b3540"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject stepSequencer2: QtObject {
            readonly property color backgroundColor: "#1d2631"
            readonly property color textColor: "#d6e4f0"
            readonly property color indicatorColor: "#2a96ea"
            readonly property QtObject knobColorScheme: defaultTheme.defaultModifierKnobColorScheme
            readonly property color modulatorIndicatorColor: defaultTheme.defaultModulatorIndicatorColor
            readonly property QtObject trackColors: QtObject {
                readonly property color layer1Color: "#2a96ea"
                readonly property color layer2Color: "#33eab5"
                readonly property color layer3Color: "#ff406c"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject stereoTouch: QtObject {
            readonly property color backgroundColor: "#2b3f56"
            readonly property color textColor: "#eaf2fb"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject stompdeck2: QtObject {
            readonly property color backgroundColor: "#232323"
            readonly property color textColor: "#dcdcdc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject stompdeck3: QtObject {
            readonly property color backgroundColor: "#232323"
            readonly property color textColor: "#dcdcdc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject studioReverb: QtObject {
            readonly property color backgroundColor: "#2a2f3a"
            readonly property color textColor: "#e6ebf5"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject dovovAdud100: QtObject {
            readonly property color backgroundColor: "#dfe2e5"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.black
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: colors.black
                layer1Color: "#1e1e1e"
                layer1GradientColor: "#0c0c0c"
                layer2Color: "#232323"
                layer2GradientColor: "#121212"
                layer3Color: "#1a1a1a"
                layer3GradientColor: "#1c1c1c"
                refractionColor: "ffffff"
            }
            readonly property color scaleColor: "#000000"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject surveyor: QtObject {
            readonly property color backgroundColor: "#1f2326"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: "#33eab5"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject sVT: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqAluCapBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject sweepola: QtObject {
            readonly property color backgroundColor: "#2e4a6e"
            readonly property color textColor: "#e8eef6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject swirlon: QtObject {
            readonly property color backgroundColor: "#3d2b56"
            readonly property color textColor: "#f0e8fa"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property QtObject buttonColorSchemeMod: root.calculateColorScheme(textColor, backgroundColor, 1.0)
        }
        readonly property QtObject talkWah: QtObject {
            readonly property color backgroundColor: "#1f1f1f"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "talkWah"
        }
        readonly property QtObject tapeDeck: QtObject {
            readonly property color backgroundColor: "#262626"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorOn: "#e9a602"
            readonly property color textColorOff: "#5a5a5a"
            readonly property color sliderColor: "#8a8a8a"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorOn, backgroundColor)
        }
        readonly property QtObject tonarxDelay: QtObject {
            readonly property color backgroundColor: "#44505c"
            readonly property color textColor: "#eef2f6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject toneEQ: QtObject {
            readonly property color backgroundColor: "#d8dadc"
            readonly property color textColor: "#262626"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "aqAluCap"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject tortilla: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color backgroundColorPanelL: "#ebc196"
            readonly property color borderColor: "#ebc196"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(backgroundColorPanelL, backgroundColor)
        }
        readonly property QtObject trackMixer: QtObject {
            readonly property color backgroundColor: "#26282b"
            readonly property color textColor: "#d9d9d9"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject tranDes: QtObject {
            readonly property color backgroundColor: "#2a2a2a"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: "#ff406c"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#ff406c"
                labelColor: "#f2f2f2"
                layer1Color: "#434343"
                layer1GradientColor: "#1a1a1a"
                layer2Color: "#4e4e4e"
                layer2GradientColor: "#292929"
                layer3Color: "#3a3a3a"
                layer3GradientColor: "#3f3f3f"
                refractionColor: "ffffff"
            }
        }
        readonly property QtObject transpose: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#7e79ff"
            readonly property string knobColorScheme: "aqBlack"
            readonly property color buttonColor: "#7e79ff"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(buttonColor, backgroundColor)
        }
        readonly property QtObject trebleBooster: QtObject {
            readonly property color backgroundColor: "#b8862b"
            readonly property color textColor: "#1e1e1e"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject tremolo: QtObject {
            readonly property color backgroundColor: "#263238"
            readonly property color textColor: "#eceff1"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "white"
            readonly property QtObject lampColorScheme: defaultTheme.defaultLampColorScheme
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject tubeCompressor: QtObject {
            readonly property color backgroundColor: "#3b3430"
            readonly property color textColor: "#f0e6dc"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color meterIndicatorColor: "#e9a602"
            readonly property color meterTrackColor: "#241f1c"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject tunerComp: QtObject {
            readonly property color backgroundColor: "#1a1a1a"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property color textColorOn: "#33eab5"
            readonly property color centsPointerInTuneColor: "#33eab5"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColorOn, backgroundColor)
        }
        readonly property QtObject turntableFX: QtObject {
            readonly property color backgroundColor: "#1e1e1e"
            readonly property color textColor: "#d8d8d8"
            readonly property color indicatorColor: "#42d4df"
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject tweedLux: QtObject {
            readonly property color backgroundColor: "#caa962"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "chickenBlack"
            readonly property color grillBackgroundColor: "#8a6f3a"
            readonly property color grillColor: "#5b4421"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, grillBackgroundColor)
        }
        readonly property QtObject ultraschall: QtObject {
            readonly property color backgroundColor: "#1a1a17"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "chickenWhite"
            readonly property QtObject powerStyle: defaultTheme.powerStyleDark
            readonly property color scaleColor: "black"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject verudevEruvire: QtObject {
            readonly property color backgroundColor: "#e3d3b8"
            readonly property color textColor: "#2b2118"
            readonly property color indicatorColor: colors.black
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: "#2b2118"
                layer1Color: "#433325"
                layer1GradientColor: "#1a140e"
                layer2Color: "#4e3b2b"
                layer2GradientColor: "#291f16"
                layer3Color: "#3a2c20"
                layer3GradientColor: "#3f3023"
                refractionColor: "ffffff"
            }
            readonly property color foregroundColor: "#8c5a2b"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property QtObject buttonColorSchemeB: root.calculateColorScheme(textColor, foregroundColor, 0.5)
        }
        readonly property QtObject volumePedal: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: "#dadada"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
        }
        readonly property QtObject voxWahWah: QtObject {
            readonly property color backgroundColor: "#1a1a1a"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "voxWahWah"
        }
        readonly property QtObject wah: QtObject {
            readonly property color backgroundColor: "#1f1f1f"
            readonly property color textColor: "#e6e6e6"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "wah"
        }
        readonly property QtObject whammy: QtObject {
            readonly property color backgroundColor: "#b3141b"
            readonly property color textColor: "#f2f2f2"
            readonly property color indicatorColor: colors.white
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.white
                labelColor: "#f2f2f2"
                layer1Color: "#1f1f1f"
                layer1GradientColor: "#0c0c0c"
                layer2Color: "#242424"
                layer2GradientColor: "#131313"
                layer3Color: "#1b1b1b"
                layer3GradientColor: "#1d1d1d"
                refractionColor: "ffffff"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
        readonly property QtObject wobblix: QtObject {
            readonly property color backgroundColor: "#153a4a"
            readonly property color textColor: "#e6f7fb"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property string wobblixKnobColorScheme: "wobblixBlueA"
            readonly property string wobblixTypeKnobColorScheme: "wobblixBlueB"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
        }
    }

    readonly property QtObject matchedCabinetTheme: QtObject {
        id: matchedCabinetTheme

        readonly property QtObject aC30: QtObject {
            readonly property color backgroundColor: "#752639"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
            readonly property color scaleColor: "white"
        }
        readonly property QtObject bassman: QtObject {
            readonly property color backgroundColor: "#caa962"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "chickenBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject chicago: QtObject {
            readonly property color backgroundColor: "#3a4e61"
            readonly property color textColor: "#e9e3d0"
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "chickenWhite"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject zedaziDrive: QtObject {
            readonly property color backgroundColor: "#E6E6E6"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
            readonly property color scaleColor: "black"
        }
        readonly property QtObject coldPlexi: QtObject {
            readonly property color backgroundColor: "#6588ab"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 2
            readonly property color borderColor: "#e2bc73"
        }
        readonly property QtObject fender: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "twang"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject raduZerave: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 2
            readonly property color borderColor: "#be9667"
        }
        readonly property QtObject hotPlexi: QtObject {
            readonly property color backgroundColor: "#ab3f27"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 2
            readonly property color borderColor: "#e2bc73"
        }
        readonly property QtObject jazzAmp: QtObject {
            readonly property color backgroundColor: "#526061"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: "#333333"
            readonly property string knobColorScheme: "aqAluCap"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
            readonly property color scaleColor: "white"
            readonly property color scaleGradientColor: "black"
        }
        readonly property QtObject kiloWatt: QtObject {
            readonly property color backgroundColor: "#f2f2f2"
            readonly property color textColor: "#0a0a0a"
            readonly property color indicatorColor: "#0a0a0a"
            readonly property string knobColorScheme: "chickenWhite"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject lead800: QtObject {
            readonly property color backgroundColor: "#E7C47A"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject lead800MK2: lead800
        readonly property QtObject peavey5150: QtObject {
            readonly property color backgroundColor: "#dfe2e5"
            readonly property color textColor: "#303030"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject plexi: QtObject {
            readonly property color backgroundColor: "#1a1a1a"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "jump"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 2
            readonly property color borderColor: "#e2bc73"
        }
        readonly property QtObject varoRoruded: QtObject {
            readonly property color backgroundColor: "#8c8b86"
            readonly property color textColor: "#ffffff"
            readonly property color indicatorColor: "#ffffff"
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: "#ffffff"
                labelColor: "#ffffff"
                layer1Color: "#464542"
                layer1GradientColor: "#1b1b1a"
                layer2Color: "#52514d"
                layer2GradientColor: "#2b2a28"
                layer3Color: "#3d3c39"
                layer3GradientColor: "#42413e"
                refractionColor: "ffffff"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject rectifier: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject rectifierZarozuzad: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlackGlossy"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject sVT: QtObject {
            readonly property color backgroundColor: "#333333"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqAluCapBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject soldanoHotRod: QtObject {
            readonly property color backgroundColor: "#e1e6e6"
            readonly property color textColor: "#030303"
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "chickenBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
            readonly property color scaleColor: "black"
        }
        readonly property QtObject tortilla: QtObject {
            readonly property color backgroundColor: "#222222"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "aqBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 2
            readonly property color borderColor: "#ebc196"
        }
        readonly property QtObject tweedLux: QtObject {
            readonly property color backgroundColor: "#caa962"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.white
            readonly property string knobColorScheme: "chickenBlack"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
        }
        readonly property QtObject ultraschall: QtObject {
            readonly property color backgroundColor: "#1a1a17"
            readonly property color textColor: colors.white
            readonly property color indicatorColor: colors.black
            readonly property string knobColorScheme: "chickenWhite"
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: textColor
            readonly property color scaleColor: "black"
        }
        readonly property QtObject dovovAdud100: QtObject {
            readonly property color backgroundColor: "#dfe2e5"
            readonly property color textColor: colors.black
            readonly property color indicatorColor: colors.black
            readonly property QtObject knobColorScheme: KnobColorScheme {
                indicatorColor: colors.black
                labelColor: colors.black
                layer1Color: "#1e1e1e"
                layer1GradientColor: "#0c0c0c"
                layer2Color: "#232323"
                layer2GradientColor: "#121212"
                layer3Color: "#1a1a1a"
                layer3GradientColor: "#1c1c1c"
                refractionColor: "ffffff"
            }
            readonly property QtObject buttonColorScheme: root.calculateColorScheme(textColor, backgroundColor)
            readonly property real borderWidth: 0
            readonly property color borderColor: "#000000"
        }
    }
    // The same object as `matchedCabinetTheme`.
    readonly property QtObject rurudozAzaruzuRurTheme: matchedCabinetTheme

    // Where the builders keep their results, by arguments. The table is
    // made once and only filled afterwards: a builder called from a binding
    // must not write a property that binding reads.
    readonly property QtObject internal: QtObject {
        readonly property var made: ({})
        readonly property Component colorStates: Component {
            ColorStates {
            }
        }
        readonly property Component knobColorScheme: Component {
            KnobColorScheme {
            }
        }
    }

    // The four state colours of a button from its base (active) colour and
    // the background it sits on. A base strictly darker than the background
    // (smaller red + green + blue) takes the dark branch: hovered darker, off
    // colours toward black; otherwise hovered lighter, off colours toward
    // white. `offOpacity` defaults to 0.3.
    function calculateColorScheme(base, background, offOpacity) {
        var active = colorOf(base)
        var surface = colorOf(background)
        var off = opacityOf(offOpacity, 0.3)
        if (active === null || surface === null || off === null)
            return undefined
        var key = "c|" + active + "|" + surface + "|" + off
        return stored(key) || store(key, internal.colorStates, brighter(active, surface) ? {
            "active": active,
            "activeHovered": Qt.lighter(active, 1.25),
            "inactive": Glimmar.overlayColor(surface, "#ffffff", off),
            "inactiveHovered": Glimmar.overlayColor(surface, "#ffffff", off + 0.1)
        } : {
            "active": active,
            "activeHovered": Qt.darker(active, 1 / 0.75),
            "inactive": Glimmar.overlayColor(surface, "#000000", off - 0.1),
            "inactiveHovered": Glimmar.overlayColor(surface, "#000000", off)
        })
    }

    // The states with active and inactive swapped.
    function invertColorScheme(states) {
        if (!states)
            return undefined
        var active = colorOf(states.active)
        var activeHovered = colorOf(states.activeHovered)
        var inactive = colorOf(states.inactive)
        var inactiveHovered = colorOf(states.inactiveHovered)
        if (active === null || activeHovered === null || inactive === null || inactiveHovered === null)
            return undefined
        var key = "i|" + active + "|" + activeHovered + "|" + inactive + "|" + inactiveHovered
        return stored(key) || store(key, internal.colorStates, {
            "active": inactive,
            "activeHovered": inactiveHovered,
            "inactive": active,
            "inactiveHovered": activeHovered
        })
    }

    // A knob colour scheme faded into the background: each colour is
    // `disabledOpacity` (default 0.3) of the knob's over the rest of the
    // background. Takes a knob colour scheme object, not a knob look's name.
    function calculateDisabledKnobColorScheme(knob, background, disabledOpacity) {
        var surface = colorOf(background)
        var share = opacityOf(disabledOpacity, 0.3)
        if (!knob || typeof knob !== "object" || surface === null || share === null)
            return undefined
        var names = ["indicatorColor", "labelColor", "layer1Color", "layer1GradientColor", "layer2Color",
                     "layer2GradientColor", "layer3Color", "layer3GradientColor"]
        var values = {}
        var key = "k|" + surface + "|" + share
        for (var i = 0; i < names.length; ++i) {
            var color = colorOf(knob[names[i]])
            if (color === null)
                return undefined
            values[names[i]] = Glimmar.overlayColor(surface, color, share)
            key += "|" + color
        }
        var refraction = typeof knob.refractionColor === "string" ? colorOf("#" + knob.refractionColor) : null
        if (refraction === null)
            return undefined
        var blended = String(Glimmar.overlayColor(surface, refraction, share))
        values.refractionColor = blended.substring(blended.length - 6)
        key += "|" + refraction
        return stored(key) || store(key, internal.knobColorScheme, values)
    }

    // The colour a value stands for (a colour or a colour text), or null.
    function colorOf(value) {
        var color = Qt.tint(value, "transparent")
        return color ? color : null
    }

    // A finite number, `fallback` when the value is undefined, else null.
    function opacityOf(value, fallback) {
        if (value === undefined)
            return fallback
        return typeof value === "number" && isFinite(value) ? value : null
    }

    // True when `color` is not darker than `surface` by the sum of its
    // channels.
    function brighter(color, surface) {
        return color.r + color.g + color.b >= surface.r + surface.g + surface.b
    }

    function stored(key) {
        return internal.made[key]
    }

    function store(key, component, values) {
        var made = component.createObject(root, values)
        internal.made[key] = made
        return made
    }
}
