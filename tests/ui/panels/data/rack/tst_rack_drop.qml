import QtQuick 2.15
import QtTest 1.2
import DragHelper 1.0
import com.velorine.ampora.Types 1.0
import "qrc:/Ampora/rack"

// Drag and drop over the rack of the M1 rack: which view a drag targets and
// on which side, by drag kind and pointer height, and what each drop asks
// of the rack. Drags are made by a drag item whose keys, data and source
// the cases choose.
Item {
    id: window

    width: 800
    height: 760

    Rack {
        id: rack

        height: 700
    }

    // A browser tile, a browser preset, or a foreign drag without source.
    Item {
        id: dragger

        property var draggedQComponentUI: undefined
        property bool draggedItemIsOutside: false

        width: 100
        height: 40
        Drag.hotSpot.x: 0
        Drag.hotSpot.y: 0
    }

    DropArea {
        anchors.fill: parent
        z: -5
    }

    TestCase {
        name: "Drop"
        when: windowShown

        // The column lays its views out when it is polished, before the
        // next frame: cases wait for that after changing view heights.
        function settle() {
            tryVerify(() => !isPolishScheduled(rack.componentColumn))
            wait(0)
        }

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

        function views() {
            const list = []
            const children = rack.componentColumn.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].qComponentUI && children[i].visible && children[i].height > 0)
                    list.push(children[i])
            }
            return list
        }

        function userViews() {
            return views().filter(v => !v.qComponentUI.isFix)
        }

        function startDrag(keys, data, source) {
            dragger.Drag.keys = keys
            dragger.Drag.mimeData = data
            dragger.Drag.source = source
            dragger.x = 300
            dragger.y = 2
            dragger.Drag.active = true
        }

        function moveTo(x, y) {
            dragger.x = x
            dragger.y = y
            wait(0)
        }

        function endDrag(drop) {
            if (drop)
                dragger.Drag.drop()
            else
                dragger.Drag.cancel()
            dragger.Drag.active = false
            dragger.Drag.source = dragger
        }

        function initTestCase() {
            // Two user panels at least (the rack cases may have removed one).
            while (userViews().length < 2)
                qRack.insertComponent(38000, userViews()[0].qComponentUI, QRack.InsertAfter)
            settle()
        }

        function init() {
            qRack.resetComponentSelection()
            rackProbe.reset()
        }

        // Over the first user panel at a fraction of its height.
        function test_1_sidesByKindAndHeight_data() {
            const panel = ["ComponentDrag"]
            const tile = ["application/x-component-name"]
            return [
                { tag: "panel, upper quarter", keys: panel, at: 0.25, direction: QRack.InsertBefore },
                { tag: "panel, middle", keys: panel, at: 0.55, direction: QRack.InsertAfter },
                { tag: "panel, lower quarter", keys: panel, at: 0.75, direction: QRack.InsertAfter },
                { tag: "tile, upper fifth", keys: tile, at: 0.2, direction: QRack.InsertBefore },
                { tag: "tile, middle", keys: tile, at: 0.5, direction: QRack.Replace },
                { tag: "tile, lower fifth", keys: tile, at: 0.85, direction: QRack.InsertAfter },
            ]
        }

        function test_1_sidesByKindAndHeight(data) {
            const list = userViews()
            verify(list.length >= 2)
            const target = list[0]
            const source = data.keys[0] === "ComponentDrag"
                           ? { width: 726, height: 40, draggedQComponentUI: list[1].qComponentUI,
                               draggedItemIsOutside: false }
                           : dragger
            const mime = data.keys[0] === "ComponentDrag" ? {} : { "application/x-component-name": "VE Dor" }
            startDrag(data.keys, mime, source === dragger ? dragger : dragger)
            dragger.draggedQComponentUI = data.keys[0] === "ComponentDrag" ? list[1].qComponentUI : undefined
            const p = target.mapToItem(rack, 200, target.height * data.at)
            moveTo(p.x, p.y)
            compare(DragHelper.dropTargetComponent, target)
            compare(target.draggedItemInsertDirection, data.direction)
            endDrag(false)
            compare(target.draggedItemInsertDirection, QRack.None)
            compare(DragHelper.dropTargetComponent, null)
            dragger.draggedQComponentUI = undefined
        }

        function test_2_belowTheLastPanelTargetsIt() {
            const list = views()
            const last = list[list.length - 1]
            startDrag(["application/x-component-name"], { "application/x-component-name": "VE Dor" }, dragger)
            const p = last.mapToItem(rack, 200, last.height + 60)
            moveTo(p.x, p.y)
            if (last.qComponentUI.isFix) {
                // A fixed component that takes nothing while the rack holds
                // user components gives no target.
                compare(DragHelper.dropTargetComponent, null)
            } else {
                compare(DragHelper.dropTargetComponent, last)
                compare(last.draggedItemInsertDirection, QRack.InsertAfter)
            }
            endDrag(false)
        }

        // A drop as the drop area receives it from a drag with data.
        function fakeDrop(source, data) {
            return {
                source: source,
                keys: Object.keys(data),
                formats: Object.keys(data),
                hasUrls: data["text/uri-list"] !== undefined,
                urls: data["text/uri-list"] !== undefined ? data["text/uri-list"].split("\n") : [],
                getDataAsString: function(format) { return data[format] || "" }
            }
        }

        function test_3_dropsWithoutTarget() {
            compare(DragHelper.dropTargetComponent, null)
            const preset = { "application/x-component-preset-name": "Clean",
                             "application/x-component-preset-bank": "Factory",
                             "application/x-component-preset-componentId": "38000" }
            verify(rack.dropArea.handleDrop(fakeDrop(dragger, preset)))
            compare(rackProbe.request, "append 38000 Clean Factory")

            rackProbe.reset()
            const tile = { "application/x-component-name": "VE Dor" }
            verify(!rack.dropArea.handleDrop(fakeDrop(dragger, tile)),
                   "a tile without target goes nowhere while the rack holds components")
            compare(rackProbe.request, "")
        }

        function test_4_dropWithoutSourceHandsOverTheFiles() {
            verify(rack.dropArea.handleDrop(fakeDrop(null, { "text/uri-list": "file:///tmp/a,b.vaqr" })))
            compare(rackProbe.droppedFiles, "file:///tmp/a%2Cb.vaqr")
            rackProbe.reset()
            verify(rack.dropArea.handleDrop(fakeDrop(null, { "text/uri-list": "file:///tmp/x.vaqr\nfile:///tmp/y,z.wav" })))
            compare(rackProbe.droppedFiles, "file:///tmp/x.vaqr,file:///tmp/y%2Cz.wav")
        }

        function test_5_foreignDragsAreRefused_data() {
            return [
                { tag: "remote URL", drag: fakeDrop(null, { "text/uri-list": "https://example.org/x.vaqr" }), taken: false },
                { tag: "plain text", drag: fakeDrop(null, { "text/plain": "hello" }), taken: false },
                { tag: "local file", drag: fakeDrop(null, { "text/uri-list": "file:///tmp/x.vaqr" }), taken: true },
                { tag: "browser tile", drag: fakeDrop(dragger, { "application/x-component-name": "VE Dor" }), taken: true },
            ]
        }

        function test_5_foreignDragsAreRefused(data) {
            compare(rack.dropArea.acceptable(data.drag), data.taken)
        }

        function test_6_panelDropMovesTheSelection() {
            const list = userViews()
            mouseClick(list[1], 60, 20)
            verify(list[1].qComponentUI.selected)
            dragger.draggedQComponentUI = list[1].qComponentUI
            startDrag(["ComponentDrag"], {}, dragger)
            const p = list[0].mapToItem(rack, 200, 5)
            moveTo(p.x, p.y)
            compare(list[0].draggedItemInsertDirection, QRack.InsertBefore)
            endDrag(true)
            compare(rackProbe.request, "move " + list[0].qComponentUI.name + " " + QRack.InsertBefore)
            dragger.draggedQComponentUI = undefined
        }

        function test_7_emptyRackAndFixedTargets() {
            qRackHeader.clearRack()
            tryVerify(() => userViews().length === 0)
            // Each fixed component takes a drag where its own answer says,
            // whatever the pointer's height; one that takes nothing is no
            // target.
            const fixed = views().filter(v => v.qComponentUI.isFix)
            verify(fixed.length > 0)
            for (const view of fixed) {
                const accepts = view.qComponentUI.acceptsInsertedComponents()
                const expected = accepts === QComponentUI.AcceptsInsertedComponentsBefore ? QRack.InsertBefore
                               : accepts === QComponentUI.AcceptsInsertedComponentsAfter ? QRack.InsertAfter
                               : QRack.None
                for (const at of [0.1, 0.5, 0.9]) {
                    startDrag(["application/x-component-name"], {}, dragger)
                    const p = view.mapToItem(rack, 200, view.height * at)
                    moveTo(p.x, p.y)
                    compare(DragHelper.dropTargetComponent, expected === QRack.None ? null : view)
                    compare(view.draggedItemInsertDirection, expected)
                    endDrag(false)
                }
            }
            // A tile without target goes in when only fixed components are left.
            rackProbe.reset()
            verify(rack.dropArea.handleDrop(fakeDrop(dragger, { "application/x-component-name": "VE Dor" })))
            compare(rackProbe.request, "insert 38000 null " + QRack.InsertAfter + "  ")
        }

        function test_8_emptyRackLine() {
            qRackHeader.clearRack()
            for (const view of views()) {
                if (view.qComponentUI.name === "GlobalFx")
                    qRackHeader.showHideFixComponent(QRackHeader.MasterFX)
            }
            tryCompare(qRack, "rowCount", 0)
            const line = findNamed(rack, "emptyRackInsertionLine")
            verify(!line.visible)
            editor.setDragMouseCursor()
            verify(line.visible)
            compare(line.height, 2)
            compare(line.border.width, 2)
            verify(!findNamed(rack, "topShadow").visible, "an empty rack shows no shadow")
            editor.setStandardMouseCursor()
            verify(!line.visible)
        }
    }
}
