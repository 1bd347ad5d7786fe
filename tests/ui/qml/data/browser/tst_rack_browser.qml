import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQml.Models 2.12
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 360
    height: 700

    Rectangle {
        anchors.fill: parent
        color: Glimmar.theme.surface00
    }

    // A drop event as the list's drop area hands it on.
    Component {
        id: dropComponent

        QtObject {
            property var formats: []
            property var payload: ({})
            property bool accepted: false

            function accept() { accepted = true }
            function getDataAsString(format) { return payload[format] !== undefined ? payload[format] : "" }
        }
    }

    Component {
        id: pageComponent

        RackBrowser {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "RackBrowserPage"
        when: windowShown

        function init() {
            browserFixture.reset()
        }

        function presets(count) {
            var rows = []
            for (var i = 0; i < count; ++i)
                rows.push({ name: ["Clean", "Crunch", "Lead", "Fuzz", "Ambient"][i % 5] + " " + i, order: i,
                            userSaved: i % 2 === 0, spaces: i === 1 ? [0] : [] })
            return rows
        }

        function makePage(count) {
            var model = browserFixture.rackPage(presets(count), ["Gig", "Studio"],
                                                { "Amp": ["Clean", "Crunch"], "Genre": ["Blues", "Metal"] })
            var page = createTemporaryObject(pageComponent, scene, { model: model })
            var list = findChild(page, "RackResults")
            list.forceLayout()
            return page
        }

        function fakeDrop(formats, data) {
            return createTemporaryObject(dropComponent, scene, { formats: formats, payload: data })
        }

        function selectRows(model, rows) {
            var selection = model.results.selectionModel
            selection.clearSelection()
            for (var i = 0; i < rows.length; ++i)
                selection.select(model.results.index(rows[i], 0), ItemSelectionModel.Select)
        }

        function test_pageShowsItsRowsAndTheSortBoxOnlyWithResults() {
            var page = makePage(4)
            var sortBox = findChild(page, "RackSortBox")
            var bottom = findChild(page, "RackBottomArea")
            compare(sortBox.opacity, 1)
            compare(sortBox.count, 3)
            compare(sortBox.displayText, "Curated")
            var filters = findChild(page, "RackFilterStack")
            verify(filters)
            // The filters get their whole height while the presets keep room.
            compare(findChild(page, "RackFilterContainer").height, filters.height)
            verify(findChild(page, "RackUserSpaceFilter"))
            waitForRendering(page)
            grabImage(scene).save(browserFixture.screenshotPath("rack_browser"))
            var minimum = bottom.Layout.minimumHeight
            verify(minimum >= 5 * Glimmar.dimensions.size300)
            verify(bottom.height >= minimum)

            var empty = makePage(0)
            var emptySort = findChild(empty, "RackSortBox")
            compare(emptySort.opacity, 0)
            compare(emptySort.enabled, false)
            compare(findChild(empty, "RackBottomArea").Layout.minimumHeight, minimum)
            verify(findChild(empty, "NoResults").visible)
        }

        function test_activatingAPresetLoadsIt() {
            var page = makePage(4)
            var list = findChild(page, "RackResults")
            list.itemActivated(2, Qt.NoModifier)
            compare(page.model.loaded, [2])
        }

        function test_dragCarriesNameAndRow() {
            var page = makePage(4)
            var list = findChild(page, "RackResults")
            var data = list.drag.mimeDataForItem({ nameText: "Lead 2" }, 2)
            compare(data["application/x-rack-preset-name"], "Lead 2")
            compare(data["application/x-rack-preset-index"], "2")
            compare(list.drag.enabled, true)
        }

        function test_dropsReorderOnlyInTheUsersOrder() {
            var page = makePage(5)
            var list = findChild(page, "RackResults")
            var model = page.model
            var rackDrop = function (row) {
                return fakeDrop(["application/x-rack-preset-name", "application/x-rack-preset-index"],
                                { "application/x-rack-preset-name": "x",
                                  "application/x-rack-preset-index": String(row) })
            }
            // Not in the user's order: no rack preset drop is accepted.
            compare(list.orderVisible, false)
            compare(list.drag.acceptedKeys, ["ignore-everything"])
            ignoreWarning("RackBrowser: a drop without a rack preset is ignored")
            var drop = rackDrop(3)
            list.dropped(drop, 0)
            verify(!drop.accepted)
            compare(model.moves, [])

            model.showUserOrder(true)
            compare(list.orderVisible, true)
            compare(list.drag.acceptedKeys, ["application/x-rack-preset-name"])
            // Foreign data is ignored.
            ignoreWarning("RackBrowser: a drop without a rack preset is ignored")
            drop = fakeDrop(["text/uri-list"], { "text/uri-list": "file:///etc/passwd" })
            list.dropped(drop, 1)
            verify(!drop.accepted)
            compare(model.moves, [])

            // Dragging an unselected preset while others are selected moves
            // only it.
            selectRows(model, [0, 1])
            drop = rackDrop(3)
            list.dropped(drop, 0)
            verify(drop.accepted)
            compare(model.moves, [[0, [3]]])
            compare(model.results.selectionModel.currentIndex.row, 3)

            // Dragging a selected one moves the whole selection.
            selectRows(model, [1, 3])
            list.dropped(rackDrop(1), 4)
            compare(model.moves[1], [4, [1, 3]])

            // A broken row number moves the selection as it is.
            list.dropped(rackDrop("x"), 2)
            compare(model.moves[2], [2, [1, 3]])
        }
    }
}
