import QtQuick 2.15
import QtTest 1.2
import DragHelper 1.0
import "qrc:/Ampora"
import "qrc:/Ampora/rack"
import "qrc:/Ampora/controls"

// The frame base on stand-in panel objects, for what the real panels cannot
// be made to show: view modes outside 0 to 2, a frame without a big row,
// split nesting.
Item {
    id: window

    width: 800
    height: 400

    Component {
        id: panelMaker

        QtObject {
            property int viewMode: 1
            property bool selected: false
            property bool visible: true
            property int splitBaseDepth: 0
            property string displayName: "Stand-in"
            property string name: "StandIn"
            property string presetName: "Preset"
            property bool transitionsEnabled: false
            property string qmlPath: ""
            property bool canBeDragged: true
            function enableTransitions() { transitionsEnabled = true }
        }
    }

    Component {
        id: frameMaker

        RackComponent {
            rowMid: row

            RackComponentStaticItem {
                id: row

                height: 85
            }
        }
    }

    Flickable {
        id: behind

        x: 400
        width: 400
        height: 400
        contentHeight: 2000

        DialogPanel {
            id: dialog

            x: 50
            y: 50
            width: 300
            height: 200
        }
    }

    Item {
        id: modulatorArea

        property var rack: modulatorArea
        y: 250
        width: 380
        height: 150

        DraggableModulator {
            id: modulator

            x: 40
            y: 60
            keys: ["ModulatorDrag"]
            foregroundColor: "white"
            backgroundColor: "black"
        }
    }

    Component {
        id: viewMaker

        QComponentUIView { }
    }

    TestCase {
        name: "Frame"
        when: windowShown

        function frameFor(properties) {
            const panel = createTemporaryObject(panelMaker, window, properties || {})
            const frame = createTemporaryObject(frameMaker, window, { qComponentUI: panel })
            return [frame, panel]
        }

        function test_viewModes_data() {
            return [
                { tag: "small", mode: 0, state: "small", height: 39 },
                { tag: "mid", mode: 1, state: "mid", height: 85 },
                { tag: "big", mode: 2, state: "big", height: 145 },
                { tag: "seven", mode: 7, state: "small", height: 39 },
                { tag: "minus one", mode: -1, state: "small", height: 39 },
            ]
        }

        function test_viewModes(data) {
            const [frame, panel] = frameFor({ viewMode: data.mode })
            compare(frame.state, data.state)
            compare(frame.height, data.height)
            verify(panel.transitionsEnabled, "the frame enables the panel's transitions")
        }

        function test_noBigRowKeepsTheMidHeight() {
            const [frame, panel] = frameFor({ viewMode: 2 })
            frame.useBigRow = false
            compare(frame.state, "big")
            compare(frame.height, 85)
        }

        function test_splitDepthLines() {
            const [frame, panel] = frameFor({ splitBaseDepth: 2 })
            const lines = Array.from(frame.children).filter(c => c.width === 1 && c.height === frame.height + 2)
            compare(lines.length, 2)
            compare(lines[0].x, 704 + 22 + 2)
            compare(lines[1].x, 704 + 22 + 2 + 4)
            verify(Qt.colorEqual(lines[0].color, "#33eab5"))
            verify(Qt.colorEqual(lines[1].color, "#7e79ff"))
            panel.splitBaseDepth = 0
            compare(Array.from(frame.children).filter(c => c.width === 1 && c.height === frame.height + 2).length, 0)
        }

        function test_selectionColour() {
            const [frame, panel] = frameFor({})
            verify(!Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
            panel.selected = true
            verify(Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
        }

        // A missing panel document: the view loads the generated panel in
        // its place under the panel's name and logs that once, however many
        // views show the panel.
        function test_viewOfAMissingDocumentShowsTheGeneratedPanel() {
            const panel = createTemporaryObject(panelMaker, window)
            panel.qmlPath = "qrc:///Ampora/rack/NoSuchPanel.qml"
            ignoreWarning(new RegExp("NoSuchPanel\\.qml: No such file or directory"))
            ignoreWarning("Rack: the panel document qrc:///Ampora/rack/NoSuchPanel.qml could not be loaded; StandIn"
                          + " shows the generated panel")
            const view = createTemporaryObject(viewMaker, window, { qComponentUI: panel })
            tryCompare(view.loader, "status", Loader.Ready)
            verify(view.usesTemplate)
            verify(String(view.loader.source).endsWith("/rack/components/GeneratedComponentTemplate.qml"))
            verify(view.height > 0)
            compare(view.rackComponent.qComponentUI, panel)

            ignoreWarning(new RegExp("NoSuchPanel\\.qml: No such file or directory"))
            const again = createTemporaryObject(viewMaker, window, { qComponentUI: panel })
            tryCompare(again.loader, "status", Loader.Ready)
            verify(again.height > 0)
        }

        function test_dialogPanelKeepsTheWheel() {
            verify(dialog.implicitWidth >= 0)
            behind.contentY = 100
            mouseWheel(dialog, 150, 100, 0, -240)
            wait(50)
            compare(behind.contentY, 100)
            // Beside the dialog the wheel scrolls what lies behind.
            mouseWheel(behind, 20, 380, 0, -240)
            tryVerify(() => behind.contentY > 100)
        }

        function test_modulatorHandle() {
            const disc = Array.from(modulator.children).filter(c => c.objectName === "hoverDisc")[0]
            mouseMove(modulator, 15, 15)
            verify(modulator.isMouseOverAndDragEnabled)
            verify(disc.visible)
            mousePress(modulator, 15, 15)
            verify(modulator.dragging)
            verify(!editor.isComponentDragging, "a modulator drag is no component drag")
            mouseMove(modulator, 60, 40)
            mouseMove(modulator, 90, 50)
            verify(DragHelper.dragging)
            verify(modulator.dragItem.visible)
            modulator.dragItem.dropTarget = true
            verify(Array.from(modulator.dragItem.children).filter(c => c.objectName === "invalidDrop")[0].visible)
            modulator.dragItem.dropTarget = false
            mouseRelease(modulator, 90, 50)
            verify(!modulator.dragging)
            verify(!DragHelper.dragging)
            verify(!modulator.dragItem.visible)
            modulator.dragEnabled = false
            mouseMove(modulator, 16, 16)
            verify(!modulator.isMouseOverAndDragEnabled)
            modulator.dragEnabled = true
        }

        function test_frameWithoutPanel() {
            const frame = createTemporaryObject(frameMaker, window)
            compare(frame.state, "small")
            verify(frame.visible)
        }
    }
}
