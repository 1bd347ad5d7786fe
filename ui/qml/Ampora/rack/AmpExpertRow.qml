import QtQuick 2.15
import "qrc:/Ampora"

// The power section of an amplifier family frame, drawn over the grille in
// the big view: the mains switch, VAC, Sag, Response and Bias, and the
// earlier-version mode button on the models that have one.
RackComponentStaticItem {
    id: row

    property var frame: null
    property string powerId: "Pw"
    property string vacId: "Var"
    property string sagId: "Sg"
    property string responseId: "Rsp"
    property string biasId: "Bi"
    property real responseX: frame ? frame.lastKnobCenterX - frame.knobSpacing : 0
    property real biasX: frame ? frame.lastKnobCenterX : 0
    property bool modeButtonShown: false
    property real modeButtonX: frame ? frame.lastKnobCenterX + 75 : 0
    property color modeButtonTextColor: "black"
    property var modeButtonColorScheme: frame ? frame.schemeValue("buttonColorScheme", undefined) : undefined
    readonly property color expertColor: frame ? frame.schemeValue("textColorExpert", frame.textColor) : "white"

    objectName: "rowExpert"
    leftMargin: 0
    rightMargin: 0
    height: 105
    visible: !!frame && frame.state === "big"

    PowerSupply {
        objectName: "powerSupply"
        rackComponent: row.frame
        parameterId: row.powerId
        centerX: row.frame ? row.frame.leftExpertX : 0
        centerY: row.frame ? row.frame.expertCenterY - 6 : 0
    }
    Repeater {
        objectName: "expertKnobs"
        model: row.frame ? [
            { "label": "VAC", "id": row.vacId, "x": row.frame.leftExpertX + row.frame.knobSpacing },
            { "label": "Sag", "id": row.sagId, "x": row.frame.leftExpertX + 2 * row.frame.knobSpacing },
            { "label": "Response", "id": row.responseId, "x": row.responseX },
            { "label": "Bias", "id": row.biasId, "x": row.biasX }
        ] : []

        KnobFlat {
            objectName: "expert_" + modelData.id
            centerX: modelData.x
            centerY: row.frame.expertCenterY - 8
            qModule: row.frame.qComponentUI
            param: row.frame.param(modelData.id)
            labelParameterName: modelData.label
            labelColor: row.expertColor
            indicatorColor: row.expertColor
            colorScheme: row.frame.schemeValue("knobColorScheme", "white")
        }
    }
    // Shown only on the models with an earlier-version mode; elsewhere it is
    // hidden and holds the inert parameter.
    TextButton {
        readonly property var modeParam: row.modeButtonShown && row.frame ? row.frame.param("R4I")
                                                                           : (row.frame ? row.frame.dummyParam : null)

        objectName: "R4I"
        visible: row.modeButtonShown
        x: row.modeButtonX - width / 2
        y: row.frame ? row.frame.expertCenterY - height / 2 - 8 : 0
        width: 57
        height: 14
        text: modeParam ? modeParam.name : ""
        param: modeParam
        colorScheme: row.modeButtonColorScheme
        textColor: row.modeButtonTextColor
        borderColor: row.expertColor
        borderWidth: 1
    }
}
