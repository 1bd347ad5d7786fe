import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"

Item {
    id: scene

    width: 600
    height: 400

    FakePanel { id: rackMacros; name: "Macros" }
    FakePanel { id: containerA; name: "Container"; isContainer: true }
    FakePanel { id: containerB; name: "Container"; isContainer: true }
    FakePanel { id: globalFx; name: "GlobalFx"; isContainer: true }
    FakePanel { id: topLevelPanel; name: "Amp" }
    FakePanel { id: panelInA; name: "Delay"; parentPanel: containerA }
    FakePanel { id: panelInB; name: "Reverb"; parentPanel: containerB }
    FakePanel { id: panelInFx; name: "Chorus"; parentPanel: globalFx }
    FakePanel { id: lfoTop; name: "LFO" }
    FakePanel { id: lfoInA; name: "LFO"; parentPanel: containerA }
    FakePanel { id: lfoInFx; name: "LFO"; parentPanel: globalFx }
    FakePanel { id: containerMacros; name: "Container"; isContainer: true; parentPanel: null }

    Component {
        id: paramMaker

        FakeParam { }
    }

    Component {
        id: knobMaker

        Knob {
            x: 300
            y: 200
        }
    }

    Component {
        id: tempoMaker

        TempoSync {
            x: 300
            y: 150
        }
    }

    Component {
        id: sourceMaker

        FakeDragSource {
            x: 20
            y: 20
        }
    }

    TestCase {
        name: "DropTargets"
        when: windowShown

        function knobFor(panel, properties) {
            var knob = createTemporaryObject(knobMaker, scene)
            var props = properties || {}
            props.component = panel
            knob.param = paramMaker.createObject(knob, props)
            return knob
        }

        function init() {
            var panels = [rackMacros, containerA, containerB, globalFx, topLevelPanel, panelInA, panelInB, panelInFx,
                          lfoTop, lfoInA, lfoInFx, containerMacros]
            for (var i = 0; i < panels.length; ++i)
                panels[i].calls = []
        }

        function test_validity_data() {
            var mod = ["ModulatorDrag"]
            var modMove = ["ModulatorAssignmentDrag"]
            var macro = ["MacroControlDrag"]
            var macroMove = ["MacroControlAssignmentDrag"]
            return [
                { tag: "modulator across containers", keys: mod, source: lfoInA, target: panelInB, valid: false },
                { tag: "modulator inside one container", keys: mod, source: lfoInA, target: panelInA, valid: true },
                { tag: "top modulator onto top panel", keys: mod, source: lfoTop, target: topLevelPanel,
                  valid: true },
                { tag: "top modulator into a container", keys: modMove, source: lfoTop, target: panelInA,
                  valid: false },
                { tag: "global fx modulator inside", keys: modMove, source: lfoInFx, target: panelInFx,
                  valid: true },
                { tag: "not modulatable", keys: mod, source: lfoInA, target: panelInA, modulatable: false,
                  valid: false },
                { tag: "macro ignores modulatable", keys: macro, source: rackMacros, target: topLevelPanel,
                  modulatable: false, valid: true },
                { tag: "rack macro into a container", keys: macro, source: rackMacros, target: panelInA,
                  valid: false },
                { tag: "rack macro onto global fx", keys: macroMove, source: rackMacros, target: panelInFx,
                  valid: true },
                { tag: "rack macro onto top panel", keys: macro, source: rackMacros, target: topLevelPanel,
                  valid: true },
                { tag: "macro onto the macros panel", keys: macro, source: rackMacros, target: rackMacros,
                  valid: false },
                { tag: "not controllable", keys: macro, source: rackMacros, target: topLevelPanel,
                  controllable: false, valid: false },
                { tag: "modulator ignores controllable", keys: mod, source: lfoTop, target: topLevelPanel,
                  controllable: false, valid: true },
                { tag: "container macro inside", keys: macro, source: containerA, target: panelInA, valid: true },
                { tag: "container macro outside", keys: macroMove, source: containerA, target: topLevelPanel,
                  valid: false },
                { tag: "container macro into another container", keys: macro, source: containerA,
                  target: panelInB, valid: false },
                { tag: "unknown key", keys: ["Something"], source: lfoTop, target: topLevelPanel, valid: false },
                { tag: "no source", keys: mod, source: null, target: topLevelPanel, valid: false }
            ]
        }

        function test_validity(data) {
            var props = {}
            if (data.modulatable !== undefined)
                props.modulatable = data.modulatable
            if (data.controllable !== undefined)
                props.controllable = data.controllable
            var knob = knobFor(data.target, props)
            compare(knob.dropTarget.isValidDrop(data.source, data.keys), data.valid)
        }

        function test_noParameterIsNeverValid() {
            var knob = createTemporaryObject(knobMaker, scene)
            verify(!knob.dropTarget.isValidDrop(lfoTop, ["ModulatorDrag"]))
        }

        // Drags the source by the mouse onto the knob's centre and returns
        // the point it was released at.
        function dragOnto(source, knob) {
            var start = source.mapToItem(scene, 5, 5)
            var target = knob.mapToItem(scene, knob.width / 2, knob.height / 2)
            mousePress(scene, start.x, start.y)
            // The mouse area's drag starts with the first move; the item
            // follows the moves after it.
            mouseMove(scene, start.x, start.y + 1, -1, Qt.LeftButton)
            var steps = 10
            for (var i = 1; i <= steps; ++i)
                mouseMove(scene, start.x + (target.x - start.x) * i / steps,
                          start.y + (target.y - start.y) * i / steps, -1, Qt.LeftButton)
            last = target
            // The drag's moves reach the drop areas through posted events.
            wait(0)
        }

        property point last

        function release(source) {
            mouseRelease(scene, last.x, last.y)
        }

        function test_acceptedKeysCallTheirMethod_data() {
            return [
                { tag: "ModulatorDrag", keys: ["ModulatorDrag"], panel: lfoTop, method: "assignModulator" },
                { tag: "ModulatorAssignmentDrag", keys: ["ModulatorAssignmentDrag"], panel: lfoTop,
                  method: "reassignModulator" },
                { tag: "MacroControlDrag", keys: ["MacroControlDrag"], panel: rackMacros,
                  method: "assignParameterToSelectedControl" },
                { tag: "MacroControlAssignmentDrag", keys: ["MacroControlAssignmentDrag"], panel: rackMacros,
                  method: "updateSelectedAssignment" }
            ]
        }

        function test_acceptedKeysCallTheirMethod(data) {
            var knob = knobFor(topLevelPanel)
            var source = createTemporaryObject(sourceMaker, scene,
                                               { "dragSourceQComponentUI": data.panel, "dragKeys": data.keys })
            dragOnto(source, knob)
            verify(source.dropTarget)
            verify(source.dropTargetValid)
            verify(knob.dropTarget.validDropTarget)
            verify(knob.modulationIndicator.visible)
            compare(String(knob.modulationIndicator.outlineColor), "#2a96ea")
            // A mere hover shows no marker.
            verify(!knob.modulationIndicator.marker.visible)
            release(source)
            compare(data.panel.calls.length, 1)
            compare(data.panel.calls[0].method, data.method)
            verify(data.panel.calls[0].param === knob.param)
            if (data.method === "reassignModulator")
                compare(data.panel.calls[0].index, 2)
            verify(!source.dropTarget)
            verify(!source.dropTargetValid)
            verify(!knob.modulationIndicator.visible)
        }

        function test_refusedDropCallsNothing() {
            var knob = knobFor(panelInB, { "modulatable": false })
            var source = createTemporaryObject(sourceMaker, scene, { "dragSourceQComponentUI": lfoInA })
            dragOnto(source, knob)
            verify(source.dropTarget)
            verify(!source.dropTargetValid)
            verify(!knob.modulationIndicator.visible)
            release(source)
            compare(lfoInA.calls.length, 0)
            verify(!source.dropTarget)
            verify(!source.dropTargetValid)
        }

        function test_leavingClearsTheFlags() {
            var knob = knobFor(topLevelPanel)
            var source = createTemporaryObject(sourceMaker, scene, { "dragSourceQComponentUI": lfoTop })
            dragOnto(source, knob)
            verify(source.dropTargetValid)
            mouseMove(scene, 100, 100, -1, Qt.LeftButton)
            wait(0)
            last = Qt.point(100, 100)
            verify(!source.dropTarget)
            verify(!source.dropTargetValid)
            verify(!knob.dropTarget.validDropTarget)
            release(source)
            compare(lfoTop.calls.length, 0)
        }

        // The lower 15 pixels of the tempo control take the mode parameter.
        function test_tempoSyncModeDrop() {
            var tempo = createTemporaryObject(tempoMaker, scene)
            tempo.numeratorParam = paramMaker.createObject(tempo, { "component": topLevelPanel, "name": "n" })
            tempo.denominatorParam = paramMaker.createObject(tempo, { "component": topLevelPanel, "name": "d" })
            tempo.modeParam = paramMaker.createObject(tempo, { "component": topLevelPanel, "name": "m" })
            var source = createTemporaryObject(sourceMaker, scene, { "dragSourceQComponentUI": lfoTop })
            var start = source.mapToItem(scene, 5, 5)
            var target = tempo.mapToItem(scene, 30, tempo.height - 5)
            mousePress(scene, start.x, start.y)
            mouseMove(scene, start.x, start.y + 1, -1, Qt.LeftButton)
            for (var i = 1; i <= 10; ++i)
                mouseMove(scene, start.x + (target.x - start.x) * i / 10, start.y + (target.y - start.y) * i / 10, -1,
                          Qt.LeftButton)
            wait(0)
            verify(tempo.modeIndicator.visible)
            verify(!tempo.numeratorIndicator.visible)
            mouseRelease(scene, target.x, target.y)
            compare(lfoTop.calls.length, 1)
            verify(lfoTop.calls[0].param === tempo.modeParam)
        }

        function test_dragWithoutPanelIsRefused() {
            var knob = knobFor(topLevelPanel)
            var source = createTemporaryObject(sourceMaker, scene, { "dragSourceQComponentUI": null })
            source.dropTarget = true
            source.dropTargetValid = true
            dragOnto(source, knob)
            verify(!source.dropTarget)
            verify(!source.dropTargetValid)
            verify(!knob.modulationIndicator.visible)
            release(source)
            verify(!source.dropTarget)
            verify(!source.dropTargetValid)
        }
    }
}
