import QtQuick 2.15

// A component panel object with the members the drop target calls; it
// records the calls it receives.
QtObject {
    id: panel

    property string name: "Panel"
    property bool isContainer: false
    property var parentPanel: null
    property var calls: []
    property QtObject macroControls: QtObject {
        function assignParameterToSelectedControl(param) {
            panel.record("assignParameterToSelectedControl", param)
        }

        function updateSelectedAssignment(param) {
            panel.record("updateSelectedAssignment", param)
        }
    }

    function record(method, param, index) {
        var list = calls.slice()
        list.push({ "method": method, "param": param, "index": index })
        calls = list
    }

    function getParentQComponentUI() {
        return parentPanel
    }

    function assignModulator(param) {
        record("assignModulator", param)
    }

    function reassignModulator(index, param) {
        record("reassignModulator", param, index)
    }
}
