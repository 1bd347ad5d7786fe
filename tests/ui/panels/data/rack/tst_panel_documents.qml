import QtQuick 2.15
import QtTest 1.2
import com.velorine.ampora.Types 1.0
import "qrc:/Ampora/rack"

// The designed panel documents on the real panel objects of the M1 rack:
// each loads in the small, mid and big views without a warning, and with
// real mouse events a drag on the VE Dor's "Vol" is one undo step of the
// engine that the editor's undo takes back.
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

        function test_loadAll_data() {
            return [
                { tag: "AC30", heights: [39, 216, 216] },
                { tag: "RurudozAzaruzuRur", heights: [39, 85, 85] },
                { tag: "PresetVolumeComponent", heights: [39, 90, 90], fixed: QRackHeader.PresetVolume }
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
            // A fixed component starts hidden: switched on for the case.
            if (data.fixed !== undefined && !panelNamed(data.tag)) {
                switchedOn = data.fixed
                qRackHeader.showHideFixComponent(data.fixed)
            }
            tryVerify(() => panelNamed(data.tag) !== null, 2000, data.tag)
            const panel = panelNamed(data.tag)
            const mode = panel.viewMode
            const maker = Qt.createComponent(panelDocumentsFolder + data.tag + ".qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const doc = createTemporaryObject(maker, window, { qComponentUI: panel, width: 726, y: 420 })
            verify(doc)
            // A panel without a big view is tried in the small and mid views.
            for (const view of panel.hasBigUI ? [0, 1, 2] : [0, 1]) {
                panel.viewMode = view
                compare(doc.height, data.heights[view], "view " + view)
                wait(0)
            }
            panel.viewMode = mode
        }

        function test_dragOnVolumeIsOneUndoStep() {
            const panel = ac30Panel()
            verify(panel)
            const maker = Qt.createComponent(panelDocumentsFolder + "AC30.qml")
            compare(maker.status, Component.Ready, maker.errorString())
            const doc = createTemporaryObject(maker, window, { qComponentUI: panel, width: 726, y: 420 })
            verify(doc)
            const knob = findNamed(doc, "knob_Vol")
            verify(knob)
            const volume = panel.parameters["Vol"]
            const start = volume.normalizedValue
            compare(engineProbe.volume(), start)
            engineProbe.clearUndo()

            // 20 px up in four moves: ten steps of 1/200.
            const x = knob.width / 2, y = knob.height / 2
            mousePress(knob, x, y)
            for (let i = 1; i <= 4; ++i)
                mouseMove(knob, x, y - 5 * i, -1, Qt.LeftButton)
            mouseRelease(knob, x, y - 20)
            fuzzyCompare(volume.normalizedValue, start + 0.05, 1e-6)
            fuzzyCompare(engineProbe.volume(), start + 0.05, 1e-6)
            compare(engineProbe.undoCount(), 1)
            compare(engineProbe.undoName(), "Modify N Volume")

            verify(engineProbe.undo())
            compare(engineProbe.volume(), start)
        }
    }
}
