import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/Ampora"

// The Tweed family head: large chicken-head knobs set by the panel on a
// rounded control panel, the tweed cloth over the whole face and the grille
// cloth above, and the power section over the grille in the big view.
RackComponentAmpLarge {
    id: root

    property var knobData: []
    property real panelRectangleMargin: 64
    property real knobOffsetX: 0
    readonly property real knobOffsetY: 4
    readonly property bool smallView: state === "small"
    // Twelve numbers, no ticks.
    readonly property QtObject scaleParameters: AmpScale {
        scaleColor: root.schemeValue("indicatorColor", root.textColor)
        fontFamily: root.fontFamilyRegular
        units: 0
        divisions: 0
        unitsLength: 0
        divisionsLength: 0
        offset: 3
        unitMarks: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"]
    }
    readonly property bool modeButtonShown: !!qComponentUI && qComponentUI.name === "Bassman"

    textColor: schemeValue("textColor", "black")
    color: schemeValue("backgroundColor", "#caa962")
    rowMid: rowMid
    firstKnobCenterX: 140
    knobSmallDistance: 50
    logoFixedHeight: smallView ? 13 : 30

    backgroundItem: Rectangle {
        objectName: "tweedBackground"
        width: root.backgroundWidth
        height: root.height
        color: root.color

        FlatMesh {
            objectName: "tweedTexture"
            anchors.fill: parent
            color: root.schemeValue("backgroundTextureColor", Qt.darker(root.color, 1.15))
            source: root.smallView ? "qrc:///Ampora/rack/components/resources/BG_TweedLux_704x39.obj"
                                   : "qrc:///Ampora/rack/components/resources/BG_TweedLux_704x216.obj"
        }
        Rectangle {
            objectName: "grille"
            x: 3
            y: 4
            width: 696
            height: root.smallView ? 31 : 105
            radius: 5
            color: root.schemeValue("grillBackgroundColor", Qt.darker(root.color, 1.4))

            FlatMesh {
                objectName: "grilleMesh"
                anchors.fill: parent
                color: root.schemeValue("grillTextureColor", root.schemeValue("grillColor", Qt.darker(root.color, 2)))
                source: root.smallView ? "qrc:///Ampora/rack/components/resources/GRILL_TweedLux_696x31.obj"
                                       : "qrc:///Ampora/rack/components/resources/GRILL_TweedLux_696x105.obj"
            }
        }
        Rectangle {
            objectName: "controlPanel"
            visible: !root.smallView
            x: root.panelRectangleMargin
            y: 118
            width: parent.width - 2 * root.panelRectangleMargin
            height: parent.height - 122
            radius: 16
            color: root.schemeValue("backgroundColorPanel", Qt.lighter(root.color, 1.1))
            border.color: "black"
            border.width: 1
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
                centerX: root.knobOffsetX + modelData.centerX
                centerY: root.knobOffsetY + root.midCenterY
                qModule: root.qComponentUI
                param: root.param(modelData.parameterId)
                labelParameterName: modelData.parameterName
                labelColor: root.textColor
                headScale: 1.6
                colorScheme: root.schemeValue("knobColorScheme", "chickenBlack")
                reflectionColor: root.schemeValue("backgroundColorPanel", root.color)
                scaleFile: "qrc:///AudioComponentsCommon/KnobScaleLinesNumbers.qml"
                scaleParameters: root.scaleParameters
            }
        }
        AmpExpertRow {
            frame: root
            modeButtonShown: root.modeButtonShown
            modeButtonTextColor: root.schemeValue("backgroundColorPanel", root.color)
        }
    }
}
