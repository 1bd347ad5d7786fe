import QtQuick 2.15
import "qrc:/Ampora"

// The Rectifier family head: glossy round knobs from gain to master under
// a plain grille, the mode switch at the left, two hairlines, and the power
// section over the grille in the big view.
RackComponentAmpLarge {
    id: root

    property var modeValues: []
    property alias modeInverted: modeSwitch.inverted
    property real separatorHeight: 86
    property real separatorWidth: 0.25
    property real separatorY: 118
    property var knobData: [
        { "parameterName": "Gain", "parameterId": "Gn", "knobWidth": knobM, "centerX": knobCenterXs[0] },
        { "parameterName": "Bass", "parameterId": "Bs", "knobWidth": knobS, "centerX": knobCenterXs[1] },
        { "parameterName": "Mid", "parameterId": "Mid", "knobWidth": knobS, "centerX": knobCenterXs[2] },
        { "parameterName": "Treble", "parameterId": "Trb", "knobWidth": knobS, "centerX": knobCenterXs[3] },
        { "parameterName": "Presence", "parameterId": "Prs", "knobWidth": knobS, "centerX": knobCenterXs[4] },
        { "parameterName": "Master", "parameterId": "Mast", "knobWidth": knobM, "centerX": knobCenterXs[5] }
    ]
    // Eleven plain ticks, no numbers.
    readonly property QtObject scaleL: AmpScale {
        scaleColor: root.textColor
        fontFamily: root.fontFamilyRegular
        units: 11
        divisions: 0
        unitsLength: 5
        divisionsLength: 0
        offset: 4
        lineWidth: 0.7
        unitMarks: []
    }

    textColor: schemeValue("textColor", "white")
    color: schemeValue("backgroundColor", "#333333")
    rowMid: rowMid
    firstKnobCenterX: 140
    lastKnobCenterX: 640
    knobSmallDistance: 56
    knobLayout: [knobM, "spaceL", knobS, "spaceS", knobS, "spaceS", knobS, "spaceL", knobS, "spaceS", knobM]

    backgroundItem: Rectangle {
        objectName: "rectifierBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        Rectangle {
            objectName: "grille"
            x: 4
            y: 4
            width: 696
            height: root.state === "small" ? 31 : 105
            radius: 5
            color: root.schemeValue("backgroundColorGrill", Qt.darker(root.color, 1.5))
        }
        AmpSeparators {
            frame: root
        }
    }

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.midHeight

        Repeater {
            objectName: "knobRepeater"
            model: root.knobData

            KnobRoundGloss {
                objectName: "knob_" + modelData.parameterId
                width: modelData.knobWidth
                height: width
                centerX: modelData.centerX
                centerY: root.midCenterY
                qModule: root.qComponentUI
                param: root.param(modelData.parameterId)
                labelParameterName: modelData.parameterName
                labelColor: root.textColor
                reflectionColor: root.schemeValue("backgroundColor", root.color)
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleL
            }
        }
        RadioButtonGroup {
            id: modeSwitch

            objectName: "modeSwitch"
            centerX: 60
            centerY: root.midCenterY
            width: 70
            height: 48
            dynamicIndicatorColor: true
            fontFamily: root.fontFamily
            fontSize: root.labelFontSize
            valueList: root.modeValues
            colorScheme: root.schemeValue("switchStyle", defaultIndicatorStyle)

            Binding on textColorScheme {
                when: root.schemeValue("buttonColorScheme", null) !== null
                value: root.schemeValue("buttonColorScheme", null)
            }
            qModule: root.qComponentUI
            param: root.param("M")
        }
        AmpExpertRow {
            frame: root
            powerId: "Hz"
            biasId: "Bias"
        }
    }
}
