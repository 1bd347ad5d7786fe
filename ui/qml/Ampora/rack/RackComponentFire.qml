import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/Ampora"

// The Fire family head: chicken-head knobs from gain to master on a panel
// shaded from right to left, the gain-mode switch at the left, the grille
// with the amplifier-technology mark in its corner, and two hairlines. It
// has no power section.
RackComponentAmpLarge {
    id: root

    property bool horizontalSeparator: false
    property real separatorHeight: 86
    property real separatorWidth: 0.25
    property real separatorY: 118
    property var knobData: [
        { "parameterName": "Gain", "parameterId": "gain", "knobWidth": knobM, "centerX": knobCenterXs[0] },
        { "parameterName": "Low", "parameterId": "low", "knobWidth": knobS, "centerX": knobCenterXs[1] },
        { "parameterName": "Mid", "parameterId": "mid", "knobWidth": knobS, "centerX": knobCenterXs[2] },
        { "parameterName": "Treble", "parameterId": "treble", "knobWidth": knobS, "centerX": knobCenterXs[3] },
        { "parameterName": "Master", "parameterId": "master", "knobWidth": knobM, "centerX": knobCenterXs[4] }
    ]
    readonly property QtObject scaleL: AmpScale {
        scaleColor: root.textColor
        fontFamily: root.fontFamilyRegular
    }

    textColor: schemeValue("textColor", "white")
    color: schemeValue("backgroundColor", "#1a1a1a")
    componentPresetsColor: schemeValue("componentPresetsColor", textColor)
    rowMid: rowMid
    firstKnobCenterX: 160
    knobSmallDistance: 50
    knobLayout: [knobM, "spaceL", knobS, "spaceS", knobS, "spaceS", knobS, "spaceL", knobM]

    backgroundItem: Rectangle {
        objectName: "fireBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        Rectangle {
            objectName: "outerFrame"
            x: 4
            y: 4
            width: 696
            height: root.state === "small" ? 31 : parent.height - 8
            radius: 5
            color: root.schemeValue("frameColorFill", root.color)
            border.color: root.schemeValue("backgroundColorPanelL", root.textColor)
            border.width: 2

            Rectangle {
                objectName: "horizontalBar"
                visible: root.horizontalSeparator && root.state !== "small"
                x: 3
                y: 104
                width: parent.width - 6
                height: 2
                color: root.schemeValue("backgroundColorPanelL", root.textColor)
            }
        }
        Rectangle {
            objectName: "grille"
            x: 3
            y: 3
            width: 696
            height: root.state === "small" ? 27 : 105
            radius: 5
            color: root.schemeValue("gridBackgroundColor", Qt.darker(root.color, 1.3))

            FlatMesh {
                objectName: "grilleMesh"
                anchors.fill: parent
                color: root.schemeValue("gridForegroundColor", Qt.lighter(root.color, 1.6))
                source: root.state === "small"
                        ? "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x31.obj"
                        : "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x105.obj"
            }
            Rectangle {
                objectName: "technologyMark"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 9
                width: 8 * 3.38231 + 4
                height: 12
                radius: 2
                color: root.color

                FlatMesh {
                    anchors.centerIn: parent
                    width: 8 * 3.38231
                    height: 8
                    color: root.componentPresetsColor
                    source: "qrc:/AmporaColorSchemes/logos/resources/LOGO_Tavex_3-38231.obj"
                }
            }
        }
        Rectangle {
            objectName: "controlPanel"
            visible: root.state !== "small"
            width: parent.width - 187
            height: parent.height - 121
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2 + 56
            radius: 16
            border.color: root.schemeValue("outsideRectangleBorderColor", root.textColor)
            border.width: 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.schemeValue("backgroundColorPanelR", Qt.lighter(root.color, 1.2)) }
                GradientStop { position: 1; color: root.schemeValue("backgroundColorPanelL", Qt.lighter(root.color, 1.5)) }
            }
        }
        AmpSeparators {
            frame: root
            rightNextEdge: 14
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
                colorScheme: root.schemeValue("knobColorScheme", "chickenBlack")
                reflectionColor: root.schemeValue("backgroundColorPanelL", root.color)
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleL
            }
        }
        RadioButtonGroup {
            objectName: "gainModeSwitch"
            centerX: root.leftExpertX
            centerY: root.midCenterY - 18
            width: 50
            height: 36
            fontFamily: root.fontFamily
            fontSize: root.labelFontSize
            valueList: [
                { "displayValue": "I", "value": 0 },
                { "displayValue": "II", "value": 1 },
                { "displayValue": "III", "value": 2 }
            ]
            colorScheme: root.schemeValue("switchStyle", defaultIndicatorStyle)

            Binding on textColorScheme {
                when: root.schemeValue("buttonColorScheme", null) !== null
                value: root.schemeValue("buttonColorScheme", null)
            }
            qModule: root.qComponentUI
            param: root.param("gainMode")
        }
    }
}
