import QtQuick 2.15
import QtQml.Models 2.12
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 400
    height: 500

    // The browser's dark surface under the lists.
    Rectangle {
        anchors.fill: parent
        color: Glimmar.theme.surface00
    }

    Component {
        id: resultsComponent

        BrowserResults {
            width: 300
            height: 200
            orderVisible: true
            userSpacesVisible: true
            selection: model ? model.selectionModel : null
        }
    }

    Component {
        id: loadSpy

        SignalSpy {
            signalName: "loadResult"
        }
    }

    TestCase {
        name: "BrowserResultList"
        when: windowShown

        function init() {
            browserFixture.reset()
        }

        function presets(count) {
            var rows = []
            for (var i = 0; i < count; ++i)
                rows.push({ name: "Preset " + i, order: i })
            return rows
        }

        function makeList(rows, spaces, commands) {
            var model = browserFixture.resultList(rows, spaces || [], commands || [])
            var list = createTemporaryObject(resultsComponent, scene, { model: model })
            list.forceLayout()
            return list
        }

        function rowItem(list, row) {
            list.forceLayout()
            list.positionViewAtIndex(row, ListView.Contain)
            var items = list.contentItem.children
            for (var i = 0; i < items.length; ++i)
                if (items[i].nameText !== undefined && items[i].ListView.view && list.indexAt(0, items[i].y) === row
                        && items[i].visible)
                    return items[i]
            return null
        }

        function menuEntries(menu) {
            var entries = []
            for (var i = 0; i < menu.count; ++i) {
                var item = menu.itemAt(i)
                entries.push(item.objectName === "ContextMenuSeparator" ? (item.shown ? "|" : "")
                                                                         : item.text)
            }
            return entries.filter(function (entry) { return entry !== "" })
        }

        function test_emptyModelShowsNoResults() {
            var list = makeList([])
            compare(list.resultsCount, 0)
            var empty = findChild(list, "NoResults")
            verify(empty.visible)
            compare(findChild(empty, "NoResultsHeading").text, "No results here")
            compare(findChild(empty, "NoResultsHint").text, "Please try a different combination of filters")
            // Any scroll position is harmless on an empty list.
            browserFixture.restoreScrollPosition(list.model, 1e9)
            compare(list.contentY, list.originY)
        }

        function test_rowsShowOrderNameBadgeAndUserSpaceColours() {
            var list = makeList([{ name: "Clean", order: 0, userSaved: false },
                                 { name: "Crunch", order: 1, userSaved: true, spaces: [0] },
                                 { name: "<b>x</b>", userSaved: true, spaces: [0, 1] }],
                                ["Fuchsia", "Blue"])
            compare(list.resultsCount, 3)
            verify(!findChild(list, "NoResults").visible)
            var expected = [{ order: "001", name: "Clean", badge: false, colours: 0 },
                            { order: "002", name: "Crunch", badge: true, colours: 1 },
                            { order: "", name: "<b>x</b>", badge: true, colours: 2 }]
            for (var row = 0; row < expected.length; ++row) {
                var item = rowItem(list, row)
                verify(item, "row " + row)
                compare(item.orderText, expected[row].order)
                compare(findChild(item, "ResultName").text, expected[row].name)
                compare(findChild(item, "ResultUserBadge").visible, expected[row].badge)
                compare(item.userSpaceColors.length, expected[row].colours)
            }
            // The colour column of the Fuchsia preset, on screen.
            var crunch = rowItem(list, 1)
            var group = findChild(crunch, "ResultUserSpaces")
            verify(group.visible)
            var dot = group.children[0]
            var centre = dot.mapToItem(scene, dot.width / 2, dot.height / 2)
            waitForRendering(list)
            var image = grabImage(scene)
            image.save(browserFixture.screenshotPath("browser_results"))
            verify(Qt.colorEqual(image.pixel(Math.floor(centre.x), Math.floor(centre.y)), "#FB477E"),
                   "pixel " + image.pixel(Math.floor(centre.x), Math.floor(centre.y)))
            // Plain text: the marked-up name is as wide as its characters.
            var name = findChild(rowItem(list, 2), "ResultName")
            verify(name.implicitWidth > findChild(rowItem(list, 1), "ResultName").implicitWidth)
            // Without user spaces shown, no colour column.
            list.userSpacesVisible = false
            verify(!findChild(rowItem(list, 1), "ResultUserSpaces").visible)
        }

        function test_longNamesAreElidedAndKeepTheBadgeInView() {
            var longName = ""
            for (var i = 0; i < 20; ++i)
                longName += "Overdrive "
            var list = makeList([{ name: longName, order: 41, userSaved: true, spaces: [0] }], ["Gig"])
            var item = rowItem(list, 0)
            var name = findChild(item, "ResultName")
            var badge = findChild(item, "ResultUserBadge")
            compare(name.text.length, 200)
            verify(name.width < name.implicitWidth)
            verify(badge.visible)
            var right = badge.mapToItem(item, badge.width, 0).x
            verify(right <= item.width, "badge inside the row: " + right)
            compare(item.orderText, "042")
        }

        function test_scrollPositionFromTheModelIsClamped_data() {
            return [
                { tag: "beyond the end", position: 1e6, expected: "end" },
                { tag: "negative", position: -50, expected: 0 },
                { tag: "inside", position: 100, expected: 100 },
                { tag: "not a number", position: NaN, expected: 0 },
            ]
        }

        function test_scrollPositionFromTheModelIsClamped(data) {
            var list = makeList(presets(40))
            browserFixture.restoreScrollPosition(list.model, data.position)
            var end = list.contentHeight - list.height
            verify(end > 100)
            var expected = data.expected === "end" ? end : data.expected
            compare(list.contentY - list.originY, expected)
            compare(list.model.scrollPosition, expected)
            // Scrolling is written back.
            list.contentY = list.originY + 40
            compare(list.model.scrollPosition, 40)
        }

        function test_spaceSelectsAndReturnLoads() {
            var list = makeList(presets(5))
            var spy = createTemporaryObject(loadSpy, scene, { target: list })
            var model = list.model
            model.selectionModel.setCurrentIndex(model.index(2, 0), ItemSelectionModel.NoUpdate)
            list.forceActiveFocus()
            verify(!model.selectionModel.isSelected(model.index(2, 0)))
            keyClick(Qt.Key_Space)
            verify(model.selectionModel.isSelected(model.index(2, 0)))
            compare(model.selectionModel.selectedIndexes.length, 1)
            compare(spy.count, 0)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 2)
            keyClick(Qt.Key_Enter, Qt.ShiftModifier)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][1], Qt.ShiftModifier)
            // A double click loads as well.
            var item = rowItem(list, 4)
            mouseDoubleClickSequence(item, item.width / 2, item.height / 2)
            compare(spy.count, 3)
            compare(spy.signalArguments[2][0], 4)
        }

        function test_currentRowOnRequestGoesToTheTop() {
            var list = makeList(presets(40))
            browserFixture.makeCurrent(list.model, 30)
            var item = rowItem(list, 30)
            list.forceLayout()
            compare(list.indexAt(0, list.contentY + 1), 30)
        }

        function test_resizeKeepsAVisibleCurrentRowVisible() {
            var list = makeList(presets(40))
            var model = list.model
            model.selectionModel.setCurrentIndex(model.index(6, 0), ItemSelectionModel.NoUpdate)
            list.height = 200
            list.contentY = list.originY
            var rowHeight = Glimmar.dimensions.size300
            verify(6 * rowHeight + rowHeight <= 200)
            list.height = 3 * rowHeight
            var bottom = list.contentY + list.height
            verify(6 * rowHeight + rowHeight <= bottom + 0.5, "row 6 stays in view")
            // A current row out of view: no jump.
            model.selectionModel.setCurrentIndex(model.index(35, 0), ItemSelectionModel.NoUpdate)
            list.contentY = list.originY
            list.height = 250
            compare(list.contentY, list.originY)
        }

        function test_contextMenuEntries_data() {
            return [
                { tag: "user spaces and commands", spaces: ["Gig", "Studio"], commands: ["Delete", "Export"],
                  entries: ["Gig", "Studio", "|", "Delete", "Export"] },
                { tag: "no user spaces: no separator", spaces: [], commands: ["Delete"], entries: ["Delete"] },
                { tag: "no commands: no separator", spaces: ["Gig"], commands: [], entries: ["Gig"] },
            ]
        }

        function test_contextMenuEntries(data) {
            var list = makeList([{ name: "Mine", userSaved: true }, { name: "Factory" }], data.spaces, data.commands)
            var menu = findChild(list, "ResultContextMenu")
            verify(menu)
            compare(menuEntries(menu), data.entries)
            compare(menu.width, 128)
        }

        function test_contextMenuActsOnTheSelection() {
            var list = makeList([{ name: "Mine", userSaved: true }, { name: "Factory" }], ["Gig", "Studio"],
                                ["Delete"])
            var model = list.model
            var menu = findChild(list, "ResultContextMenu")
            var item = rowItem(list, 1)
            mouseClick(item, item.width / 2, item.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            // The factory preset is selected: deleting is off.
            verify(model.selectionModel.isSelected(model.index(1, 0)))
            var remove = menu.itemAt(3)
            tryVerify(function () { return remove.y > menu.itemAt(2).y })
            compare(remove.text, "Delete")
            compare(remove.enabled, false)
            var gig = menu.itemAt(0)
            compare(gig.active, false)
            verify(Qt.colorEqual(gig.color, "#FB477E"))
            mouseClick(gig)
            compare(browserFixture.addedToUserSpaces, ["Gig"])
            verify(gig.active)
            menu.close()
            item = rowItem(list, 0)
            mouseClick(item, item.width / 2, item.height / 2)
            mouseClick(item, item.width / 2, item.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            remove = menu.itemAt(3)
            compare(remove.enabled, true)
            // The entries were made again for the new selection; once laid out,
            // click.
            tryVerify(function () { return remove.y > menu.itemAt(2).y })
            mouseClick(remove)
            compare(browserFixture.commands, 1)
        }
    }
}
