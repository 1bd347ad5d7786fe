import QtQuick 2.15
import "qrc:/Ampora"
import "qrc:/Ampora/rack"

// The generated default panel of a component without a designed panel:
// its parameters in their order, knobs for numbers and push buttons for
// switches. The main row shows the first nine from `firstKnobCenterX` in
// steps of `knobSpacing`; the tenth to eighteenth stand in the big row, so
// no parameter becomes unreachable; any further ones are logged once.
RackComponent {
    id: root

    readonly property int mainRowCount: 9
    readonly property int bigRowCount: 9
    readonly property var parameterIds: qComponentUI && qComponentUI.parameterIds ? qComponentUI.parameterIds : []
    readonly property var parameterKinds: qComponentUI && qComponentUI.parameterKinds ? qComponentUI.parameterKinds
                                                                                      : []
    readonly property var parameters: qComponentUI ? qComponentUI.parameters : ({})
    readonly property var mainIds: parameterIds.slice(0, mainRowCount)
    readonly property var bigIds: parameterIds.slice(mainRowCount, mainRowCount + bigRowCount)
    property bool reportedUnshown: false

    function param(id) {
        const p = parameters[id]
        return p ? p : dummyParam
    }
    function kindOf(index) {
        return index < parameterKinds.length ? parameterKinds[index] : "float"
    }

    useBigRow: bigIds.length > 0
    rowMid: rowMid
    color: "#3a3d42"
    textColor: "#e6e6e6"
    onParameterIdsChanged: {
        if (parameterIds.length > mainRowCount + bigRowCount && !reportedUnshown) {
            reportedUnshown = true
            console.warn((qComponentUI ? qComponentUI.name : "GeneratedComponentTemplate") + ": "
                         + (parameterIds.length - mainRowCount - bigRowCount) + " parameters have no place")
        }
    }

    Component {
        id: controlMaker

        Item {
            id: cell

            property string parameterId: ""
            property string kind: "float"
            property real centerX: 0
            property real centerY: 0

            Knob {
                objectName: "knob_" + cell.parameterId
                visible: cell.kind !== "bool"
                centerX: cell.centerX
                centerY: cell.centerY
                qModule: root.qComponentUI
                param: cell.kind !== "bool" ? root.param(cell.parameterId) : root.dummyParam
                labelColor: root.textColor
            }
            PushButton {
                objectName: "button_" + cell.parameterId
                visible: cell.kind === "bool"
                x: cell.centerX - width / 2
                y: cell.centerY - height / 2
                width: 22
                height: 22
                param: cell.kind === "bool" ? root.param(cell.parameterId) : root.dummyParam
            }
        }
    }

    RackComponentStaticItem {
        id: rowMid

        objectName: "rowMid"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        height: root.midHeight

        Repeater {
            objectName: "mainControls"
            model: root.mainIds

            Loader {
                sourceComponent: controlMaker
                onLoaded: {
                    item.parameterId = modelData
                    item.kind = root.kindOf(index)
                    item.centerX = root.firstKnobCenterX + (index - 1) * root.knobSpacing
                    item.centerY = root.midCenterY - 8
                }
            }
        }
    }

    RackComponentStaticItem {
        id: rowBig

        objectName: "rowBig"
        leftMargin: root.defaultRowLeftMargin
        rightMargin: root.componentButtonsWidth
        topMargin: root.midHeight
        height: root.bigHeight
        visible: root.state === "big"

        Repeater {
            objectName: "bigControls"
            model: root.bigIds

            Loader {
                sourceComponent: controlMaker
                onLoaded: {
                    item.parameterId = modelData
                    item.kind = root.kindOf(index + root.mainRowCount)
                    item.centerX = root.firstKnobCenterX + (index - 1) * root.knobSpacing
                    item.centerY = root.bigCenterY - 8
                }
            }
        }
    }
}
