import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora/rack"

// The VE Dor's designed document on the real panel object of the M1 rack,
// with real mouse events: a drag on "Vol" is one undo step of the engine
// that the editor's undo takes back.
Item {
    id: window

    width: 800
    height: 700

    Rack {
        id: rack

        height: 400
    }

    TestCase {
        name: "AC30Panel"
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

        function ac30Panel() {
            const children = rack.componentColumn.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].qComponentUI && children[i].qComponentUI.name === "AC30")
                    return children[i].qComponentUI
            return null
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
