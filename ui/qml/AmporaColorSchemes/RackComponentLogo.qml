import QtQuick 2.12
import VLQuick.Shapes 0.1
import com.velorine.Glimmar 1.0

// A component's logo: the parts of its logo scheme drawn as flat meshes in a
// box sized from the logo's aspect ratio and the space given, or, when the
// scheme's first part has no mesh, the display name as text. Without any
// logo scheme (an explicit null) nothing is drawn.
//
// The box: the nominal height shrinks for wider logos
// (heightConstraint / (scale - logoScaleOffset)^0.4), is cut to fit
// `widthConstraint`, and is replaced by `logoFixedHeight` when that is set.
// A box that cannot be computed (a ratio not above `logoScaleOffset`, a
// value that is no number) is empty rather than NaN.
Item {
    id: root

    property string displayName: ""
    property real widthConstraint: 140
    property real heightConstraint: 40
    property real logoFixedHeight: logoColorScheme && logoColorScheme.logoFixedHeight ? logoColorScheme.logoFixedHeight
                                                                                      : 0
    property real leftMargin: 10
    property bool centerLogo: false
    property real leftLogoYOffset: 0
    property real logoScaleOffset: 0
    property string componentTheme: "defaultTheme"
    property string logoTheme: "defaultTheme"
    property QtObject componentColorScheme: null
    property QtObject logoColorScheme: QtObject {
        readonly property real scale: 1
        readonly property var logoData: []
        readonly property real logoFixedHeight: 0
    }
    readonly property var parts: logoColorScheme && logoColorScheme.logoData ? logoColorScheme.logoData : []
    readonly property bool displayTextLogo: logoColorScheme !== null && (parts.length === 0 || !parts[0].source)
    property url logoBackgroundSource: ""
    property string customLogoColor: ""
    // The logo's aspect ratio (width over height), not a visual scaling.
    property real scale: logoColorScheme ? logoColorScheme.scale : 1
    readonly property real logoScale: scale > logoScaleOffset ? finite(heightConstraint / Math.pow(scale
                                                                                                   - logoScaleOffset,
                                                                                                   0.4)) : 0
    property real logoHeight: finite(logoFixedHeight !== 0 ? logoFixedHeight : (logoScale * scale > widthConstraint
                                                                                ? widthConstraint / scale
                                                                                : logoScale))
    property real logoWidth: finite(logoHeight * scale)
    property real logoX: finite(centerLogo ? width / 2 - logoWidth / 2 : leftMargin)
    property real logoY: finite(centerLogo ? height / 4 - logoHeight / 2 : height / 2 - logoHeight / 2
                                             + leftLogoYOffset)
    // The text shown as the text logo: the name in capitals, broken at its
    // first blank when the item is taller than 40 and the name longer than
    // 10 characters.
    readonly property string logoText: {
        var text = displayName.toUpperCase()
        return height > 40 && text.length > 10 ? text.replace(" ", "\n") : text
    }
    readonly property color textLogoColor: {
        if (customLogoColor !== "")
            return customLogoColor
        if (parts.length > 0)
            return parts[0].color
        if (componentColorScheme && componentColorScheme.textColor !== undefined)
            return componentColorScheme.textColor
        return "white"
    }

    function finite(value) {
        return isFinite(value) ? value : 0
    }

    Loader {
        anchors.fill: parent
        active: root.logoBackgroundSource.toString() !== ""
        source: root.logoBackgroundSource
    }

    Repeater {
        model: root.displayTextLogo || !root.logoColorScheme ? [] : root.parts

        FlatMesh {
            readonly property QtObject part: modelData
            readonly property bool ownHeight: part.logoFixedHeight !== 0

            source: part.source
            color: root.customLogoColor !== "" ? root.customLogoColor : part.color
            height: root.finite(ownHeight ? part.logoFixedHeight : root.logoHeight)
            width: root.finite(part.scale !== 0 ? height * part.scale : root.logoWidth)
            x: root.finite(!ownHeight ? root.logoX + part.xOffset
                                      : (root.centerLogo ? root.width / 2 - width / 2 : root.leftMargin)
                                        + part.xOffset)
            y: root.finite(!ownHeight ? root.logoY + part.yOffset
                                      : (root.centerLogo ? root.height / 4 - height / 2
                                                         : root.height / 2 - height / 2 + root.leftLogoYOffset)
                                        + part.yOffset)
        }
    }

    Text {
        objectName: "textLogo"
        visible: root.displayTextLogo
        x: root.leftMargin
        y: root.leftMargin
        text: root.logoText
        color: root.textLogoColor
        font.family: Glimmar.fonts.robotoMedium.name
        font.weight: Font.Medium
        font.pixelSize: 16
    }
}
