import QtQuick 2.15
import "qrc:/Ampora"
import "qrc:/Ampora/rack"
import "qrc:/AmporaColorSchemes"

// The VE Dor: a 216-high head with the grille across the top and the
// control panel below it, the knobs grouped under "Normal", "Brilliant" and
// "Tremolo" with the tone controls between and the tone cut at the right.
// The big view draws the power section over the grille.
RackComponentAmpLarge {
    id: root

    readonly property var scheme: typeof editor !== "undefined" && editor && ComponentColorSchemes[editor.currentTheme]
                                  ? ComponentColorSchemes[editor.currentTheme].aC30
                                  : ComponentColorSchemes.defaultTheme.aC30
    readonly property var knobData: [
        { "parameterName": "Volume", "parameterId": "Vol", "knobWidth": knobM, "centerX": knobCenterXs[0] },
        { "parameterName": "Volume", "parameterId": "Br", "knobWidth": knobM, "centerX": knobCenterXs[1] },
        { "parameterName": "Bass", "parameterId": "Bs", "knobWidth": 28, "centerX": knobCenterXs[2] },
        { "parameterName": "Treble", "parameterId": "Tb", "knobWidth": 30, "centerX": knobCenterXs[3] },
        { "parameterName": "Speed", "parameterId": "TSp", "knobWidth": 30, "centerX": knobCenterXs[4] },
        { "parameterName": "Depth", "parameterId": "TDt", "knobWidth": 30, "centerX": knobCenterXs[5] },
        { "parameterName": "Tone Cut", "parameterId": "Tc", "knobWidth": knobM, "centerX": knobCenterXs[6] }
    ]
    // Scale of the knobs: numbers 0 to 10, the even ones written, over 270 degrees.
    readonly property QtObject scaleAC30: QtObject {
        readonly property bool dots: false
        readonly property real rangeAngle: 270
        readonly property color scaleColor: root.textColor
        readonly property int units: 11
        readonly property int divisions: 0
        readonly property real unitsLength: 3
        readonly property real divisionsLength: 0
        readonly property real offset: 5
        readonly property real lineWidth: 0.5
        readonly property bool textVisible: true
        readonly property real textOffset: 5
        readonly property int fontSize: 7
        readonly property string fontFamily: root.fontFamilyRegular
        readonly property var unitMarks: ["0", "", "2", "", "4", "", "6", "", "8", "", "10"]
        readonly property var customUnitsAngles: []
    }

    componentColorScheme: scheme
    textColor: scheme.textColor
    color: scheme.backgroundColor
    componentPresetsColor: scheme.textColor
    logoComponentUrl: "qrc:/AmporaColorSchemes/logos/AC30Logo.qml"
    rowMid: rowMid
    midCenterY: 160
    firstKnobCenterX: 92
    knobSmallDistance: 40
    knobLayout: [knobM, "spaceL", knobM, "spaceL", 28, "spaceS", 30, "spaceL", 30, "spaceS", 30, "spaceL", knobM]

    backgroundItem: Rectangle {
        objectName: "ac30Background"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        Rectangle {
            objectName: "grille"
            x: 3
            y: 3
            width: 696
            height: root.state === "small" ? 31 : 105
            radius: 5
            color: root.scheme.grillBackgroundColor

            // The grille cloth: a fine diagonal weave, hidden while the
            // expert row stands over the grille.
            Item {
                objectName: "grilleMesh"
                anchors.fill: parent
                anchors.margins: 3
                clip: true
                visible: root.state !== "big"

                Repeater {
                    model: 60
                    Rectangle {
                        x: index * 12 - 120
                        y: -20
                        width: 4
                        height: 160
                        rotation: 30
                        color: root.scheme.grillColor
                    }
                }
            }
        }
        Rectangle {
            objectName: "controlPanel"
            visible: root.state !== "small"
            x: 3
            y: 110
            width: 696
            height: parent.height - 113
            radius: 5
            color: Qt.darker(root.color, 1.25)
            border.color: root.scheme.textColorExpert
            border.width: 1
        }
    }

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.midHeight

        readonly property var qModule: root.qComponentUI

        Repeater {
            objectName: "knobRepeater"
            model: root.knobData

            KnobChickenHead {
                objectName: "knob_" + modelData.parameterId
                width: modelData.knobWidth
                height: width
                centerX: modelData.centerX
                centerY: root.midCenterY
                qModule: root.qComponentUI
                param: root.param(modelData.parameterId)
                labelParameterName: modelData.parameterName
                labelColor: root.textColor
                colorScheme: "chickenBlack"
                reflectionColor: root.color
                indicatorColor: root.scheme.indicatorColor
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleAC30
            }
        }

        // Group captions above the knobs and hairlines between the groups.
        Repeater {
            objectName: "captions"
            model: [
                { "text": qsTr("Normal"), "x": root.knobCenterXs[0] },
                { "text": qsTr("Brilliant"), "x": root.knobCenterXs[1] },
                { "text": qsTr("Tremolo"), "x": (root.knobCenterXs[4] + root.knobCenterXs[5]) / 2 }
            ]

            Text {
                objectName: "caption_" + modelData.text
                x: modelData.x - width / 2
                y: 111
                text: modelData.text
                color: root.textColor
                font.family: root.fontFamily
                font.pixelSize: root.labelFontSize
            }
        }
        Repeater {
            objectName: "hairlines"
            model: [
                (root.knobCenterXs[0] + root.knobCenterXs[1]) / 2,
                (root.knobCenterXs[1] + root.knobCenterXs[2]) / 2,
                (root.knobCenterXs[3] + root.knobCenterXs[4]) / 2,
                (root.knobCenterXs[5] + root.knobCenterXs[6]) / 2
            ]

            Rectangle {
                x: modelData
                y: 120
                width: 0.5
                height: 76
                color: root.textColor
                opacity: 0.6
            }
        }

        // The power section, over the grille in the big view.
        RackComponentStaticItem {
            id: rowExpert

            objectName: "rowExpert"
            leftMargin: 0
            rightMargin: 0
            height: 105
            visible: root.state === "big"

            PowerSupply {
                objectName: "powerSupply"
                rackComponent: root
                parameterId: "Hz"
                centerX: root.leftExpertX
                centerY: root.expertCenterY - 6
            }
            Repeater {
                objectName: "expertKnobs"
                model: [
                    { "label": "VAC", "id": "Vr", "x": root.leftExpertX + 2 * root.knobSpacing },
                    { "label": "Sag", "id": "Sg", "x": root.leftExpertX + 3 * root.knobSpacing },
                    { "label": "Response", "id": "Rsp", "x": root.lastKnobCenterX - 2 * root.knobSpacing },
                    { "label": "Bias", "id": "Bia", "x": root.lastKnobCenterX - root.knobSpacing }
                ]

                KnobFlat {
                    objectName: "expert_" + modelData.id
                    centerX: modelData.x
                    centerY: root.expertCenterY - 8
                    qModule: root.qComponentUI
                    param: root.param(modelData.id)
                    labelParameterName: modelData.label
                    labelColor: root.scheme.textColorExpert
                    indicatorColor: root.scheme.textColorExpert
                    colorScheme: root.scheme.knobColorScheme
                }
            }
            TextButton {
                id: modeButton

                objectName: "G5M"
                readonly property var modeParam: root.param("A5M")
                x: root.lastKnobCenterX - width / 2
                y: root.expertCenterY - height / 2 - 8
                width: 57
                height: 14
                text: modeParam.name
                param: modeParam
                colorScheme: root.scheme.buttonColorScheme
                textColor: root.scheme.textColorExpert
                borderColor: root.scheme.textColorExpert
                borderWidth: 1
            }
        }
    }
}
