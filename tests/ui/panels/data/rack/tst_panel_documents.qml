import QtQuick 2.15
import QtTest 1.2
import com.velorine.ampora.Types 1.0
import "qrc:/Ampora/rack"

// The designed panel documents on the real panel objects of the M1 rack:
// each loads in the small, mid and big views without a warning. With real
// mouse events: a drag on the VE Dor's "Vol" is one undo step of the
// engine that the editor's undo takes back, Ctrl+click and a double click
// put it back, the cabinet's A/B switch answers either caption and its
// carets step "Cab" with the name following; host automation turns a knob
// at the next poll to the look a drag to the same value gives.
Item {
    id: window

    width: 800
    height: 700

    Rack {
        id: rack

        height: 400
    }

    TestCase {
        name: "PanelDocuments"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function panelNamed(name) {
            const children = rack.componentColumn.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].qComponentUI && children[i].qComponentUI.name === name)
                    return children[i].qComponentUI
            return null
        }

        function ac30Panel() {
            return panelNamed("AC30")
        }

        function shownPanels() {
            const panels = []
            const children = rack.componentColumn.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].qComponentUI)
                    panels.push(children[i].qComponentUI)
            return panels
        }

        // Every landed panel document: the designed ones on the M1 rack's
        // panels and the preset volume, and the generated template on each
        // fixed component that has no panel of its own, switched on in the
        // header for its case (none of them has more than nine parameters,
        // so none shows a big row).
        function test_loadAll_data() {
            return [
                { tag: "AC30", heights: [39, 216, 216] },
                { tag: "RurudozAzaruzuRur", heights: [39, 85, 85] },
                { tag: "PresetVolumeComponent", heights: [39, 90, 90], fixed: QRackHeader.PresetVolume },
                { tag: "template on the tuner", heights: [39, 85, 85], fixed: QRackHeader.Tuner, generated: true },
                { tag: "template on the metronome", heights: [39, 85, 85], fixed: QRackHeader.Metronome,
                  generated: true },
                { tag: "template on tape deck 1", heights: [39, 85], fixed: QRackHeader.TapeDeck1, generated: true },
                { tag: "template on tape deck 2", heights: [39, 85], fixed: QRackHeader.TapeDeck2, generated: true }
            ]
        }

        // A fixed component switched on for a case is switched off again,
        // whatever the case's outcome: the rack is shared by every file.
        property var switchedOn: undefined

        function cleanup() {
            if (switchedOn !== undefined)
                qRackHeader.showHideFixComponent(switchedOn)
            switchedOn = undefined
        }

        function test_loadAll(data) {
            let panel = panelNamed(data.tag)
            // A fixed component starts hidden: switched on for the case; its
            // panel is the one that appears.
            if (data.fixed !== undefined && !panel) {
                const before = shownPanels()
                switchedOn = data.fixed
                qRackHeader.showHideFixComponent(data.fixed)
                tryVerify(() => shownPanels().length > before.length, 2000, data.tag)
                panel = shownPanels().filter(p => before.indexOf(p) < 0)[0]
            }
            verify(panel, data.tag)
            if (data.generated)
                compare(panel.qmlPath.split("/").pop(), "GeneratedComponentTemplate.qml", panel.name)
            const doc = documentOn(panel)
            const mode = panel.viewMode
            // A panel without a big view is tried in the small and mid views.
            for (const view of panel.hasBigUI ? [0, 1, 2] : [0, 1]) {
                panel.viewMode = view
                compare(doc.height, data.heights[view], panel.name + " view " + view)
                wait(0)
            }
            panel.viewMode = mode
        }

        // The panel's own document (from the source tree) on it, below the
        // rack.
        function documentOn(panel) {
            const maker = Qt.createComponent(panelDocumentsFolder + panel.qmlPath.split("/").pop())
            compare(maker.status, Component.Ready, maker.errorString())
            const doc = createTemporaryObject(maker, window, { qComponentUI: panel, width: 726, y: 420 })
            verify(doc, panel.name)
            return doc
        }

        function loadDocument(name) {
            const panel = panelNamed(name)
            verify(panel, name)
            return documentOn(panel)
        }

        // A drag of `distance` px up in four moves (2 px per 1/200).
        function dragUp(knob, distance) {
            const x = knob.width / 2, y = knob.height / 2
            mousePress(knob, x, y)
            for (let i = 1; i <= 4; ++i)
                mouseMove(knob, x, y - distance / 4 * i, -1, Qt.LeftButton)
            mouseRelease(knob, x, y - distance)
        }

        function test_dragOnVolumeIsOneUndoStep() {
            const panel = ac30Panel()
            const knob = findNamed(loadDocument("AC30"), "knob_Vol")
            verify(knob)
            const volume = panel.parameters["Vol"]
            const start = volume.normalizedValue
            compare(engineProbe.volume(), start)
            engineProbe.clearUndo()

            dragUp(knob, 20)
            fuzzyCompare(volume.normalizedValue, start + 0.05, 1e-6)
            fuzzyCompare(engineProbe.volume(), start + 0.05, 1e-6)
            compare(engineProbe.undoCount(), 1)
            compare(engineProbe.undoName(), "Modify N Volume")

            verify(engineProbe.undo())
            compare(engineProbe.volume(), start)
        }

        function test_clickPutsTheKnobBack_data() {
            return [
                { tag: "Ctrl+click: the default", doubleClick: false, target: "valueDefault" },
                { tag: "double click: the preset's value", doubleClick: true, target: "valuePreset" }
            ]
        }

        function test_clickPutsTheKnobBack(data) {
            const panel = ac30Panel()
            const knob = findNamed(loadDocument("AC30"), "knob_Vol")
            verify(knob)
            const volume = panel.parameters["Vol"]
            const start = volume.value
            dragUp(knob, 40)
            const moved = volume.value
            verify(Math.abs(moved - volume[data.target]) > 0.01, "the drag moved it off " + data.target)
            engineProbe.clearUndo()

            if (data.doubleClick)
                mouseDoubleClickSequence(knob, knob.width / 2, knob.height / 2)
            else
                mouseClick(knob, knob.width / 2, knob.height / 2, Qt.LeftButton, Qt.ControlModifier)
            fuzzyCompare(volume.value, volume[data.target], 1e-6)
            fuzzyCompare(engineProbe.value("AC30", "Vol"), volume[data.target], 1e-6)
            compare(engineProbe.undoCount(), 1)

            verify(engineProbe.undo())
            fuzzyCompare(engineProbe.value("AC30", "Vol"), moved, 1e-6)
            volume.value = start
        }

        function test_variationSwitchTogglesFromEitherCaption() {
            const name = "RurudozAzaruzuRur"
            const variation = findNamed(loadDocument(name), "variationSwitch")
            verify(variation && variation.visible)
            const start = engineProbe.value(name, "V")
            // "A" is entry0 and "B" entry1; each click turns the switch over.
            for (const caption of ["entry0", "entry1", "entry1", "entry0"]) {
                const before = engineProbe.value(name, "V")
                mouseClick(findNamed(variation, caption))
                compare(engineProbe.value(name, "V"), before ? 0 : 1, caption)
                compare(panelNamed(name).parameters["V"].value ? 1 : 0, before ? 0 : 1, caption)
            }
            compare(engineProbe.value(name, "V"), start)
        }

        function test_caretsStepTheCabinetAndTheNameFollows() {
            const name = "RurudozAzaruzuRur"
            const panel = panelNamed(name)
            const doc = loadDocument(name)
            const label = findNamed(doc, "cabinetLabel")
            verify(label)
            const start = engineProbe.value(name, "Cab")
            const startName = label.text
            verify(startName !== "")
            let expected = start
            const names = []
            for (const step of [{ caret: "nextCabinet", by: 1 }, { caret: "prevCabinet", by: -1 },
                                { caret: "prevCabinet", by: -1 }, { caret: "nextCabinet", by: 1 }]) {
                mouseClick(findNamed(doc, step.caret))
                expected = (expected + step.by + 23) % 23
                compare(engineProbe.value(name, "Cab"), expected, step.caret)
                compare(label.text, panel.cabinet, step.caret)
                names.push(label.text)
            }
            verify(names[0] !== startName && names[2] !== startName, names.join(", "))
            compare(names[1], startName)
            compare(names[3], startName)
        }

        function test_automationTurnsTheKnobAsADragDoes() {
            const panel = ac30Panel()
            const knob = findNamed(loadDocument("AC30"), "knob_Tb")
            verify(knob)
            const treble = panel.parameters["Tb"]
            const start = treble.value
            dragUp(knob, 20)
            const dragged = treble.value
            verify(dragged !== start)
            // The grabs are of the whole window (the test's grab crops an
            // item by its position in its parent): the pointer is moved off
            // the knob and its value label has gone.
            mouseMove(window, 1, 1)
            wait(700)
            waitForRendering(window)
            const afterDrag = grabImage(window)

            engineProbe.automate("AC30", "Tb", start)
            engineProbe.poll("AC30")
            compare(treble.value, start)
            wait(700)
            waitForRendering(window)
            verify(!grabImage(window).equals(afterDrag), "the knob turned back")

            engineProbe.automate("AC30", "Tb", dragged)
            compare(treble.value, start, "nothing reaches the knob before the poll")
            engineProbe.poll("AC30")
            compare(treble.value, dragged)
            wait(700)
            waitForRendering(window)
            verify(grabImage(window).equals(afterDrag), "the automated knob looks as the dragged one")
            engineProbe.automate("AC30", "Tb", start)
            engineProbe.poll("AC30")
        }
    }
}
