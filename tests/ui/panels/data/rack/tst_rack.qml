import QtQuick 2.15
import QtTest 1.2
import DragHelper 1.0
import com.velorine.ampora.Types 1.0
import "qrc:/Ampora/rack"

// The rack view over the M1 rack (VE Dor with its cabinet): the column of
// component views with their frames, selection, the remove gesture, the
// rack's own clicks and the header.
Item {
    id: window

    width: 800
    height: 760

    Column {
        RackHeader {
            id: header

            width: 768
        }
        Rack {
            id: rack

            height: 700
        }
    }

    Component {
        id: emptyView

        QComponentUIView { }
    }

    SignalSpy {
        id: scrollToTopSpy

        target: header
        signalName: "scrollToTop"
    }

    TestCase {
        name: "Rack"
        when: windowShown

        // The column lays its views out when it is polished, before the
        // next frame: cases wait for that after changing view heights.
        function settle() {
            tryVerify(() => !isPolishScheduled(rack.componentColumn))
            wait(0)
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

        function userViews() {
            return views().filter(v => !v.qComponentUI.isFix)
        }

        function initTestCase() {
            // Four amplifiers and the cabinet: enough to select three and to
            // fill more than the viewport in the big view.
            while (userViews().length < 5)
                qRack.insertComponent(38000, userViews()[0].qComponentUI, QRack.InsertAfter)
            settle()
        }

        function init() {
            qRack.resetComponentSelection()
            rackProbe.reset()
            for (const view of views())
                view.qComponentUI.viewMode = 1
            rack.scrollToTop()
            settle()
        }

        function test_1_columnOfFrames() {
            const list = views()
            verify(list.length >= 2, "the amplifier and the cabinet have views")
            for (const view of list) {
                compare(view.width, 726)
                verify(view.rackComponent, "each view loaded its panel document")
                compare(view.height, view.rackComponent.height)
                compare(view.rackComponent.componentButtons.width, 22)
            }
            // The column's left inner margin and the gap between views.
            compare(list[0].x, 12)
            compare(list[1].y, list[0].y + list[0].height + 2)
        }

        function test_2_viewModes() {
            const view = views()[0]
            const frame = view.rackComponent
            const panel = view.qComponentUI
            compare(frame.state, "mid")
            compare(frame.height, 85)
            panel.viewMode = 0
            compare(frame.state, "small")
            compare(frame.height, 39)
            compare(view.height, 39)
            verify(!frame.rowMid.visible)
            verify(!frame.componentPresetBrowser.visible)
            compare(frame.logoArea.height, 39)
            compare(frame.logoArea.item.logoScaleOffset, 0.5)
            panel.viewMode = 1
            verify(frame.rowMid.visible)
            verify(frame.componentPresetBrowser.visible)
            compare(frame.logoArea.item.logoScaleOffset, 0.7)
        }

        function test_3_clickSelectsAndMarksTheButtonColumn() {
            const list = views()
            const frame = list[0].rackComponent
            mouseClick(list[0], 60, 30)
            verify(list[0].qComponentUI.selected)
            verify(Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
            mouseClick(list[1], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            verify(list[0].qComponentUI.selected && list[1].qComponentUI.selected)
            // A left click on the empty rack below the views clears it.
            mouseClick(rack, 300, 680)
            verify(!list[0].qComponentUI.selected && !list[1].qComponentUI.selected)
            verify(!Qt.colorEqual(frame.componentButtons.color, "#F9B544"))
        }

        function test_4_rightClicks() {
            const list = views()
            mouseClick(list[1], 60, 30, Qt.RightButton)
            verify(list[1].qComponentUI.selected, "a right click selects the unselected panel")
            compare(rackProbe.menus, 1)
            compare(rackProbe.menuPanel, list[1].qComponentUI)
            mouseClick(rack, 300, 680, Qt.RightButton)
            compare(rackProbe.menus, 2)
            compare(rackProbe.menuPanel, null)
        }

        function dragBy(view, dx, steps) {
            mousePress(view, 60, 30)
            for (let i = 1; i <= steps; ++i)
                mouseMove(view, 60 + dx * i / steps, 30)
            return view.dragImage
        }

        function test_5_dragOutRemovesTheSelection() {
            const view = views()[1]
            const rows = qRack.rowCount
            const image = dragBy(view, 80, 8)
            verify(image.dragActive)
            verify(!view.isDraggedOut, "80 px to the right is no removal")
            mouseRelease(view, 140, 30)
            compare(rackProbe.removals, 0)
            compare(qRack.rowCount, rows)
            compare(DragHelper.dragging, false)

            const image2 = dragBy(view, -80, 8)
            verify(view.isDraggedOut, "80 px to the left is")
            verify(findNamed(image2, "removeSign").visible)
            verify(findNamed(view, "removalDimmer").visible)
            compare(findNamed(image2, "dragOutline").border.width, 4)
            mouseRelease(view, -20, 30)
            compare(rackProbe.removals, 1)
            tryCompare(qRack, "rowCount", rows - 1)
        }

        function test_6_headerToggleAndCollapse() {
            const tuner = findNamed(header, "tunerToggle")
            verify(tuner)
            scrollToTopSpy.clear()
            const wasShown = qRackHeader.tunerVisible
            mouseClick(tuner)
            compare(qRackHeader.tunerVisible, !wasShown)
            compare(scrollToTopSpy.count, wasShown ? 0 : 1)
            mouseClick(tuner)
            compare(qRackHeader.tunerVisible, wasShown)
            compare(scrollToTopSpy.count, wasShown ? 1 : 1)

            compare(header.collapseButton.state, "minimize")
            mouseClick(header.collapseButton)
            compare(rackProbe.minimized, 1)
            compare(header.collapseButton.state, "maximize")
            verify(!header.collapseButton.activeFocus)
        }


        function test_6b_buttonColumn() {
            const view = views()[0]
            const panel = view.qComponentUI
            const buttons = view.rackComponent.componentButtons
            const power = findNamed(buttons, "powerButton")
            const collapse = findNamed(buttons, "collapseButton")
            const expert = findNamed(buttons, "expertButton")
            verify(power.visible && collapse.visible && expert.visible)
            compare(collapse.y, power.y + 18)

            // Expert: mid to big, lit, and back.
            mouseClick(expert)
            compare(panel.viewMode, 2)
            verify(expert.engaged)
            mouseClick(expert)
            compare(panel.viewMode, 1)
            verify(!expert.engaged)

            // Collapse in big goes to small and back to big.
            panel.viewMode = 2
            mouseClick(collapse)
            compare(panel.viewMode, 0)
            // Small shows only power and collapse (the amplifier has a small view).
            verify(power.visible && collapse.visible)
            verify(!expert.visible && !findNamed(buttons, "stereoButton").visible)
            compare(view.height, 39)
            mouseClick(collapse)
            compare(panel.viewMode, 2)

            // Power inverts the on/off switch.
            const before = panel.parameters["Pwr"].value
            mouseClick(power)
            compare(!!panel.parameters["Pwr"].value, !before)
            mouseClick(power)
            compare(!!panel.parameters["Pwr"].value, !!before)
        }

        function test_6c_presetSelector() {
            const view = views()[0]
            const selector = view.rackComponent.componentPresetBrowser
            const arrow = findNamed(selector, "menuArrow")
            const name = findNamed(selector, "presetName")
            mouseMove(rack, 700, 650)
            verify(!arrow.visible)
            compare(name.width + arrow.width, findNamed(selector, "nameArea").width)
            // A long name is elided before the arrow.
            const panel = view.qComponentUI
            const saved = panel.presetName
            panel.presetName = "A very long component preset name that never fits"
            verify(name.truncated)
            panel.presetName = saved
            mouseMove(findNamed(selector, "nameArea"), 20, 8)
            verify(arrow.visible)
            compare(name.width + arrow.width, findNamed(selector, "nameArea").width)
            mouseMove(rack, 700, 650)
            verify(!arrow.visible)
        }

        function test_6d_staticLayerLooksTheSame() {
            const view = views()[0]
            editor.staticItemEnabled = true
            waitForRendering(view)
            const on = grabImage(view.rackComponent)
            editor.staticItemEnabled = false
            waitForRendering(view)
            const off = grabImage(view.rackComponent)
            editor.staticItemEnabled = true
            compare(on.width, off.width)
            let worst = 0
            for (let y = 0; y < on.height; y += 3) {
                for (let x = 0; x < on.width; x += 3) {
                    const a = on.pixel(x, y)
                    const b = off.pixel(x, y)
                    worst = Math.max(worst, Math.abs(a.r - b.r) * 255, Math.abs(a.g - b.g) * 255,
                                     Math.abs(a.b - b.b) * 255)
                }
            }
            verify(worst <= 1, "largest channel difference " + worst)
        }

        function test_6e_multipleSelection() {
            const list = userViews()
            mouseClick(list[0], 60, 30)
            mouseClick(list[1], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            mouseClick(list[2], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            verify(qRack.multipleComponentsSelected())
            // Press and release without moving on one of three applies the
            // rule on release: it becomes the only one selected.
            mousePress(list[1], 60, 30)
            verify(list[0].qComponentUI.selected && list[2].qComponentUI.selected)
            mouseRelease(list[1], 60, 30)
            verify(list[1].qComponentUI.selected)
            verify(!list[0].qComponentUI.selected && !list[2].qComponentUI.selected)

            // Three selected and dragged: the grey plate.
            mouseClick(list[0], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            mouseClick(list[2], 60, 30, Qt.LeftButton, Qt.ControlModifier)
            mousePress(list[1], 60, 30)
            for (let i = 1; i <= 4; ++i)
                mouseMove(list[1], 60, 30 + 10 * i)
            const plate = findNamed(list[1].dragImage, "multipleSelectionPlate")
            verify(plate.visible)
            mouseMove(rack, 500, 690)
            mouseRelease(rack, 500, 690)
            verify(!list[1].dragImage.visible)
            compare(DragHelper.dragging, false)
        }

        function test_6f_fixedComponentAndEmptyView() {
            const fixed = views().filter(v => v.qComponentUI.isFix)
            verify(fixed.length > 0)
            mousePress(fixed[0], 60, 20)
            verify(!fixed[0].qComponentUI.selected)
            verify(!editor.isComponentDragging)
            mouseRelease(fixed[0], 60, 20)
            verify(!fixed[0].qComponentUI.selected)

            const empty = createTemporaryObject(emptyView, window)
            compare(empty.height, 0)
        }

        function test_6g_autoScroll() {
            for (const view of views())
                view.qComponentUI.viewMode = 2
            settle()
            const f = rack.flickable
            for (let n = 0; n < 8 && f.contentHeight <= f.height; ++n) {
                qRack.insertComponent(38000, userViews()[0].qComponentUI, QRack.InsertAfter)
                for (const view of views())
                    view.qComponentUI.viewMode = 2
                settle()
            }
            verify(f.contentHeight > f.height, "the big views overflow the viewport")
            // The wheel over a panel scrolls the rack (the rack takes the
            // wheel from the controls for a while).
            const scrolls = editor.rackScrolls
            f.contentY = 0
            mouseWheel(views()[0], 60, 30, 0, -120)
            tryVerify(() => f.contentY > 0)
            verify(editor.rackScrolls > scrolls)
            verify(!rack.autoScrollTimer.running)
            f.contentY = 200
            DragHelper.source = null
            DragHelper.dimensions = Qt.rect(12, -10, 726, 85)
            DragHelper.dragging = true
            verify(rack.autoScrollTimer.running)
            compare(rack.autoScrollVelocity(), 125)
            // A browser tile (the drop area keeps the drag state itself)
            // scrolls eight times as fast.
            rack.dropArea.setDragHelperInternally = true
            compare(rack.autoScrollVelocity(), 1000)
            rack.dropArea.setDragHelperInternally = false
            rack.autoScrollTick()
            verify(rack.flicking)
            wait(100)
            verify(f.contentY < 200, "the content moves towards its beginning")
            DragHelper.dimensions = Qt.rect(12, 100, 726, 85)
            rack.autoScrollTick()
            verify(!rack.flicking)
            DragHelper.dragging = false
            verify(!rack.autoScrollTimer.running)

            for (const view of views())
                view.qComponentUI.viewMode = 0
            settle()
            tryVerify(() => f.contentHeight <= f.height)
            DragHelper.dragging = true
            verify(!rack.autoScrollTimer.running, "no timer while the content fits")
            DragHelper.dragging = false
        }

        function test_6h_newComponentScrollsIntoSight() {
            for (const view of views())
                view.qComponentUI.viewMode = 2
            settle()
            const f = rack.flickable
            f.contentY = 0
            rack.shouldScrollToComponent = true
            const list = userViews()
            const known = list.map(v => v.qComponentUI)
            qRack.insertComponent(38000, list[list.length - 1].qComponentUI, QRack.InsertAfter)
            tryVerify(() => !rack.shouldScrollToComponent)
            // The amplifier comes with its cabinet: the last new view ends
            // flush with the viewport's lower edge.
            const news = userViews().filter(v => known.indexOf(v.qComponentUI) < 0)
            verify(news.length > 0, "the new views are there")
            const added = news[news.length - 1]
            const bottom = added.mapToItem(f.contentItem, 0, 0).y + added.height
            verify(bottom > f.height, "the new views were added below the visible part")
            tryVerify(() => Math.abs(f.contentY + f.height - bottom) <= 1, 3000,
                      "the last new view ends flush with the viewport's lower edge")
            qRack.resetComponentSelection()
        }

        function test_6i_headerKeepsTheKeyboard() {
            rack.forceActiveFocus()
            verify(rack.activeFocus)
            const before = qRackHeader.presetName
            const previous = findNamed(header, "previousPresetButton")
            mouseClick(previous, previous.width / 2, previous.height / 2, Qt.RightButton)
            compare(editor.prevMenus, 1)
            compare(qRackHeader.presetName, before)
            verify(rack.activeFocus, "the rack keeps the keyboard")
            mouseClick(findNamed(header, "saveAsButton").button)
            verify(rack.activeFocus)
        }

        function test_6j_modifiedMark_data() {
            return [
                { tag: "user preset, unchanged", factory: false, modified: false, design: false, mark: false },
                { tag: "user preset, changed", factory: false, modified: true, design: false, mark: true },
                { tag: "factory preset, changed", factory: true, modified: true, design: false, mark: false },
                { tag: "factory preset, changed, sound design", factory: true, modified: true, design: true,
                  mark: true },
            ]
        }

        function test_6j_modifiedMark(data) {
            editor.appInfo.isSoundDesignMode = data.design
            headerDriver.setPreset("Crunch", data.factory, data.modified)
            const name = findNamed(header, "presetName")
            const save = findNamed(header, "saveButton")
            compare(name.text, data.mark ? "Crunch *" : "Crunch")
            compare(save.enabled, data.mark)
            compare(save.isDisabled, !data.mark)
            editor.appInfo.isSoundDesignMode = false
            headerDriver.setPreset("Crunch", false, false)
        }

        function test_6k_scrollBarStyle() {
            // The style instance the scroll view made.
            const style = rack.scrollView.__style
            verify(style)
            compare(style.scrollBarWidth, 8)
            const handle = style.handle.createObject(window)
            compare(handle.implicitWidth, 4)
            compare(handle.radius, 2)
            const track = style.scrollBarBackground.createObject(window)
            compare(track.implicitWidth, 8)
            verify(style.scrollToClickedPosition)
            verify(!style.transientScrollBars)
            compare(style.incrementControl.createObject(window).implicitHeight, 0)
            handle.destroy()
            track.destroy()
        }

        function test_6l_saveImage() {
            verify(rack.saveImage(scratchDir + "/rack.png"))
            // The grab completes on a later frame; a folder that does not
            // exist makes the write fail with one warning.
            ignoreWarning("Could not save rack image: " + scratchDir + "/no/such/folder/rack.png")
            verify(rack.saveImage(scratchDir + "/no/such/folder/rack.png"))
            wait(300)
            const probe = Qt.createQmlObject('import QtQuick 2.15; Image { source: "file://' + scratchDir
                                             + '/rack.png" }', window)
            tryCompare(probe, "status", Image.Ready)
            compare(probe.sourceSize.width, rack.componentColumn.width)
            probe.destroy()
        }

        function test_7_screenshot() {
            const list = views()
            list[0].qComponentUI.viewMode = 2
            mouseClick(list[0], 60, 30)
            settle()
            const image = grabImage(window)
            if (screenshotPath !== "")
                image.save(screenshotPath)
            list[0].qComponentUI.viewMode = 1
        }
    }
}
