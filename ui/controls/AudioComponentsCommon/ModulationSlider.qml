// The modulation depth of a parameter, from -1 to 1, drawn as a bar from the
// centre. Its parameter is the depth parameter of the workspace's modulation
// map for (assignment source, panel, property); the workspace is not
// provided by this system, so the slider stays disabled and invisible and
// works on its placeholder. Every reference to the workspace is guarded.
import QtQuick 2.15

DraggableControl {
    id: root

    property var qModule: null
    property string modulationProperty: "undefinedProperty"
    property bool showValue: false
    property alias backgroundColor: background.color
    property alias borderColor: background.border.color
    property alias fillColor: fill.color
    readonly property real edge: 2
    readonly property real totalRange: width - 2 * edge

    function workspace() {
        return typeof qWorkspace !== "undefined" ? qWorkspace : null
    }

    function depthParameter() {
        var ws = workspace()
        if (!ws || !qModule || !ws.qModulatorRack || !ws.qModulationMap)
            return null
        var source = ws.qModulatorRack.assignmentSource
        if (!source)
            return null
        var depths = ws.qModulationMap.depthParameters
        return depths ? depths.parameter(source, qModule, modulationProperty) : null
    }

    width: 200
    height: 20
    visible: !!(enabled && workspace() && workspace().qModulatorRack
                && workspace().qModulatorRack.assignmentMode === true)
    mouseAreaEnabled: !!(enabled && qModule && depthParameter())
    param: enabled ? depthParameter() : null

    Rectangle {
        id: background

        anchors.fill: parent
        radius: 2
        color: "#FF242424"
        border.width: 1
        border.color: "#FF242424"
    }

    Rectangle {
        id: fill

        readonly property real depth: isFinite(root.activeParam.value)
                                      ? Math.max(-1, Math.min(1, root.activeParam.value)) : 0

        x: depth >= 0 ? root.width / 2 : root.width / 2 - width
        y: root.edge
        width: Math.abs(depth) * root.totalRange / 2
        height: Math.max(0, root.height - 2 * root.edge)
        radius: 1
        color: "#FFFFD500"
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height + 5
        visible: root.showValue
        font.pixelSize: 10
        text: root.activeParam.value
    }
}
