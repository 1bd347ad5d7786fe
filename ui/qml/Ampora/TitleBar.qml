import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import VLQuick.Shapes 0.1
import com.velorine.ampora.Types 1.0
import ComponentColorSchemes 1.0
import "qrc:/AudioComponentsCommon" as ACC
import "qrc:/AmporaColorSchemes"
import com.velorine.Glimmar 1.0
import Fonts 1.0
import "controls"

// The 40-pixel strip at the top of the editor: the product logo (a click
// opens the main menu), the sound-design badge, the menu, browser and
// view-size buttons, the input section (channels, meter with level, gate
// with learn and threshold), the output section (meter with master volume,
// limiter), the about and power buttons and the CPU load. The values come
// from `qTitleBar`, whose parameters are addressed by their short ids.
Rectangle {
    id: root

    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property var dimensions: editorObject && editorObject.dimensions ? editorObject.dimensions : null
    readonly property var titleBar: typeof qTitleBar !== "undefined" ? qTitleBar : null
    readonly property bool browserVisible: dimensions ? dimensions.browserVisible : true
    property color textColor: componentColorScheme.textColor
    property int leftHeaderWidth: dimensions ? dimensions.browserWidth : 342
    property int labelFontSize: 11
    property int defaultSpacing: 10
    property var componentColorScheme: ComponentColorSchemes[editorObject ? editorObject.currentTheme
                                                                          : "defaultTheme"].titleBar
    property bool transitionsEnabled: false
    property bool useStaticHierarchy: editorObject ? !!editorObject.staticItemEnabled : false
    readonly property alias staticItem: staticRoot
    readonly property string fontFamily: Fonts.vl_robotoMedium.name

    // A parameter of the title bar's panel by its id; a stand-in without
    // value when the panel or the parameter is missing.
    function parameter(id) {
        const map = titleBar && titleBar.parameters ? titleBar.parameters : null
        const found = map ? map[id] : undefined
        return found ? found : null
    }
    readonly property var inputLevel: parameter("A")
    readonly property var gate: parameter("G")
    readonly property var threshold: parameter("T")
    readonly property var learn: parameter("Lrn")
    readonly property var masterVolume: parameter("MV")
    readonly property var limiter: parameter("L")
    readonly property bool gateOn: !!gate && isFinite(gate.value) && gate.value > 0.5

    function meterValue(meter, field) {
        return meter && meter[field] !== undefined && isFinite(meter[field]) ? meter[field] : 0
    }

    height: 40
    color: componentColorScheme.backgroundColor

    Item {
        id: staticRoot
        objectName: "titleBarStatic"

        anchors.fill: parent
        visible: root.visible
        layer.enabled: root.useStaticHierarchy
        layer.textureSize: Qt.size(root.width * (root.dimensions ? root.dimensions.viewScaleFactor : 1),
                                   root.height * (root.dimensions ? root.dimensions.viewScaleFactor : 1))

        RowLayout {
            id: leftHeader
            objectName: "leftHeader"

            x: 10
            height: 40
            spacing: 0

            Item {
                id: logoBlock
                objectName: "logoBlock"

                Layout.preferredWidth: circle.width + wordMark.width
                Layout.preferredHeight: 40

                FlatMesh {
                    id: circle

                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    color: "white"
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_AQ6_circle.obj"
                }

                RackComponentLogo {
                    id: wordMark
                    objectName: "wordMark"

                    anchors.left: circle.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.browserVisible ? 150 : 0
                    height: 40
                    visible: root.browserVisible
                    widthConstraint: 150
                    componentColorScheme: ComponentColorSchemes[componentTheme]
                                          ? ComponentColorSchemes[componentTheme].titleBar : null
                    logoColorScheme: QtObject {
                        readonly property real scale: 8.94042
                        readonly property color backgroundColor: root.componentColorScheme.backgroundColor
                        readonly property list<QtObject> logoData: [
                            LogoData {
                                source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_AQ6_word_8-94042.obj"
                                color: "white"
                            }
                        ]
                        readonly property real logoFixedHeight: 0
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: if (root.editorObject) root.editorObject.showMenu()
                }
            }

            Item {
                objectName: "soundDesignBadge"

                Layout.preferredWidth: 30
                Layout.preferredHeight: 40
                visible: !!(root.editorObject && root.editorObject.appInfo
                            && root.editorObject.appInfo.isSoundDesignMode)

                Rectangle {
                    anchors.centerIn: parent
                    width: 30
                    height: 13
                    radius: 2
                    color: ComponentColorSchemes.colors.orange

                    Text {
                        anchors.centerIn: parent
                        text: "DESIGN"
                        font.pixelSize: 8
                        font.family: root.fontFamily
                        color: ComponentColorSchemes.colors.black
                    }
                }
            }
        }
    }

    GlimmarButton {
        id: menuButton
        objectName: "menuButton"

        x: leftHeader.implicitWidth + 10 + 6
        y: 7.5
        icon.name: Glimmar.icons.popoverVertical
        checkable: false
        focusPolicy: Qt.NoFocus
        onClicked: if (root.editorObject) root.editorObject.showMenu()
    }

    GlimmarButton {
        id: browserButton
        objectName: "browserButton"

        anchors.left: menuButton.right
        y: 7.5
        icon.name: Glimmar.icons.library
        checkable: true
        checked: root.browserVisible
        focusPolicy: Qt.NoFocus
        onClicked: {
            if (root.dimensions)
                root.dimensions.showHideBrowser()
            checked = Qt.binding(function() { return root.browserVisible })
        }
    }

    GlimmarButton {
        id: viewSizeButton
        objectName: "viewSizeButton"

        anchors.left: browserButton.right
        anchors.leftMargin: -10
        y: 7.5
        text: root.dimensions ? root.dimensions.viewScaleString : ""
        focusPolicy: Qt.NoFocus
        onClicked: if (root.dimensions) root.dimensions.showViewSizeMenu()
    }

    Item {
        id: inputSection
        objectName: "inputSection"

        readonly property bool useStaticHierarchy: false
        x: root.browserVisible ? root.leftHeaderWidth : viewSizeButton.x + viewSizeButton.width
        height: 40
        width: thresholdSlider.x + thresholdSlider.width

        InputChannelButton {
            id: leftChannel
            objectName: "leftChannelButton"

            anchors.verticalCenter: parent.verticalCenter
            labelText.text: "L"
            radius: 3
            borderType: CurvedEdgeButton.BorderType.CurvedLeft
            channel: QTitleBar.Left
            componentColorScheme: root.componentColorScheme
        }

        InputChannelButton {
            id: stereoChannel
            objectName: "stereoChannelButton"

            anchors.left: leftChannel.right
            anchors.leftMargin: 1
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            radius: 0
            borderType: CurvedEdgeButton.BorderType.CurvedLeft
            labelText.text: ""
            channel: QTitleBar.Stereo
            componentColorScheme: root.componentColorScheme

            FlatMesh {
                anchors.centerIn: parent
                width: 18
                height: 18
                color: root.componentColorScheme.backgroundColor
                source: "qrc:///Ampora/rack/components/resources/BTN_stereo_16x16.obj"
            }
        }

        InputChannelButton {
            id: rightChannel
            objectName: "rightChannelButton"

            anchors.left: stereoChannel.right
            anchors.leftMargin: 1
            anchors.verticalCenter: parent.verticalCenter
            labelText.text: "R"
            radius: 3
            borderType: CurvedEdgeButton.BorderType.CurvedRight
            channel: QTitleBar.Right
            componentColorScheme: root.componentColorScheme
        }

        Text {
            id: inputLabel
            objectName: "inputLabel"

            anchors.left: rightChannel.right
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: inputWidget.isMouseOver && root.inputLevel ? root.inputLevel.valueStr : "IN"
            color: root.componentColorScheme.textColor
            font.family: root.fontFamily
            font.pixelSize: root.labelFontSize
        }

        StackedStereoLevelMetersAndSlider {
            id: inputWidget
            objectName: "inputLevelWidget"

            anchors.left: inputLabel.right
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 80
            height: 40
            meterLeftColor: root.componentColorScheme.textColor
            meterRightColor: root.componentColorScheme.textColor
            indicatorColor: root.componentColorScheme.sliderIndicatorColor
            trackColor: root.componentColorScheme.textColorOff
            leftLevel: root.meterValue(root.titleBar ? root.titleBar.leftInputLevelMeter : null, "value")
            rightLevel: root.meterValue(root.titleBar ? root.titleBar.rightInputLevelMeter : null, "value")
            leftLevelPeak: !!root.meterValue(root.titleBar ? root.titleBar.leftInputLevelMeter : null, "peak")
            rightLevelPeak: !!root.meterValue(root.titleBar ? root.titleBar.rightInputLevelMeter : null, "peak")
            param: root.inputLevel
        }

        TextButton {
            id: gateButton
            objectName: "gateButton"

            anchors.left: inputWidget.right
            anchors.leftMargin: 10
            centerY: 20
            text: qsTr("Gate")
            textFontFamily: root.fontFamily
            colorScheme: root.componentColorScheme.buttonColorScheme
            textColor: root.componentColorScheme.backgroundColor
            param: root.gate
        }

        LearnButton {
            id: learnButton
            objectName: "learnButton"

            anchors.left: gateButton.right
            anchors.leftMargin: 3
            anchors.verticalCenter: thresholdSlider.verticalCenter
            anchors.verticalCenterOffset: -1
            visible: root.gateOn
            componentColorScheme: root.componentColorScheme
            param: root.learn
        }

        TextSlider {
            id: thresholdSlider
            objectName: "thresholdSlider"

            anchors.left: learnButton.right
            anchors.leftMargin: 3
            width: gateButton.width
            height: gateButton.height
            centerY: gateButton.centerY + 1
            textColorScheme: root.componentColorScheme.buttonColorScheme
            textFont.family: root.fontFamily
            textFont.pixelSize: 12
            visible: root.gateOn
            param: root.threshold
        }
    }

    Item {
        id: outputSection
        objectName: "outputSection"

        readonly property bool useStaticHierarchy: false
        x: root.browserVisible ? root.width - 370
                               : inputSection.x + thresholdSlider.x + thresholdSlider.width + 20
        height: 40
        width: limiterButton.x + limiterButton.width

        Text {
            id: outputLabel
            objectName: "outputLabel"

            anchors.verticalCenter: parent.verticalCenter
            width: 22
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: outputWidget.isMouseOver && root.masterVolume ? root.masterVolume.valueStr : "OUT"
            color: root.componentColorScheme.textColor
            font.family: root.fontFamily
            font.pixelSize: root.labelFontSize
        }

        StackedStereoLevelMetersAndSlider {
            id: outputWidget
            objectName: "outputLevelWidget"

            anchors.left: outputLabel.right
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 80
            height: 40
            meterLeftColor: root.componentColorScheme.textColor
            meterRightColor: root.componentColorScheme.textColor
            indicatorColor: root.componentColorScheme.sliderIndicatorColor
            trackColor: root.componentColorScheme.textColorOff
            leftLevel: root.meterValue(root.titleBar ? root.titleBar.leftOutputLevelMeter : null, "value")
            rightLevel: root.meterValue(root.titleBar ? root.titleBar.rightOutputLevelMeter : null, "value")
            leftLevelPeak: !!root.meterValue(root.titleBar ? root.titleBar.leftOutputLevelMeter : null, "peak")
            rightLevelPeak: !!root.meterValue(root.titleBar ? root.titleBar.rightOutputLevelMeter : null, "peak")
            limitPeak: !!root.limiter && isFinite(root.limiter.value) && root.limiter.value > 0.5
            param: root.masterVolume
        }

        TextButton {
            id: limiterButton
            objectName: "limiterButton"

            anchors.left: outputWidget.right
            anchors.leftMargin: 10
            centerY: 20
            text: qsTr("Limit")
            textFontFamily: root.fontFamily
            colorScheme: root.componentColorScheme.buttonColorScheme
            textColor: root.componentColorScheme.backgroundColor
            param: root.limiter
        }
    }

    RowLayout {
        id: rightHeader
        objectName: "rightHeader"

        anchors.right: parent.right
        anchors.rightMargin: 10
        width: 80
        height: 40
        spacing: 10
        layoutDirection: Qt.RightToLeft

        GlimmarButton {
            id: aboutButton
            objectName: "aboutButton"

            icon.name: Glimmar.icons.vlPictogram
            focusPolicy: Qt.NoFocus
            onClicked: {
                if (typeof qVisibleOverlay !== "undefined" && qVisibleOverlay)
                    qVisibleOverlay.applicationOverlay = QVisibleOverlay.AboutScreen
            }
        }

        PowerButton {
            objectName: "powerButton"

            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            width: 16
            height: 16
        }

        Column {
            objectName: "cpuReadout"

            Layout.preferredWidth: 24

            GlimmarLabel {
                objectName: "cpuLabel"

                width: 24
                horizontalAlignment: Text.AlignRight
                text: (root.titleBar ? root.titleBar.cpuUsage : 0) + "%"
                emphasis: Glimmar.Emphasis.Low
            }

            Row {
                readonly property real fill: root.titleBar && isFinite(root.titleBar.cpuUsageMeter)
                                             ? Math.max(0, Math.min(20, root.titleBar.cpuUsageMeter)) / 20 : 0
                width: 24
                height: 2

                Rectangle {
                    objectName: "cpuBarFill"
                    width: parent.fill * 24
                    height: 2
                    color: root.componentColorScheme.textColor
                }

                Rectangle {
                    objectName: "cpuBarRest"
                    width: 24 - parent.fill * 24
                    height: 2
                    color: root.componentColorScheme.textColorOff
                }
            }
        }
    }
}
