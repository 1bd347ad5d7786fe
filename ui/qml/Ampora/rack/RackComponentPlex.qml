import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/Ampora"

// The Plex family head: brushed knobs for the two volumes, the tone stack
// and presence on a rounded control panel under a basket-weave grille, two
// hairlines between the knob groups, the power section over the grille in
// the big view.
RackComponentAmpLarge {
    id: root

    property real separatorHeight: 76
    property real separatorWidth: 0.5
    property color separatorColor: textColor
    property real separatorY: 128
    property var knobData: [
        { "parameterName": "Volume I", "parameterId": "V1", "knobWidth": knobM, "centerX": knobCenterXs[0] },
        { "parameterName": "Volume II", "parameterId": "V2", "knobWidth": knobM, "centerX": knobCenterXs[1] },
        { "parameterName": "Bass", "parameterId": "B", "knobWidth": knobS, "centerX": knobCenterXs[2] },
        { "parameterName": "Mid", "parameterId": "M", "knobWidth": knobS, "centerX": knobCenterXs[3] },
        { "parameterName": "Treble", "parameterId": "T", "knobWidth": knobS, "centerX": knobCenterXs[4] },
        { "parameterName": "Presence", "parameterId": "Pr", "knobWidth": knobS, "centerX": knobCenterXs[5] }
    ]
    readonly property QtObject scaleL: AmpScale {
        scaleColor: root.textColor
        fontFamily: root.fontFamilyRegular
    }
    readonly property bool modeButtonShown: !!qComponentUI && qComponentUI.name === "Plexi"

    textColor: schemeValue("textColor", "white")
    color: schemeValue("backgroundColor", "#1a1a1a")
    componentPresetsColor: schemeValue("backgroundColorPanel", textColor)
    rowMid: rowMid
    firstKnobCenterX: 140
    knobSmallDistance: 42
    knobLayout: [knobM, "spaceS", knobM, "spaceL", knobS, "spaceS", knobS, "spaceS", knobS, "spaceL", knobS]

    backgroundItem: Rectangle {
        objectName: "plexBackground"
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
            color: root.schemeValue("grillRectangleOutsideColor", root.color)
            border.color: root.schemeValue("backgroundColorPanel", root.textColor)
            border.width: 2
        }
        Rectangle {
            objectName: "grille"
            x: 3
            y: 3
            width: 696
            height: root.state === "small" ? 31 : 105
            radius: 5
            color: root.schemeValue("grillRectangleColor", Qt.darker(root.color, 1.3))

            FlatMesh {
                objectName: "grilleMesh"
                anchors.fill: parent
                color: root.schemeValue("grillRectangleMeshColor", Qt.lighter(root.color, 1.6))
                source: root.state === "small"
                        ? "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x31.obj"
                        : "qrc:///Ampora/rack/components/resources/GRILL_Lead800MK2_696x105.obj"
            }
        }
        Rectangle {
            objectName: "controlPanel"
            visible: root.state !== "small"
            x: 64
            y: 118
            width: parent.width - 128
            height: parent.height - 122
            radius: 16
            color: root.schemeValue("backgroundColorPanel", Qt.lighter(root.color, 1.3))
            border.color: root.schemeValue("grillOutsideRectangle", root.textColor)
            border.width: 1
        }
        AmpSeparators {
            frame: root
            leftKnob: 1
            leftEdge: 21
            rightKnob: 4
            rightEdge: 14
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

            Knob {
                objectName: "knob_" + modelData.parameterId
                width: modelData.knobWidth
                height: width
                centerX: modelData.centerX
                centerY: root.midCenterY + 5
                qModule: root.qComponentUI
                param: root.param(modelData.parameterId)
                labelParameterName: modelData.parameterName
                labelColor: root.textColor
                labelOffset: 33
                colorScheme: "jump"
                style: "brushed"
                rimWidth: 2
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleL
            }
        }
        AmpExpertRow {
            frame: root
            modeButtonShown: root.modeButtonShown
            modeButtonTextColor: root.color
            modeButtonColorScheme: root.schemeValue("buttonColorScheme", undefined)
        }
    }
}
