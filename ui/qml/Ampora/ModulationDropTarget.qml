import QtQuick 2.15

// Takes modulator and macro assignments dragged onto a control. On entering
// it tells the drag source whether the drop would be accepted
// (`dropTarget`, `dropTargetValid`); a drop that is valid assigns the
// parameter through the source's panel object; leaving and every drop clear
// both flags. A drag whose source lacks the panel object is refused.
DropArea {
    id: root

    property var param: null
    readonly property bool validDropTarget: containsDrag && tracked.source !== null && tracked.valid

    // The panel object a component panel or parameter answers, or null.
    function callOr(object, method) {
        return (object && typeof object === "object" && typeof object[method] === "function")
            ? object[method]() || null : null
    }

    function hasKey(keys, key) {
        return !!keys && Array.prototype.indexOf.call(keys, key) >= 0
    }

    function isModulatorDrag(keys) {
        return hasKey(keys, "ModulatorDrag") || hasKey(keys, "ModulatorAssignmentDrag")
    }

    function isMacroDrag(keys) {
        return hasKey(keys, "MacroControlDrag") || hasKey(keys, "MacroControlAssignmentDrag")
    }

    // Whether an assignment from the panel `source` (the drag's
    // `dragSourceQComponentUI`) with the drag's `keys` may land on `param`.
    function isValidDrop(source, keys) {
        var p = root.param
        if (!p || typeof p !== "object" || !source || typeof source !== "object")
            return false
        var modulator = isModulatorDrag(keys)
        var macro = isMacroDrag(keys)
        if (!modulator && !macro)
            return false
        if (modulator && p.modulatable !== true)
            return false
        if (macro && p.controllable !== true)
            return false
        var component = callOr(p, "getQComponentUI")
        if (macro && component && component.name === "Macros")
            return false
        var sourceParent = callOr(source, "getParentQComponentUI")
        var parameterParent = callOr(component, "getParentQComponentUI")
        if (modulator && parameterParent !== sourceParent)
            return false
        if (macro && source.isContainer === true && source !== parameterParent)
            return false
        if (macro && source.isContainer !== true
                && !(parameterParent && parameterParent.name === "GlobalFx") && sourceParent !== parameterParent)
            return false
        return true
    }

    function clearFlags(source) {
        if (source && typeof source === "object") {
            source.dropTarget = false
            source.dropTargetValid = false
        }
    }

    function assign(source, keys) {
        var panel = source.dragSourceQComponentUI
        var macros = panel ? panel.macroControls : null
        if (hasKey(keys, "ModulatorDrag")) {
            if (typeof panel.assignModulator === "function")
                panel.assignModulator(root.param)
        } else if (hasKey(keys, "ModulatorAssignmentDrag")) {
            if (typeof panel.reassignModulator === "function")
                panel.reassignModulator(source.modulationParameterIndex, root.param)
        } else if (hasKey(keys, "MacroControlDrag")) {
            if (macros && typeof macros.assignParameterToSelectedControl === "function")
                macros.assignParameterToSelectedControl(root.param)
        } else if (hasKey(keys, "MacroControlAssignmentDrag")) {
            if (macros && typeof macros.updateSelectedAssignment === "function")
                macros.updateSelectedAssignment(root.param)
        }
    }

    function wellFormed(source, keys) {
        if (!source || typeof source !== "object" || !source.dragSourceQComponentUI)
            return false
        return !hasKey(keys, "ModulatorAssignmentDrag") || isFinite(Number(source.modulationParameterIndex))
    }

    anchors.fill: parent
    keys: ["ModulatorDrag", "ModulatorAssignmentDrag", "MacroControlDrag", "MacroControlAssignmentDrag"]

    onEntered: {
        var source = drag.source
        if (!wellFormed(source, drag.keys)) {
            clearFlags(source)
            tracked.source = null
            tracked.valid = false
            drag.accepted = false
            return
        }
        tracked.valid = isValidDrop(source.dragSourceQComponentUI, drag.keys)
        tracked.source = source
        source.dropTarget = true
        source.dropTargetValid = tracked.valid
    }
    onExited: {
        clearFlags(tracked.source)
        tracked.source = null
        tracked.valid = false
    }
    onDropped: {
        var source = drop.source
        if (wellFormed(source, drop.keys) && source.dropTargetValid === true
                && isValidDrop(source.dragSourceQComponentUI, drop.keys)) {
            assign(source, drop.keys)
            drop.accept()
        }
        clearFlags(source)
        clearFlags(tracked.source)
        tracked.source = null
        tracked.valid = false
    }

    QtObject {
        id: tracked

        property var source: null
        property bool valid: false
    }
}
