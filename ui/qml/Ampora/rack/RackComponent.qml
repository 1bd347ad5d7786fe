import QtQuick 2.15
import ComponentColorSchemes 1.0
import Fonts 1.0
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The frame base of every component panel document: the width, the button
// column at the right edge, the small, mid and big views as states with
// their heights, the background, the logo, the component preset selector,
// the static layer into which unchanging parts are drawn once, the shared
// layout constants and the controls' shared style objects.
//
// A derived document declares its main control row with the id `rowMid`
// and hands it to the base (`rowMid: rowMid`); a row whose objectName is
// "rowMid" is found as well. The base shows it in the mid and big views.
Item {
    id: root

    // --- Identity and context
    property var qComponentUI: null
    property var rack: null
    property bool isCombinator: false
    property var componentColorScheme: null
    property int viewMode: qComponentUI ? qComponentUI.viewMode : 0
    property string smallState: "small"
    property string midState: "mid"
    property string bigState: "big"
    property Item rowMid: null

    // --- Colours and fonts
    property color textColor: "white"
    property color color: "#333333"
    property color colorHint: "#FFC627"
    property color scaleColor: textColor
    property color componentButtonsDefaultColor: Glimmar.theme.surface02
    property color componentButtonsColor: Glimmar.theme.surface02
    property color componentPresetsColor: textColor
    property color componentPresetsHoverColor: componentPresetsColor
    property color componentPresetsBackgroundColor: "transparent"
    readonly property int splitDepth: qComponentUI ? Math.max(0, qComponentUI.splitBaseDepth) : 0
    readonly property color splitBaseDepthColor: ComponentColorSchemes.splitBaseDepthColors[
        Math.min(splitDepth, ComponentColorSchemes.splitBaseDepthColors.length - 1)]
    readonly property string fontFamily: Fonts.vl_robotoMedium.name
    readonly property string fontFamilyRegular: Fonts.vl_robotoRegular.name
    readonly property string fontFamilyCondensed: Fonts.vl_robotoCondensedRegular.name
    property int labelFontSize: 12

    // --- Geometry
    property bool useBigRow: true
    property int bigHeight: useBigRow ? 60 : 0
    readonly property int defaultMidHeight: 85
    property int midHeight: defaultMidHeight
    readonly property int smallHeight: rack && rack.minComponentHeight !== undefined ? rack.minComponentHeight : 39
    property int componentWidth: 704
    property int componentButtonsWidth: 22
    property int componentButtonsSpacing: 1
    property int backgroundWidth: width - componentButtonsSpacing - componentButtonsWidth
    readonly property alias backgroundHeight: defaultBackground.height
    property int logoAreaWidth: defaultRowLeftMargin
    property int logoAreaHeight: defaultMidHeight
    property int midCenterY: 42
    property int bigCenterY: 26
    property int firstKnobCenterX: 107
    property int secondKnobCenterX: 173
    property int lastKnobCenterX: 513
    readonly property int eqKnob: 346
    readonly property int eqKnobOffset: 50
    property int knobSpacing: 60
    readonly property int lampX: 80
    readonly property int mixX: lastKnobCenterX
    readonly property int muteX: 465
    readonly property int freezeX: 415
    readonly property int tapButtonX: 47
    property int defaultRowLeftMargin: 140
    property int defaultRowBigTopMargin: rowMid ? rowMid.height : midHeight

    // --- Logo
    property bool centerLogoInParent: false
    property url logoComponentUrl: "qrc:/AmporaColorSchemes/RackComponentLogo.qml"
    property int logoWidth: 100
    property int logoHeight: state === "small" ? 26 : 40
    property int logoFixedHeight: 0
    property url logoBackgroundSource: ""
    property var customLogoColorScheme: null
    property bool customLogoPosition: false
    property real logoX: 0
    property real logoY: 0

    // --- Component preset selector
    property bool componentPresetRightOfTitle: false
    property int componentPresetBrowserX: componentPresetRightOfTitle ? 150 : 12
    property int componentPresetBrowserY: componentPresetRightOfTitle ? 10
                                                                      : (rowMid ? rowMid.height : midHeight) - 22
    property int componentPresetBrowserWidth: componentPresetRightOfTitle ? 160
                                                                          : defaultRowLeftMargin - componentPresetBrowserX
    property bool componentPresetBrowserVisible: true

    // --- Resources
    readonly property url scaleFile: "qrc:///AudioComponentsCommon/KnobLineScale.qml"
    property url muteMesh: "qrc:///Ampora/rack/components/resources/BTN_Mute.obj"
    property url freezeMesh: "qrc:///Ampora/rack/components/resources/BTN_Freeze.obj"

    // --- Shared objects of the controls
    readonly property QtObject dummyParam: QtObject {
        readonly property real value: 0
        readonly property real normalizedValue: 0
        readonly property bool touched: false
        readonly property int automationID: -1
        readonly property bool modulated: false
        readonly property real normalizedModulatedValue: 0
        readonly property string valueStr: ""
        readonly property string name: ""
    }
    readonly property QtObject defaultScaleParameters: QtObject {
        readonly property color scaleColor: root.scaleColor
        readonly property color scaleGradientColor: root.scaleColor
        readonly property real scaleOffset: 3
        readonly property url scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
        readonly property bool scaleState: false
        readonly property bool transitionsEnabled: !!(root.qComponentUI && root.qComponentUI.transitionsEnabled)
    }
    readonly property QtObject centerScaleParameters: QtObject {
        readonly property color scaleColor: root.scaleColor
        readonly property color scaleGradientColor: root.scaleColor
        readonly property real scaleOffset: 3
        readonly property url scaleMesh: "qrc:///AudioComponentsCommon/resources/CMN_scaleStereo.obj"
        readonly property bool scaleState: false
        readonly property bool transitionsEnabled: !!(root.qComponentUI && root.qComponentUI.transitionsEnabled)
    }
    readonly property QtObject lineScaleParametersM: QtObject {
        readonly property int segments: 33
        readonly property real offset: 3
        readonly property real lineWidth: 1.5
        readonly property color scaleColor: root.componentColorScheme && root.componentColorScheme.textColor
                                            ? root.componentColorScheme.textColor : root.textColor
        readonly property real rangeAngle: 270
        readonly property real diameter: 43
    }
    readonly property QtObject lineScaleParametersS: QtObject {
        readonly property int segments: 33
        readonly property real offset: 2
        readonly property real lineWidth: 1.5
        readonly property color scaleColor: root.componentColorScheme && root.componentColorScheme.textColor
                                            ? root.componentColorScheme.textColor : root.textColor
        readonly property real rangeAngle: 270
        readonly property real diameter: 29
    }
    readonly property QtObject sliderColors: QtObject {
        readonly property color scaleColor: "#FFFFFF"
        readonly property color indicatorColor: "#e5e5e5e5"
        readonly property color layer1Color: "#2c2a29"
        readonly property color layer1GradientColor: "#000000"
        readonly property color layer2Color: "#585554"
        readonly property color layer2GradientColor: "#2c2a29"
        readonly property color layer3Color: "#292726"
        readonly property color layer3GradientColor: "#312f2e"
    }
    readonly property QtObject sliderColorsWhite: QtObject {
        readonly property color scaleColor: "black"
        readonly property color indicatorColor: "#FF222222"
        readonly property color layer1Color: "#FFe0e1e0"
        readonly property color layer1GradientColor: "#FF6b6e6b"
        readonly property color layer2Color: "#FFfef9f8"
        readonly property color layer2GradientColor: "#FFd8d4d3"
        readonly property color layer3Color: "#FFdcd7d6"
        readonly property color layer3GradientColor: "#FFe9e5e4"
    }

    property alias background: defaultBackground
    property alias logoArea: logoLoader
    property alias componentPresetBrowser: presetBrowser
    readonly property alias componentButtons: buttons
    readonly property alias staticItem: staticLayer
    property alias midBigButtonVisible: buttons.midBigButtonVisible
    property Item backgroundItem: Rectangle {
        id: defaultBackground

        objectName: "defaultBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color
    }

    function getState(mode) {
        switch (mode) {
        case 0:
            return smallState
        case 1:
            return midState
        case 2:
            return bigState
        }
        return smallState
    }

    width: componentWidth + componentButtonsWidth
    height: midHeight
    visible: qComponentUI ? qComponentUI.visible : true
    state: getState(viewMode)

    onQComponentUIChanged: connectPanel()
    Component.onCompleted: {
        if (!rowMid) {
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === "rowMid") {
                    rowMid = children[i]
                    break
                }
            }
        }
        connectPanel()
    }

    property var connectedPanel: null
    function connectPanel() {
        if (connectedPanel === qComponentUI)
            return
        if (connectedPanel && connectedPanel.showComponentPresetSaveAsOverlay)
            connectedPanel.showComponentPresetSaveAsOverlay.disconnect(showSaveAsOverlay)
        connectedPanel = qComponentUI
        if (!qComponentUI)
            return
        if (qComponentUI.showComponentPresetSaveAsOverlay)
            qComponentUI.showComponentPresetSaveAsOverlay.connect(showSaveAsOverlay)
        if (typeof qComponentUI.enableTransitions === "function")
            qComponentUI.enableTransitions()
    }
    function showSaveAsOverlay(panel) {
        if (typeof editor !== "undefined" && editor && typeof editor.showComponentPresetSaveAsOverlay === "function")
            editor.showComponentPresetSaveAsOverlay(panel)
    }

    states: [
        State {
            name: "big"
            PropertyChanges { target: root; height: midHeight + bigHeight }
            PropertyChanges { target: logoLoader; height: logoAreaHeight }
            PropertyChanges { target: presetBrowser; visible: componentPresetBrowserVisible }
        },
        State {
            name: "mid"
            PropertyChanges { target: root; height: midHeight }
            PropertyChanges { target: logoLoader; height: logoAreaHeight }
            PropertyChanges { target: presetBrowser; visible: componentPresetBrowserVisible }
        },
        State {
            name: "small"
            PropertyChanges { target: root; height: smallHeight }
            PropertyChanges { target: logoLoader; height: smallHeight }
            PropertyChanges { target: presetBrowser; visible: false }
        }
    ]

    Binding {
        target: root.rowMid
        property: "visible"
        value: root.state !== "small"
        when: root.rowMid !== null
    }

    RackComponentButtons {
        id: buttons

        objectName: "componentButtons"
        anchors.right: parent.right
        anchors.top: parent.top
        width: root.componentButtonsWidth
        height: root.height
        qComponentUI: root.qComponentUI
        showOpenButton: root.isCombinator
        staticItem: staticLayer
        color: root.qComponentUI && root.qComponentUI.selected ? "#F9B544" : root.componentButtonsColor
    }

    Repeater {
        objectName: "splitLines"
        model: root.splitDepth

        Rectangle {
            x: buttons.x + buttons.width + 2 + 4 * index
            y: -1
            width: 1
            height: buttons.height + 2
            color: ComponentColorSchemes.splitBaseDepthColors[
                Math.min(index + 1, ComponentColorSchemes.splitBaseDepthColors.length - 1)]
        }
    }

    Item {
        id: staticLayer

        objectName: "staticLayer"
        readonly property real viewScale: typeof viewScaleFactor !== "undefined" && viewScaleFactor > 0
                                          ? viewScaleFactor : 1
        anchors.fill: parent
        layer.enabled: typeof editor !== "undefined" && !!editor && editor.staticItemEnabled === true
        layer.textureSize: Qt.size(Math.ceil(width * viewScale), Math.ceil(height * viewScale))

        AQItemSlot {
            objectName: "backgroundSlot"
            item: root.backgroundItem
        }

        Loader {
            id: logoLoader

            objectName: "logoLoader"
            readonly property bool centred: root.centerLogoInParent && root.state !== "small"
            width: centred ? root.componentWidth : root.logoAreaWidth
            height: root.logoAreaHeight
            source: root.logoComponentUrl
            onLoaded: {
                const logo = item
                logo.displayName = Qt.binding(() => root.qComponentUI ? root.qComponentUI.displayName : "")
                logo.centerLogo = Qt.binding(() => logoLoader.centred)
                logo.widthConstraint = Qt.binding(() => root.logoWidth)
                logo.heightConstraint = Qt.binding(() => root.logoHeight)
                logo.logoFixedHeight = Qt.binding(() => root.logoFixedHeight)
                logo.logoBackgroundSource = Qt.binding(() => root.logoBackgroundSource)
                logo.logoScaleOffset = Qt.binding(() => root.state === "small" ? 0.5 : 0.7)
                logo.leftLogoYOffset = Qt.binding(() => root.state === "small" ? 0 : -8)
                if (root.customLogoColorScheme)
                    logo.logoColorScheme = Qt.binding(() => root.customLogoColorScheme)
                if (root.customLogoPosition) {
                    logo.logoX = Qt.binding(() => root.logoX)
                    logo.logoY = Qt.binding(() => root.logoY)
                }
            }
        }

        ComponentPresetBrowser {
            id: presetBrowser

            objectName: "componentPresetBrowser"
            x: root.componentPresetBrowserX
            y: root.componentPresetBrowserY
            width: root.componentPresetBrowserWidth
            labelColor: root.componentPresetsColor
            hoverColor: root.componentPresetsHoverColor
            presetBackgroundColor: root.componentPresetsBackgroundColor
            qComponentUI: root.qComponentUI
            enabled: visible
        }
    }
}
