// The knob colour schemes: one read-only object per scheme name, looked up
// by indexing the singleton with the name (`ColorSchemes[name]`, undefined
// for an unknown name). `refractionColor` is six hexadecimal digits without
// "#" (the knobs prefix an alpha). A scheme without `labelColor` leaves the
// knob's own label colour.
pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property QtObject white: QtObject {
        readonly property color indicatorColor: "#222222"
        readonly property color labelColor: "#ffffff"
        readonly property color layer1Color: "#e0e1e0"
        readonly property color layer1GradientColor: "#6b6e6b"
        readonly property color layer2Color: "#fef9f8"
        readonly property color layer2GradientColor: "#d8d4d3"
        readonly property color layer3Color: "#dcd7d6"
        readonly property color layer3GradientColor: "#e9e5e4"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject black: QtObject {
        readonly property color indicatorColor: "#eeeeee"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#2c2a29"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#292726"
        readonly property color layer3GradientColor: "#312f2e"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject sweepolaBlue: QtObject {
        readonly property color indicatorColor: "#eeeeee"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#466180"
        readonly property color layer1GradientColor: "#1e3145"
        readonly property color layer2Color: "#8590a3"
        readonly property color layer2GradientColor: "#3c4858"
        readonly property color layer3Color: "#455d79"
        readonly property color layer3GradientColor: "#3f5874"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject wobblixBlueA: QtObject {
        readonly property color indicatorColor: "#000000"
        readonly property color labelColor: "#242322"
        readonly property color layer1Color: "#55edff"
        readonly property color layer1GradientColor: "#2d9bb0"
        readonly property color layer2Color: "#6df6ff"
        readonly property color layer2GradientColor: "#4dcde0"
        readonly property color layer3Color: "#4ecfe3"
        readonly property color layer3GradientColor: "#55d9ed"
        readonly property string refractionColor: "54f4ff"
    }
    readonly property QtObject wobblixBlueB: QtObject {
        readonly property color indicatorColor: "#000000"
        readonly property color labelColor: "#242322"
        readonly property color layer1Color: "#55ffff"
        readonly property color layer1GradientColor: "#328d96"
        readonly property color layer2Color: "#7feefa"
        readonly property color layer2GradientColor: "#44bbc9"
        readonly property color layer3Color: "#53cedb"
        readonly property color layer3GradientColor: "#5bd8e6"
        readonly property string refractionColor: "54f4ff"
    }
    readonly property QtObject wobblixBlack: QtObject {
        readonly property color indicatorColor: "#61dbe3"
        readonly property color labelColor: "#242322"
        readonly property color layer1Color: "#2c2a29"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#292726"
        readonly property color layer3GradientColor: "#312f2e"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject crumbixColor1: QtObject {
        readonly property color indicatorColor: "#ee3636"
        readonly property color labelColor: "#21201f"
        readonly property color layer1Color: "#5d2a2a"
        readonly property color layer1GradientColor: "#421a19"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#302f2f"
        readonly property color layer3GradientColor: "#363434"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject crumbixColor2: QtObject {
        readonly property color indicatorColor: "#dd000000"
        readonly property color labelColor: "#21201f"
        readonly property color layer1Color: "#ff4544"
        readonly property color layer1GradientColor: "#cb2e2d"
        readonly property color layer2Color: "#ff4646"
        readonly property color layer2GradientColor: "#e43e3e"
        readonly property color layer3Color: "#ff3f3e"
        readonly property color layer3GradientColor: "#ff4241"
        readonly property string refractionColor: "fa3d3d"
    }
    readonly property QtObject hm2Orange: QtObject {
        readonly property color indicatorColor: "#000000"
        readonly property color layer1Color: "#F2780C"
        readonly property color layer1GradientColor: "#F2780C"
        readonly property color layer2Color: "#F2780C"
        readonly property color layer2GradientColor: "#F2780C"
        readonly property color layer3Color: "#F2780C"
        readonly property color layer3GradientColor: "#F2780C"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject grittleBlack: QtObject {
        readonly property color indicatorColor: "#e1c61c"
        readonly property color labelColor: "#1e1d1d"
        readonly property color layer1Color: "#453911"
        readonly property color layer1GradientColor: "#2c2304"
        readonly property color layer2Color: "#5a5857"
        readonly property color layer2GradientColor: "#252422"
        readonly property color layer3Color: "#1a1919"
        readonly property color layer3GradientColor: "#353433"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject grittleYellow1: QtObject {
        readonly property color indicatorColor: "#141311"
        readonly property color labelColor: "#1e1d1d"
        readonly property color layer1Color: "#fdcd1c"
        readonly property color layer1GradientColor: "#af8a0c"
        readonly property color layer2Color: "#f7d229"
        readonly property color layer2GradientColor: "#d7b81b"
        readonly property color layer3Color: "#e1c01c"
        readonly property color layer3GradientColor: "#e4c21e"
        readonly property string refractionColor: "e5bb19"
    }
    readonly property QtObject grittleYellow2: QtObject {
        readonly property color indicatorColor: "#141311"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#f8db1b"
        readonly property color layer1GradientColor: "#ac970c"
        readonly property color layer2Color: "#f5dd20"
        readonly property color layer2GradientColor: "#d1bf19"
        readonly property color layer3Color: "#dcc91a"
        readonly property color layer3GradientColor: "#e5d01d"
        readonly property string refractionColor: "e6cb17"
    }
    readonly property QtObject skfRed: QtObject {
        readonly property color indicatorColor: "#FFFFFF"
        readonly property color labelColor: "#b23635"
        readonly property color layer1Color: "#b3394f"
        readonly property color layer1GradientColor: "#64151d"
        readonly property color layer2Color: "#c48891"
        readonly property color layer2GradientColor: "#9d2c3e"
        readonly property color layer3Color: "#99283a"
        readonly property color layer3GradientColor: "#a83a4c"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject skfBlue: QtObject {
        readonly property color indicatorColor: "#FFFFFF"
        readonly property color labelColor: "#276392"
        readonly property color layer1Color: "#4090ab"
        readonly property color layer1GradientColor: "#1d485e"
        readonly property color layer2Color: "#87aebd"
        readonly property color layer2GradientColor: "#287895"
        readonly property color layer3Color: "#297996"
        readonly property color layer3GradientColor: "#4089a3"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject roomoraWhite: QtObject {
        readonly property color indicatorColor: "#222222"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#e0e1e0"
        readonly property color layer1GradientColor: "#999794"
        readonly property color layer2Color: "#fef9f8"
        readonly property color layer2GradientColor: "#d8d4d3"
        readonly property color layer3Color: "#dcdad6"
        readonly property color layer3GradientColor: "#e9e8e4"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqBlack: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#2c2a29"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#292726"
        readonly property color layer3GradientColor: "#312f2e"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject jump: QtObject {
        readonly property color indicatorColor: "#111111"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#6c6c6c"
        readonly property color layer1GradientColor: "#212121"
        readonly property color layer2Color: "#ffe7bc"
        readonly property color layer2GradientColor: "#d8af66"
        readonly property color layer3Color: "#fff0a2"
        readonly property color layer3GradientColor: "#d7af66"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCap: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#5F5D5C"
        readonly property color layer1GradientColor: "#090909"
        readonly property color layer2Color: "#373635"
        readonly property color layer2GradientColor: "#0F0F0E"
        readonly property color layer3Color: "#eeeeee"
        readonly property color layer3GradientColor: "#999999"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCapBlack: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#6b6b6b"
        readonly property color layer1GradientColor: "#222222"
        readonly property color layer2Color: "#a2a2a2"
        readonly property color layer2GradientColor: "#0f0f0f"
        readonly property color layer3Color: "#565656"
        readonly property color layer3GradientColor: "#1d1d1d"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCapSilver: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#d9d9d9"
        readonly property color layer1GradientColor: "#969696"
        readonly property color layer2Color: "#eeeeee"
        readonly property color layer2GradientColor: "#999999"
        readonly property color layer3Color: "#eeeeee"
        readonly property color layer3GradientColor: "#999999"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCapPink: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#e0bde0"
        readonly property color layer1GradientColor: "#936893"
        readonly property color layer2Color: "#e0bde0"
        readonly property color layer2GradientColor: "#ae8bae"
        readonly property color layer3Color: "#f5d5ff"
        readonly property color layer3GradientColor: "#c69acd"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCapGolden: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#faecdf"
        readonly property color layer1GradientColor: "#968075"
        readonly property color layer2Color: "#eadcd3"
        readonly property color layer2GradientColor: "#9c938d"
        readonly property color layer3Color: "#fef0e5"
        readonly property color layer3GradientColor: "#b4a9a2"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqAluCapBlue: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#5a6a84"
        readonly property color layer1GradientColor: "#151b27"
        readonly property color layer2Color: "#3a495d"
        readonly property color layer2GradientColor: "#202a3c"
        readonly property color layer3Color: "#587090"
        readonly property color layer3GradientColor: "#2a3247"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject chickenBlack: QtObject {
        readonly property color indicatorColor: "#ffffff"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#333333"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#0f0f0f"
        readonly property color layer2GradientColor: "#141414"
        readonly property color layer3Color: "#1f1f1d"
        readonly property color layer3GradientColor: "#1f1f1d"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject chickenWhite: QtObject {
        readonly property color indicatorColor: "#000000"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#efefef"
        readonly property color layer1GradientColor: "#dddddd"
        readonly property color layer2Color: "#ffffff"
        readonly property color layer2GradientColor: "#eeeeee"
        readonly property color layer3Color: "#eeeeee"
        readonly property color layer3GradientColor: "#ffffff"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject twang: QtObject {
        readonly property color indicatorColor: "transparent"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#666666"
        readonly property color layer1GradientColor: "#222222"
        readonly property color layer2Color: "#ffffff"
        readonly property color layer2GradientColor: "#000000"
        readonly property color layer3Color: "#292726"
        readonly property color layer3GradientColor: "#312f2e"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject aqBlackGlossy: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#2c2a29"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#aa292726"
        readonly property color layer3GradientColor: "#aa312f2e"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject voxWahWah: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#ececec"
        readonly property color layer1GradientColor: "#6f6f6f"
        readonly property color layer2Color: "white"
        readonly property color layer2GradientColor: "#d9d9d9"
        readonly property color layer3Color: "#1c5eba"
        readonly property color layer3GradientColor: "#1c5eba"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject cryBaby: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#ececec"
        readonly property color layer1GradientColor: "#6f6f6f"
        readonly property color layer2Color: "white"
        readonly property color layer2GradientColor: "#d9d9d9"
        readonly property color layer3Color: "#0a0a0a"
        readonly property color layer3GradientColor: "#0a0a0a"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject talkWah: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#ececec"
        readonly property color layer1GradientColor: "#6f6f6f"
        readonly property color layer2Color: "white"
        readonly property color layer2GradientColor: "#d9d9d9"
        readonly property color layer3Color: "#9e1237"
        readonly property color layer3GradientColor: "#9e1237"
        readonly property string refractionColor: "ffffff"
    }
    readonly property QtObject wah: QtObject {
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color labelColor: indicatorColor
        readonly property color layer1Color: "#767676"
        readonly property color layer1GradientColor: "#2f2f2f"
        readonly property color layer2Color: "#d9d9d9"
        readonly property color layer2GradientColor: "#2f2f2f"
        readonly property color layer3Color: "#e0e0e0"
        readonly property color layer3GradientColor: "#e0e0e0"
        readonly property string refractionColor: "ffffff"
    }
}
