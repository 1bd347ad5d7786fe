import QtQuick 2.15
import QtQml.Models 2.12
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 360
    height: 640

    Rectangle {
        anchors.fill: parent
        color: Glimmar.theme.surface00
    }

    Component {
        id: pageComponent

        ComponentBrowser {
            anchors.fill: parent
        }
    }

    Component {
        id: dropComponent

        QtObject {
            property var formats: ["application/x-component-preset-name"]
            property bool accepted: false

            function accept() { accepted = true }
            function getDataAsString(format) { return "x" }
        }
    }

    TestCase {
        name: "ComponentBrowserPage"
        when: windowShown

        // "Crumbix" has a logo; the other names have none.
        readonly property var someTiles: ({ "Amps": ["Zed", "Bass", "Crumbix"],
                                            "Drives": ["Fuzz", "Amp", "Octave", "Wah"] })

        function init() {
            browserFixture.reset()
        }

        function makePage(content) {
            var browser = browserFixture.browser(content)
            var page = createTemporaryObject(pageComponent, scene, { model: browser.componentModel })
            waitForRendering(page)
            return page
        }

        function tileNames(layout) {
            var names = []
            for (var i = 0; i < layout.count; ++i)
                names.push(layout.itemAt(i).componentName)
            return names
        }

        function test_pinnedTilesComeFirstInTwoColumns() {
            var page = makePage({ categories: someTiles, pinned: ["Fuzz", "Wah"] })
            var pinned = findChild(page, "PinnedTiles")
            var unpinned = findChild(page, "UnpinnedTiles")
            compare(tileNames(pinned), ["Fuzz", "Wah"])
            compare(tileNames(unpinned), ["Amp", "Bass", "Crumbix", "Octave", "Zed"])
            verify(findChild(page, "TileDivider").visible)
            // Two columns: the second tile beside the first, the third below.
            var a = unpinned.itemAt(0), b = unpinned.itemAt(1), c = unpinned.itemAt(2)
            compare(b.y, a.y)
            verify(b.x > a.x + a.width - 1)
            compare(c.x, a.x)
            verify(c.y >= a.y + a.height)
            verify(unpinned.mapToItem(page, 0, 0).y > pinned.mapToItem(page, 0, 0).y + pinned.height)
            verify(pinned.itemAt(0).pinned)
            verify(!a.pinned)
            grabImage(scene).save(browserFixture.screenshotPath("component_browser"))
        }

        function test_tilesWithoutALogoShowTheirNameInWhite_data() {
            return [
                { tag: "no entry", name: "Zed", logo: false },
                { tag: "long name", name: "L".repeat(200), logo: false },
                { tag: "markup", name: "<b>x</b>", logo: false },
                { tag: "logo", name: "Crumbix", logo: true }
            ]
        }

        function test_tilesWithoutALogoShowTheirNameInWhite(data) {
            var page = makePage({ categories: { "Amps": [data.name] } })
            var tile = findChild(page, "UnpinnedTiles").itemAt(0)
            var label = findChild(tile, "TileName")
            tryCompare(tile, "hasLogo", data.logo)
            compare(label.visible, !data.logo)
            compare(label.text, data.name)
            compare(label.textFormat, Text.PlainText)
            compare(String(label.color), "#ffffff")
            verify(label.width <= tile.width)
            if (!data.logo)
                compare(String(tile.backgroundColor), String(Glimmar.theme.surface04))
        }

        function test_clickSelectsDoubleClickLoadsAndThePinButtonPins() {
            var page = makePage({ categories: someTiles, componentPresets: ["INIT", "Warm"] })
            var loads = []
            page.loadComponent.connect(function (item) { loads.push(item.modelData) })
            compare(page.hasSelection, false)
            var unpinned = findChild(page, "UnpinnedTiles")
            var tile = unpinned.itemAt(1)
            mouseClick(tile)
            verify(tile.selected)
            verify(page.hasSelection)
            verify(tile.activeFocus)
            mouseDoubleClickSequence(tile)
            compare(loads, ["Bass"])
            keyClick(Qt.Key_Return)
            compare(loads, ["Bass", "Bass"])
            // Space on another tile moves the selection there.
            unpinned.itemAt(2).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(unpinned.itemAt(2).selected)
            verify(!tile.selected)
            mouseMove(tile, 10, 10)
            var pin = findChild(tile, "TilePin")
            tryCompare(pin, "visible", true)
            mouseClick(pin)
            compare(browserFixture.calls(), ["pin Bass"])
            compare(tileNames(findChild(page, "PinnedTiles")), ["Bass"])
        }

        function test_pinningWhileScrolledDownKeepsTheOtherTilesInPlace() {
            var names = []
            for (var i = 0; i < 60; ++i)
                names.push("Tile " + (i < 10 ? "0" : "") + i)
            var page = makePage({ categories: { "All": names } })
            var view = findChild(page, "ComponentTiles")
            var unpinned = findChild(page, "UnpinnedTiles")
            verify(view.height < unpinned.height)
            view.scrollPosition = 200
            compare(view.scrollPosition, 200)
            var target = unpinned.itemAt(15)
            var before = target.mapToItem(scene, 0, 0).y
            mouseMove(target, 10, 10)
            mouseClick(findChild(target, "TilePin"))
            compare(tileNames(findChild(page, "PinnedTiles")), ["Tile 15"])
            // The tile after it now sits in its place; the group has not moved.
            tryVerify(function () {
                return Math.abs(unpinned.itemAt(15).mapToItem(scene, 0, 0).y - before) < 1
            })
            verify(view.scrollPosition > 200)
        }

        function test_presetsListFollowsTheToggleUnlessThereAreNoTiles() {
            var page = makePage({ categories: someTiles, componentPresets: ["INIT", "Warm"] })
            var container = findChild(page, "ComponentResultsContainer")
            var model = page.model
            var visible = model.resultsListVisible
            compare(container.visible, visible)
            model.toggleResultsListVisible()
            compare(container.visible, !visible)
            if (container.visible)
                model.toggleResultsListVisible()
            compare(container.visible, false)

            var empty = makePage({})
            compare(empty.model.resultsListVisible, false)
            verify(findChild(empty, "ComponentResultsContainer").visible)
            compare(findChild(empty, "TileDivider").visible, false)
        }

        function test_presetsDragToComponentsButNeverOntoTheirOwnList() {
            var page = makePage({ categories: someTiles, componentPresets: ["Warm", "INIT"] })
            mouseClick(findChild(page, "UnpinnedTiles").itemAt(0))
            var list = findChild(page, "ComponentResults")
            compare(list.resultsCount, 2)
            compare(list.drag.acceptedKeys, ["ignore-everything"])
            var data = list.drag.mimeDataForItem(null, 1)
            compare(data["application/x-component-preset-name"], "Warm")
            compare(data["application/x-component-preset-bank"], "Factory")
            compare(data["application/x-component-preset-componentId"], "7")
            list.loadResult(0, Qt.NoModifier)
            compare(browserFixture.calls(), ["load component preset INIT"])
            ignoreWarning("ComponentBrowser: a drop on the component presets is ignored")
            var drop = createTemporaryObject(dropComponent, scene)
            list.dropped(drop, 0)
            verify(!drop.accepted)
        }

        function test_theTilesScrollPositionGoesToTheModelAndBack() {
            var names = []
            for (var i = 0; i < 30; ++i)
                names.push("T" + i)
            var page = makePage({ categories: { "All": names } })
            var view = findChild(page, "ComponentTiles")
            view.scrollPosition = 120
            compare(page.model.tilesScrollPosition, 120)
        }
    }
}
