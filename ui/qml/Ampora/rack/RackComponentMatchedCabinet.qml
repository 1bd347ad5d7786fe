import QtQuick 2.15
import Dimensions 1.0
import "qrc:/Ampora"
import "qrc:/AmporaColorSchemes"

// The frame of the matched cabinets: the face takes on the look of the
// amplifier whose cabinet is loaded (colours, border, knob type and scale),
// with the cabinet's name between stepping carets (a click opens the
// cabinet menu), the cabinet/room (or microphone A/B) crossfade, the
// output meter with the learn button and the knobs, which are rebuilt in
// the cabinet's knob type whenever the cabinet changes.
RackComponent {
    id: root

    property bool isRurudozAzaruzuRur: false
    readonly property string micCabMesh: isRurudozAzaruzuRur
                                         ? "qrc:/Ampora/rack/components/resources/ICO_RurudozAzaruzuRurCabinet_62x62.obj"
                                         : "qrc:/Ampora/rack/components/resources/ICN_mic-A.obj"
    readonly property string micRoomMesh: isRurudozAzaruzuRur
                                          ? "qrc:/Ampora/rack/components/resources/ICO_RurudozAzaruzuRurRoom_62x62.obj"
                                          : "qrc:/Ampora/rack/components/resources/ICN_mic-B.obj"
    readonly property int sliderWidth: 290
    readonly property string cabinet: qComponentUI && qComponentUI.cabinet !== undefined ? qComponentUI.cabinet : ""
    // Unknown names take the empty name's row.
    readonly property var cabinetRow: rowOf(cabinet)
    readonly property string cabinetColorScheme: cabinetRow.colorScheme
    readonly property var cabinetTheme: ComponentColorSchemes.matchedCabinetTheme
    readonly property var cabinetScheme: cabinetTheme[cabinetColorScheme] ? cabinetTheme[cabinetColorScheme]
                                                                          : cabinetTheme.lead800MK2
    readonly property real borderWidth: cabinetScheme.borderWidth !== undefined ? cabinetScheme.borderWidth : 0
    readonly property color borderColor: cabinetScheme.borderColor !== undefined ? cabinetScheme.borderColor
                                                                                 : textColor
    readonly property real knobXOffset: 48
    readonly property int airKnobX: firstKnobCenterX + 5 * knobSpacing + knobXOffset
    readonly property int volumeKnobX: firstKnobCenterX + 6 * knobSpacing + knobXOffset
    readonly property var buttonColorScheme: cabinetScheme.buttonColorScheme
    readonly property var parameters: qComponentUI ? qComponentUI.parameters : ({})

    function rowOf(name) {
        return cabinetData[name] !== undefined ? cabinetData[name] : cabinetData[""]
    }
    function schemeOf(row) {
        return cabinetTheme[row.colorScheme] ? cabinetTheme[row.colorScheme] : cabinetTheme.lead800MK2
    }
    function param(id) {
        const p = parameters[id]
        return p ? p : dummyParam
    }

    readonly property QtObject scaleAC30: QtObject {
        readonly property color scaleColor: root.cabinetTheme.aC30.scaleColor
        readonly property color scaleGradientColor: root.cabinetTheme.aC30.scaleColor
        readonly property real scaleOffset: 0
        readonly property string scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
        readonly property bool scaleState: false
        readonly property bool transitionsEnabled: false
        readonly property string fontFamily: root.fontFamilyRegular
    }
    readonly property QtObject scaleZedazi: QtObject {
        readonly property bool dots: false
        readonly property real rangeAngle: 270
        readonly property color scaleColor: root.cabinetTheme.zedaziDrive.scaleColor
        readonly property int units: 7
        readonly property int divisions: 0
        readonly property real unitsLength: 12
        readonly property real divisionsLength: 0
        readonly property real offset: -1
        readonly property real lineWidth: 3
        readonly property bool textVisible: true
        readonly property real textOffset: 5
        readonly property int fontSize: 7
        readonly property var unitMarks: []
        readonly property var customUnitsAngles: []
        readonly property color scaleGradientColor: root.cabinetTheme.zedaziDrive.textColor
        readonly property string scaleMesh: "qrc:///AudioComponentsCommon/resources/knob_meshes/scale.obj"
        readonly property string fontFamily: root.fontFamilyRegular
    }
    readonly property QtObject scaleJazzAmp: QtObject {
        readonly property color scaleColor: root.cabinetTheme.jazzAmp.scaleColor !== undefined
                                            ? root.cabinetTheme.jazzAmp.scaleColor : root.textColor
        readonly property color scaleGradientColor: root.cabinetTheme.jazzAmp.scaleGradientColor !== undefined
                                                    ? root.cabinetTheme.jazzAmp.scaleGradientColor : scaleColor
        readonly property string scaleMesh: ""
        readonly property int segments: 33
        readonly property real offset: 5
        readonly property real lineWidth: 1
        readonly property real rangeAngle: 270
        readonly property real diameter: Dimensions.knobS + 1
        readonly property string fontFamily: root.fontFamilyRegular
    }
    readonly property QtObject scaleDovovAdud100: QtObject {
        readonly property bool dots: false
        readonly property real rangeAngle: 270
        readonly property color scaleColor: "black"
        readonly property int units: 11
        readonly property int divisions: 0
        readonly property real unitsLength: 4
        readonly property real divisionsLength: 0
        readonly property real offset: 0
        readonly property real lineWidth: 0.7
        readonly property bool textVisible: true
        readonly property real textOffset: 5
        readonly property int fontSize: 7
        readonly property var unitMarks: []
        readonly property var customUnitsAngles: []
        readonly property string fontFamily: root.fontFamilyRegular
    }
    readonly property QtObject scaleSoldanoHotRod: QtObject {
        readonly property bool dots: false
        readonly property real rangeAngle: 270
        readonly property color scaleColor: root.cabinetTheme.soldanoHotRod.scaleColor !== undefined
                                            ? root.cabinetTheme.soldanoHotRod.scaleColor : root.textColor
        readonly property int units: 11
        readonly property int divisions: 0
        readonly property real unitsLength: 5
        readonly property real divisionsLength: 4
        readonly property real offset: 5
        readonly property real lineWidth: 0.5
        readonly property bool textVisible: true
        readonly property real textOffset: 5
        readonly property int fontSize: 7
        readonly property var unitMarks: []
        readonly property var customUnitsAngles: []
        readonly property string fontFamily: root.fontFamilyRegular
    }
    readonly property QtObject scaleNone: QtObject {
        readonly property color scaleColor: "transparent"
        readonly property color scaleGradientColor: "transparent"
        readonly property real scaleOffset: 0
        readonly property string scaleMesh: ""
        readonly property bool scaleState: false
        readonly property bool transitionsEnabled: false
        readonly property string fontFamily: root.fontFamilyRegular
    }

    // The cabinets by name: colour scheme key, knob type and scale.
    readonly property var cabinetData: ({
        "": { "colorScheme": "lead800MK2", "knobType": "Knob", "scale": scaleNone },
        "VE Dor": { "colorScheme": "aC30", "knobType": "KnobChickenHead", "scale": scaleAC30 },
        "Bass Vuz": { "colorScheme": "sVT", "knobType": "Knob", "scale": scaleNone },
        "Dovuded": { "colorScheme": "chicago", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Zedazi": { "colorScheme": "zedaziDrive", "knobType": "KnobSevenStar", "scale": scaleZedazi },
        "Vazo Zivo": { "colorScheme": "coldPlexi", "knobType": "Knob", "scale": scaleNone },
        "Devavivaz": { "colorScheme": "rectifier", "knobType": "KnobRoundGloss", "scale": scaleNone },
        "Rovo Doror": { "colorScheme": "kiloWatt", "knobType": "KnobChickenHead", "scale": scaleSoldanoHotRod },
        "Ruz Ozez": { "colorScheme": "hotPlexi", "knobType": "Knob", "scale": scaleNone },
        "Zidi Duz": { "colorScheme": "jazzAmp", "knobType": "KnobJazz", "scale": scaleJazzAmp },
        "Jump": { "colorScheme": "lead800MK2", "knobType": "Knob", "scale": scaleNone },
        "Rezu 800": { "colorScheme": "lead800", "knobType": "Knob", "scale": scaleNone },
        "Plex": { "colorScheme": "plexi", "knobType": "Knob", "scale": scaleNone },
        "Rovizaro": { "colorScheme": "rectifierZarozuzad", "knobType": "KnobRoundGloss", "scale": scaleNone },
        "Varo Roruded": { "colorScheme": "varoRoruded", "knobType": "KnobJazz", "scale": scaleJazzAmp },
        "Varo Zazizide": { "colorScheme": "tortilla", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Dovov Adud 100": { "colorScheme": "dovovAdud100", "knobType": "Knob", "scale": scaleDovovAdud100 },
        "Radu Zerave": { "colorScheme": "raduZerave", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Sparkle Reverb": { "colorScheme": "fender", "knobType": "KnobTwang", "scale": scaleNone },
        "Rerur Izovavi": { "colorScheme": "tweedLux", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Ravirire": { "colorScheme": "bassman", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Vorovoraro": { "colorScheme": "ultraschall", "knobType": "KnobChickenHead", "scale": scaleAC30 },
        "Rex 51": { "colorScheme": "peavey5150", "knobType": "KnobChickenHead", "scale": scaleNone },
        "Zez Iroz+": { "colorScheme": "soldanoHotRod", "knobType": "KnobChickenHead", "scale": scaleSoldanoHotRod }
    })

    signal destroyKnobs()

    // The knobs in the cabinet's type, made through the knob documents'
    // components with their properties (no generated QML text): the
    // settings bind to the frame, so a later change of the scheme recolours
    // them.
    readonly property var knobComponents: ({})
    function knobComponent(type) {
        if (!knobComponents[type]) {
            const c = Qt.createComponent("qrc:/Ampora/" + type + ".qml")
            if (c.status !== Component.Ready) {
                console.warn(root.qComponentUI ? root.qComponentUI.name : "RackComponentMatchedCabinet",
                             ": knob type", type, "cannot be made:", c.errorString())
                return null
            }
            knobComponents[type] = c
        }
        return knobComponents[type]
    }
    function knobStyle(name) {
        if (name.indexOf("Lead") >= 0 || name.indexOf("Jump") >= 0 || name.indexOf("Plex") >= 0)
            return { "style": "brushed", "rimWidth": 2 }
        if (name.indexOf("Bass Vuz") >= 0)
            return { "style": "brushed", "rimWidth": 0 }
        if (name.indexOf("Zidi Duz") >= 0)
            return { "style": "brushed", "rimWidth": 2 }
        if (name.indexOf("Rovo Doror") >= 0 || name.indexOf("Zedazi") >= 0 || name === "Zez Iroz+"
                || name === "Dovov Adud 100")
            return { "scaleFile": "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml" }
        return {}
    }
    // The row and scheme are taken from the name itself: the handler of a
    // cabinet change can run before the bindings that follow it.
    function makeKnob(type, row, centerX, label, parameterId, objectName) {
        const component = knobComponent(type)
        if (!component)
            return null
        const properties = {
            "objectName": objectName,
            "centerX": centerX,
            "centerY": Qt.binding(() => root.midCenterY),
            "width": type === "Knob" || type === "KnobJazz" ? Dimensions.knobS : 32,
            "labelColor": Qt.binding(() => root.textColor),
            "indicatorColor": Qt.binding(() => root.cabinetScheme.indicatorColor),
            "scaleParameters": row.scale,
            "labelParameterName": label,
            "qModule": root.qComponentUI,
            "param": root.param(parameterId)
        }
        properties.height = properties.width
        const knobColors = schemeOf(row).knobColorScheme
        if (typeof knobColors === "string")
            properties.colorScheme = knobColors
        else if (knobColors)
            properties.knobColorScheme = knobColors
        if (type === "KnobChickenHead")
            properties.reflectionColor = Qt.binding(() => root.color)
        const style = knobStyle(cabinet)
        for (const key in style)
            properties[key] = style[key]
        // The position and binding go in at creation; the rest only where
        // the knob type has the property (types differ in style settings).
        const knob = component.createObject(rowMid, { "objectName": objectName, "centerX": centerX,
                                                      "width": properties.width, "height": properties.width,
                                                      "qModule": root.qComponentUI,
                                                      "param": properties.param })
        if (!knob)
            return null
        for (const key in properties) {
            if (key in knob && key !== "param" && key !== "qModule")
                knob[key] = properties[key]
        }
        root.destroyKnobs.connect(knob.destroy)
        return knob
    }
    function rebuildKnobs() {
        destroyKnobs()
        const row = rowOf(cabinet)
        const type = row.knobType ? row.knobType : "Knob"
        if (!isRurudozAzaruzuRur)
            makeKnob(type, row, airKnobX, qsTr("Air"), "a", "airKnob")
        makeKnob(type, row, volumeKnobX, qsTr("Volume"), "MV", "volumeKnob")
    }

    componentColorScheme: cabinetScheme
    textColor: cabinetScheme.textColor
    color: cabinetScheme.backgroundColor
    useBigRow: false
    logoFixedHeight: 8
    customLogoPosition: true
    logoX: 10
    logoY: 15
    rowMid: rowMid

    onCabinetChanged: rebuildKnobs()
    onIsRurudozAzaruzuRurChanged: rebuildKnobs()
    Component.onCompleted: rebuildKnobs()
    Component.onDestruction: destroyKnobs()

    backgroundItem: Rectangle {
        objectName: "cabinetBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        Rectangle {
            objectName: "border"
            visible: root.borderWidth > 0
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: 3
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            radius: 5
            color: "transparent"
            border.color: root.borderColor
            border.width: root.borderWidth
        }
    }

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        topMargin: 0
        height: root.midHeight

        Slider {
            id: crossfade

            objectName: "crossfade"
            x: 74
            y: 46
            width: root.sliderWidth
            height: 20
            sliderControlWidth: 18
            sliderTrackHeight: 2
            rimWidth: 2
            edgeWidth: 1
            indicatorWidth: 5
            labelDistance: 0
            labelVisible: false
            labelColor: root.textColor
            colors: root.sliderColors
            qModule: root.qComponentUI
            param: root.param("c")
        }

        // The cabinet's name with the stepping carets; a click opens the menu.
        Item {
            objectName: "cabinetName"
            x: crossfade.x
            y: 0
            width: crossfade.width - 50
            height: root.midHeight

            Text {
                id: cabinetLabel

                objectName: "cabinetLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.horizontalCenterOffset: 20
                y: 14
                text: root.cabinet
                color: root.textColor
                font.family: root.fontFamily
                font.pixelSize: 18

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (root.qComponentUI && typeof editor !== "undefined" && editor)
                            root.qComponentUI.showCabinetMenu(editor)
                    }
                }
            }
            Row {
                x: cabinetLabel.x - 30
                y: cabinetLabel.y + 2
                spacing: 2

                CaretButton {
                    objectName: "prevCabinet"
                    direction: CaretButton.Direction.Left
                    color: root.textColor
                    onClicked: if (root.qComponentUI) root.qComponentUI.prevCabinet()
                }
                CaretButton {
                    objectName: "nextCabinet"
                    direction: CaretButton.Direction.Right
                    color: root.textColor
                    onClicked: if (root.qComponentUI) root.qComponentUI.nextCabinet()
                }
            }
        }

        TextToggleButton {
            objectName: "variationSwitch"
            visible: root.isRurudozAzaruzuRur
            x: 346
            y: 15
            width: 15
            height: 24
            valueList: [
                { "displayValue": "A", "value": false },
                { "displayValue": "B", "value": true }
            ]
            colorScheme: root.buttonColorScheme
            fontFamily: root.fontFamily
            fontWeight: Font.Bold
            fontSize: 14
            param: root.isRurudozAzaruzuRur ? root.param("V") : root.dummyParam
        }

        // The crossfade's two ends, labelled underneath.
        Repeater {
            model: [
                { "x": crossfade.x - 36, "text": root.isRurudozAzaruzuRur ? qsTr("Cabinet") : "A", "offset": -4 },
                { "x": crossfade.x + crossfade.width + 10, "text": root.isRurudozAzaruzuRur ? qsTr("Room") : "B",
                  "offset": 0 }
            ]

            Text {
                x: modelData.x + 18 - width / 2 + modelData.offset
                y: root.midHeight - 4 - height
                text: modelData.text
                color: root.textColor
                opacity: 0.75
                font.family: root.fontFamily
                font.pixelSize: root.labelFontSize
            }
        }

        // The output meter, stereo bars beside each other.
        Row {
            objectName: "outputMeter"
            x: root.volumeKnobX + 33 - 10
            y: 24 - 17
            spacing: 2

            Repeater {
                model: root.qComponentUI ? [root.qComponentUI.leftLevelMeter, root.qComponentUI.rightLevelMeter] : []

                Rectangle {
                    width: 4
                    height: 54
                    color: "#40000000"

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.height * Math.max(0, Math.min(1, modelData ? modelData.value : 0))
                        color: modelData && modelData.peak ? "#ff3030" : root.textColor
                    }
                }
            }
        }

        PushButton {
            objectName: "learnButton"
            x: root.volumeKnobX + 33 - width / 2
            y: 24 + 38 - height / 2
            width: 16
            height: 16
            param: root.param("LL")
        }
    }
}
