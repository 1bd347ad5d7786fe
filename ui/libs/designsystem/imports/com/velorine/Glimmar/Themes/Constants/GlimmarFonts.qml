pragma Singleton

import QtQuick 2.12
import com.velorine.Glimmar.Themes 1.0

// The design system's text faces, all of the family "Glimmar Roboto" (one
// loader per face makes every weight of the family available), and the
// pixel size and weight of each text style. A face that fails to load
// leaves its loader in the Error status; text then falls back to the
// default font.
QtObject {
    id: root

    readonly property FontLoader robotoBlack: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Black.ttf"
    }
    readonly property FontLoader robotoBlackItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-BlackItalic.ttf"
    }
    readonly property FontLoader robotoBold: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Bold.ttf"
    }
    readonly property FontLoader robotoBoldItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-BoldItalic.ttf"
    }
    readonly property FontLoader robotoLight: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Light.ttf"
    }
    readonly property FontLoader robotoLightItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-LightItalic.ttf"
    }
    readonly property FontLoader robotoMedium: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Medium.ttf"
    }
    readonly property FontLoader robotoMediumItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-MediumItalic.ttf"
    }
    readonly property FontLoader robotoRegular: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Regular.ttf"
    }
    readonly property FontLoader robotoRegularItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-RegularItalic.ttf"
    }
    readonly property FontLoader robotoThin: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-Thin.ttf"
    }
    readonly property FontLoader robotoThinItalic: FontLoader {
        source: "qrc:/glimmar/resources/fonts/Glimmar-Roboto-ThinItalic.ttf"
    }

    readonly property string family: robotoRegular.name

    // Pixel sizes per text style, and of icon glyphs.
    readonly property QtObject sizes: QtObject {
        readonly property int bodyA: 14
        readonly property int bodyB: 12
        readonly property int bodyC: 10
        readonly property int caption: 9
        readonly property int subheading: 10
        readonly property int detail: 10
        readonly property int headingA: 22
        readonly property int headingB: 18
        readonly property int headingC: 16
        readonly property int displayA: 40
        readonly property int displayB: 32
        readonly property int icon: GlimmarDimensions.size300
    }

    // Font weights per text style.
    readonly property QtObject weights: QtObject {
        readonly property int bodyA: Font.Medium
        readonly property int bodyB: Font.Medium
        readonly property int bodyC: Font.Medium
        readonly property int caption: Font.Medium
        readonly property int subheading: Font.Bold
        readonly property int detail: Font.Normal
        readonly property int headingA: Font.Bold
        readonly property int headingB: Font.Bold
        readonly property int headingC: Font.Bold
        readonly property int displayA: Font.Light
        readonly property int displayB: Font.Light
    }

    // Proportional line height of paragraphs.
    readonly property real paragraphLineHeight: 1.2
}
