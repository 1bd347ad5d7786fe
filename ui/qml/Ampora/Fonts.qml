pragma Singleton
import QtQuick 2.15

// The application's faces; documents take `Fonts.<face>.name` as the font
// family.
QtObject {
    readonly property FontLoader vl_robotoMedium: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-Roboto-Medium.ttf"
    }
    readonly property FontLoader vl_robotoRegular: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-Roboto-Regular.ttf"
    }
    readonly property FontLoader vl_robotoCondensedRegular: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-RobotoCondensed-Regular.ttf"
    }
    readonly property FontLoader vl_robotoCondensedBold: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-RobotoCondensed-Bold.ttf"
    }
    readonly property FontLoader vl_oswaldExtraLight: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-Oswald-ExtraLight.ttf"
    }
    readonly property FontLoader vl_chintzyCPU: FontLoader {
        source: "qrc:///Ampora/resources/fonts/VL-ChintzyCPU.ttf"
    }
}
