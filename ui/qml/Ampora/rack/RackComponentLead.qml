import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/Ampora"

// The Lead family head (the "Rezu 800" models): brushed knobs set by the
// panel under a trimmed grille, the gain switch ("High"/"Low") on the MK2
// and the "Boost" button on the other model, two hairlines, and the power
// section over the grille in the big view, where the grille cloth gives way
// to its plain colour.
RackComponentAmpLarge {
    id: root

    property real separatorHeight: 86
    property real separatorWidth: 0.5
    property real separatorY: 118
    readonly property bool isLeadMK2: !!qComponentUI && qComponentUI.name === "Lead800MK2"
    readonly property real biasX: isLeadMK2 ? lastKnobCenterX : lastKnobCenterX - knobSpacing
    readonly property real responseX: isLeadMK2 ? lastKnobCenterX - knobSpacing : lastKnobCenterX - 2 * knobSpacing
    property var knobData: []
    readonly property QtObject scaleL: AmpScale {
        scaleColor: root.textColor
        fontFamily: root.fontFamilyRegular
    }

    textColor: schemeValue("textColor", "white")
    color: schemeValue("backgroundColor", "#1b1b1b")
    componentPresetsColor: schemeValue("textColorExpert", textColor)
    rowMid: rowMid
    firstKnobCenterX: 140
    lastKnobCenterX: 640
    knobSmallDistance: 50

    backgroundItem: Rectangle {
        objectName: "leadBackground"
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
            color: root.state === "big" ? root.schemeValue("backgroundColorGrillMesh", Qt.lighter(root.color, 1.4))
                                        : root.schemeValue("backgroundColorGrill", Qt.darker(root.color, 1.3))
            border.color: root.schemeValue("grillTrillRectangleBorder", root.textColor)
            border.width: 2

            FlatMesh {
                objectName: "grilleMesh"
                anchors.fill: parent
                visible: root.state !== "big"
                color: root.schemeValue("backgroundColorGrillMesh", Qt.lighter(root.color, 1.4))
                source: root.state === "small"
                        ? "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x31.obj"
                        : "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x105.obj"
            }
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

            Knob {
                objectName: "knob_" + modelData.parameterId
                width: modelData.knobWidth
                height: width
                centerX: modelData.centerX
                centerY: root.midCenterY
                qModule: root.qComponentUI
                param: root.param(modelData.parameterId)
                labelParameterName: modelData.parameterName
                labelColor: root.textColor
                labelOffset: 35
                colorScheme: "jump"
                style: "brushed"
                rimWidth: 2
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleL
            }
        }
        RadioButtonGroup {
            objectName: "gainSwitch"
            visible: root.isLeadMK2
            centerX: root.leftExpertX
            centerY: root.midCenterY - 12
            width: 70
            height: 24
            inverted: false
            fontFamily: root.fontFamily
            fontSize: root.labelFontSize
            valueList: [
                { "displayValue": "High", "value": true },
                { "displayValue": "Low", "value": false }
            ]
            colorScheme: root.schemeValue("switchStyle", defaultIndicatorStyle)

            Binding on textColorScheme {
                when: root.schemeValue("buttonColorScheme", null) !== null
                value: root.schemeValue("buttonColorScheme", null)
            }
            qModule: root.qComponentUI
            param: root.isLeadMK2 ? root.param("Hg") : root.dummyParam

            Text {
                x: 9
                y: 23
                text: qsTr("Gain")
                color: root.textColor
                font.family: root.fontFamily
                font.pixelSize: 13
            }
        }
        PushButton {
            objectName: "boostButton"
            visible: !root.isLeadMK2
            centerX: root.leftExpertX
            centerY: root.midCenterY - 12
            width: 24
            height: 24
            labelParameterName: qsTr("Boost")
            labelOffset: 35
            textColor: root.textColor
            pushButtonOnMesh: "qrc:/Ampora/rack/components/resources/ICO_boost.obj"
            param: root.isLeadMK2 ? root.dummyParam : root.param("Hg")
        }
        AmpExpertRow {
            frame: root
            responseX: root.responseX
            biasX: root.biasX
            modeButtonShown: !root.isLeadMK2
            modeButtonX: root.lastKnobCenterX
            modeButtonTextColor: root.schemeValue("backgroundColorGrill", root.color)
            modeButtonColorScheme: root.schemeValue("buttonColorSchemeExpert",
                                                    root.schemeValue("buttonColorScheme", undefined))
        }
    }
}
