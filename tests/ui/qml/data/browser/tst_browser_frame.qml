import QtQuick 2.15
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 360
    height: 760

    Component {
        id: frameComponent

        BrowserFrame {
            anchors.fill: parent
            color: Glimmar.theme.surface00
        }
    }

    TestCase {
        name: "BrowserFrame"
        when: windowShown

        function init() {
            browserFixture.reset()
        }

        function makeFrame(presets) {
            var browser = browserFixture.browser({ presets: presets, tagTree: { "Amp": ["Clean", "Crunch"] },
                                                   categories: { "Amps": ["Zed", "Bass"] },
                                                   componentPresets: ["INIT"] })
            var frame = createTemporaryObject(frameComponent, scene, { model: browser })
            waitForRendering(frame)
            return frame
        }

        function test_theFooterCountsTheResults() {
            var frame = makeFrame(["Clean", "Crunch", "My Lead"])
            var footer = findChild(frame, "BrowserFooter")
            compare(footer.resultMessage, "3 Results")
            grabImage(scene).save(browserFixture.screenshotPath("browser_frame"))
            var cases = [[["Crunch"], "1 Result"], [[], "No Results"], [["a", "b"], "2 Results"],
                         [["<b>x</b>", "N".repeat(200)], "2 Results"]]
            for (var i = 0; i < cases.length; ++i) {
                browserFixture.refill(frame.model, cases[i][0])
                compare(footer.resultMessage, cases[i][1], JSON.stringify(cases[i][0]))
                verify(footer.resultMessageVisible)
            }
        }

        function test_theTabsSwitchPageCountAndToggles() {
            var frame = makeFrame(["Clean", "Crunch", "My Lead"])
            var footer = findChild(frame, "BrowserFooter")
            var pages = findChild(frame, "BrowserPages")
            var header = frame.model.header
            compare(pages.currentIndex, 0)
            verify(footer.infoButtonVisible)
            verify(!footer.showResultsButtonVisible)

            mouseClick(findChild(frame, "ComponentsTab"))
            compare(header.showingComponents, true)
            compare(pages.currentIndex, 1)
            verify(!footer.infoButtonVisible)
            verify(footer.showResultsButtonVisible)
            // No tile chosen: no message, the results switch stays.
            verify(!footer.resultMessageVisible)
            var page = findChild(frame, "component-browser")
            mouseClick(findChild(page, "UnpinnedTiles").itemAt(0))
            verify(footer.resultMessageVisible)
            compare(footer.resultMessage, "1 Result")
            var shown = frame.model.componentModel.resultsListVisible
            mouseClick(findChild(footer, "ShowResultsButton"))
            compare(frame.model.componentModel.resultsListVisible, !shown)
            compare(footer.showResultsButtonChecked, !shown)
            grabImage(scene).save(browserFixture.screenshotPath("browser_frame_components"))

            mouseClick(findChild(frame, "PresetsTab"))
            compare(header.showingComponents, false)
            compare(footer.resultMessage, "3 Results")
            compare(frame.model.rackPresetInfoVisible, false)
            mouseClick(findChild(footer, "InfoButton"))
            compare(frame.model.rackPresetInfoVisible, true)
            tryVerify(function () { return footer.infoButtonChecked })
        }

        function test_pageSignalsLeaveTheFrame() {
            var frame = makeFrame(["Clean"])
            var seen = []
            frame.loadComponent.connect(function (item) { seen.push("load " + item.modelData) })
            frame.rackPresetDragStarted.connect(function () { seen.push("rack drag") })
            frame.componentPresetDragFinished.connect(function () { seen.push("component drop") })
            findChild(frame, "rack-browser").dragStarted()
            var page = findChild(frame, "component-browser")
            page.loadComponent({ modelData: "Zed" })
            page.dragFinished()
            compare(seen, ["rack drag", "load Zed", "component drop"])
        }
    }
}
