import QtQuick 2.15
import QtQml.Models 2.12
import QtTest 1.2
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 400
    height: 600

    Rectangle {
        anchors.fill: parent
        color: Glimmar.theme.surface00
    }

    Component {
        id: stackComponent

        BrowserFilterStack {
            width: 320
        }
    }

    Component {
        id: userSpacesComponent

        BrowserUserSpaceFilter {}
    }

    TestCase {
        name: "BrowserFilters"
        when: windowShown

        function accordionsOf(stack) {
            var column = findChild(stack, "FilterStackColumn")
            var found = []
            for (var i = 0; i < column.children.length; ++i)
                if (column.children[i].objectName === "FilterAccordion")
                    found.push(column.children[i])
            return found
        }

        function header(accordion) {
            return findChild(accordion, "HeaderButton")
        }

        function clickHeader(accordion, modifiers) {
            var button = header(accordion)
            // Left of the title's middle: the header, not its tag pills.
            mouseClick(button, 10, button.height / 2, Qt.LeftButton, modifiers)
        }

        function openStates(stack) {
            return accordionsOf(stack).map(function (accordion) { return accordion.open })
        }

        function makeStack() {
            var model = browserFixture.filterStack({ "Amp": ["Clean", "Crunch", "Lead"],
                                                     "Genre": ["Blues", "Metal", "<b>Jazz</b>"] })
            var stack = createTemporaryObject(stackComponent, scene, { model: model })
            compare(accordionsOf(stack).length, 2)
            return stack
        }

        function cloudChips(accordion) {
            var cloud = findChild(accordion, "AccordionCloud")
            var chips = []
            for (var i = 0; i < cloud.children.length; ++i)
                if (cloud.children[i].checked !== undefined && cloud.children[i].text !== undefined)
                    chips.push(cloud.children[i])
            return chips
        }

        function pills(accordion) {
            var list = findChild(accordion, "AccordionTagSummary")
            list.forceLayout()
            var found = []
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var item = list.contentItem.children[i]
                if (item.objectName === "AccordionTagPill" && item.visible)
                    found.push(item)
            }
            return found.sort(function (a, b) { return a.x - b.x })
        }

        function test_accordionClicks() {
            var stack = makeStack()
            var accordions = accordionsOf(stack)
            compare(accordions[0].text, "Amp")
            compare(accordions[1].text, "Genre")
            compare(openStates(stack), [false, false])
            clickHeader(accordions[0], Qt.NoModifier)
            compare(openStates(stack), [true, false])
            // A plain click on another: only it is open.
            clickHeader(accordions[1], Qt.NoModifier)
            compare(openStates(stack), [false, true])
            // A Control-click keeps the open one.
            clickHeader(accordions[0], Qt.ControlModifier)
            compare(openStates(stack), [true, true])
            // A click on an open one closes it, with or without Control.
            clickHeader(accordions[1], Qt.NoModifier)
            compare(openStates(stack), [true, false])
            clickHeader(accordions[0], Qt.ControlModifier)
            compare(openStates(stack), [false, false])
            var selection = stack.model.accordions.selectionModel
            compare(selection.selectedIndexes.length, 0)
        }

        function test_closedAccordionShowsPickedTagsAsPills() {
            var stack = makeStack()
            var genre = accordionsOf(stack)[1]
            clickHeader(genre, Qt.NoModifier)
            compare(genre.open, true)
            // The body takes clicks once it has grown in.
            tryCompare(findChild(genre, "AccordionClouds"), "opacity", 1)
            var chips = cloudChips(genre)
            compare(chips.length, 3)
            // Tags in the cloud sort by name; pick two with Control.
            var names = chips.map(function (chip) { return chip.text })
            compare(names, ["<b>Jazz</b>", "Blues", "Metal"])
            mouseClick(chips[2], chips[2].width / 2, chips[2].height / 2)
            mouseClick(chips[0], chips[0].width / 2, chips[0].height / 2, Qt.LeftButton, Qt.ControlModifier)
            compare(cloudChips(genre).map(function (chip) { return chip.checked }), [true, false, true])
            // Closed: the picks show as pills, in the cloud's row order.
            clickHeader(genre, Qt.NoModifier)
            compare(genre.open, false)
            var summary = findChild(genre, "AccordionTagSummary")
            verify(summary.visible)
            tryCompare(summary, "count", 2)
            var shown = pills(genre)
            compare(shown.map(function (pill) { return pill.text }), ["<b>Jazz</b>", "Metal"])
            waitForRendering(stack)
            grabImage(scene).save(browserFixture.screenshotPath("browser_filter_pills"))
            // Clicking a pill takes its tag out of the cloud.
            mouseClick(shown[1], shown[1].width / 2, shown[1].height / 2)
            compare(genre.open, false)
            tryCompare(summary, "count", 1)
            compare(pills(genre).map(function (pill) { return pill.text }), ["<b>Jazz</b>"])
            compare(cloudChips(genre).map(function (chip) { return chip.checked }), [true, false, false])
            // An open accordion hides its pills.
            clickHeader(genre, Qt.NoModifier)
            compare(genre.open, true)
            verify(!summary.visible)
        }

        function test_userSpaceSwatchesFollowTheMultiTagRule() {
            var model = browserFixture.userSpaces(["Gig", "Studio", "Home"])
            var filter = createTemporaryObject(userSpacesComponent, scene, { model: model })
            var swatches = []
            for (var i = 0; i < filter.children.length; ++i)
                if (filter.children[i].objectName === "UserSpaceSwatch")
                    swatches.push(filter.children[i])
            compare(swatches.length, 3)
            verify(Qt.colorEqual(swatches[0].color, "#FB477E"))
            verify(Qt.colorEqual(swatches[1].color, "#4D92FB"))
            function checked() { return swatches.map(function (swatch) { return swatch.checked }) }
            mouseClick(swatches[1])
            compare(checked(), [false, true, false])
            mouseClick(swatches[2], swatches[2].width / 2, swatches[2].height / 2, Qt.LeftButton, Qt.ControlModifier)
            compare(checked(), [false, true, true])
            mouseClick(swatches[0])
            compare(checked(), [true, false, false])
            mouseClick(swatches[0])
            compare(checked(), [false, false, false])
            compare(model.selectionModel.selectedIndexes.length, 0)
        }
    }
}
