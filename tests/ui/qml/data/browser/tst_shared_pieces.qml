import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQml.Models 2.12
import QtTest 1.2
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0
import "qrc:/Ampora/browser"

Item {
    id: scene

    width: 500
    height: 400

    Component {
        id: cloudComponent

        BrowserTagCloud {
            width: 300
        }
    }

    Component {
        id: multiHelperComponent

        BrowserMultiTagSelectionModelHelper {}
    }

    Component {
        id: filterComponent

        BrowserTopLevelFilter {
            width: 300
        }
    }

    Component {
        id: filterModelComponent

        BrowserTopLevelFilterViewModel {}
    }

    Component {
        id: bottomAreaComponent

        BrowserBottomArea {
            width: 200

            Rectangle { objectName: "first"; implicitHeight: 10; Layout.fillWidth: true }
            Rectangle { objectName: "second"; implicitHeight: 20; Layout.fillWidth: true }
        }
    }

    Component {
        id: dividerComponent

        ColumnLayout {
            width: 120
            BrowserDivider {}
        }
    }

    Component {
        id: countComponent

        ItemModelInfo {}
    }

    TestCase {
        name: "SharedBrowserPieces"
        when: windowShown

        function init() {
            browserFixture.reset()
        }

        function chips(cloud) {
            var found = []
            for (var i = 0; i < cloud.children.length; ++i)
                if (cloud.children[i].text !== undefined && cloud.children[i].checked !== undefined)
                    found.push(cloud.children[i])
            return found
        }

        function checkedOf(cloud) {
            return chips(cloud).map(function (chip) { return chip.checked })
        }

        function selectedRows(model) {
            return model.selectionModel.selectedIndexes.map(function (index) { return index.row }).sort()
        }

        function click(chip, modifiers) {
            mouseClick(chip, chip.width / 2, chip.height / 2, Qt.LeftButton, modifiers)
        }

        function test_multiTagClicks_data() {
            return [
                { tag: "plain click on another tag selects only it", start: [0, 2], row: 1, modifiers: Qt.NoModifier,
                  rows: [1] },
                { tag: "plain click on the only selected tag deselects it", start: [2], row: 2,
                  modifiers: Qt.NoModifier, rows: [] },
                { tag: "plain click on one of several selected keeps only it", start: [0, 2], row: 2,
                  modifiers: Qt.NoModifier, rows: [2] },
                { tag: "control-click adds and keeps the others", start: [0], row: 2, modifiers: Qt.ControlModifier,
                  rows: [0, 2] },
                { tag: "control-click removes only the clicked one", start: [0, 2], row: 0,
                  modifiers: Qt.ControlModifier, rows: [2] },
                { tag: "control-click on the only selected tag deselects it", start: [1], row: 1,
                  modifiers: Qt.ControlModifier, rows: [] },
            ]
        }

        function test_multiTagClicks(data) {
            var model = browserFixture.tagCloud(["Clean", "Crunch", "Lead"])
            var helper = createTemporaryObject(multiHelperComponent, scene)
            var cloud = createTemporaryObject(cloudComponent, scene, { model: model, selectionHelper: helper })
            for (var i = 0; i < data.start.length; ++i)
                model.selectionModel.select(model.tags.index(data.start[i], 0), ItemSelectionModel.Select)
            var expected = [0, 1, 2].map(function (row) { return data.start.indexOf(row) >= 0 })
            compare(checkedOf(cloud), expected)
            click(chips(cloud)[data.row], data.modifiers)
            compare(selectedRows(model), data.rows)
            expected = [0, 1, 2].map(function (row) { return data.rows.indexOf(row) >= 0 })
            compare(checkedOf(cloud), expected)
        }

        function test_cloudWithoutSelectionObjectShowsButNeverChanges() {
            var model = browserFixture.tagCloud(["Blues", "Metal", "<b>Jazz</b>"])
            var cloud = createTemporaryObject(cloudComponent, scene, { model: model })
            compare(chips(cloud).length, 3)
            compare(chips(cloud)[2].text, "<b>Jazz</b>")
            model.selectionModel.select(model.tags.index(1, 0), ItemSelectionModel.Select)
            compare(checkedOf(cloud), [false, true, false])
            for (var row = 0; row < 3; ++row) {
                click(chips(cloud)[row], Qt.NoModifier)
                click(chips(cloud)[row], Qt.ControlModifier)
            }
            compare(selectedRows(model), [1])
            compare(checkedOf(cloud), [false, true, false])
            // The selection model's own changes still show.
            model.selectionModel.clearSelection()
            compare(checkedOf(cloud), [false, false, false])
        }

        function test_cloudWithoutModelIsEmpty() {
            var cloud = createTemporaryObject(cloudComponent, scene)
            compare(chips(cloud).length, 0)
            compare(cloud.selectionHelper.isSelected(0), false)
            cloud.selectionHelper.select(0, Qt.NoModifier)
        }

        function test_searchFieldReportsEditsAndShowsTheModelsValue() {
            var search = browserFixture.editableString("Crunch")
            var userSaved = browserFixture.editableBool(false)
            var filterModel = createTemporaryObject(filterModelComponent, scene,
                                                    { searchText: search, filterByUserSaved: userSaved })
            var filter = createTemporaryObject(filterComponent, scene, { model: filterModel })
            var field = findChild(filter, "TopLevelSearch")
            verify(field)
            compare(field.text, "Crunch")
            compare(field.placeholderText, "Search")
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_X)
            compare(browserFixture.edits, ["x"])
            compare(search.value, "x")
            // The owner's change shows.
            search.value = "Fuzz"
            compare(field.text, "Fuzz")
        }

        function test_userFilterShowsWhatTheModelDecides_data() {
            return [
                { tag: "accepted", accept: true, checked: true },
                { tag: "refused", accept: false, checked: false },
            ]
        }

        function test_userFilterShowsWhatTheModelDecides(data) {
            var userSaved = browserFixture.editableBool(false)
            var filterModel = createTemporaryObject(filterModelComponent, scene, {
                searchText: browserFixture.editableString(""), filterByUserSaved: userSaved })
            var filter = createTemporaryObject(filterComponent, scene, { model: filterModel })
            var button = findChild(filter, "UserSavedFilter")
            verify(button)
            compare(button.checked, false)
            browserFixture.acceptEdits = data.accept
            mouseClick(button)
            compare(browserFixture.edits, ["true"])
            compare(userSaved.value, data.checked)
            compare(button.checked, data.checked)
            // A change the model makes by itself shows too.
            browserFixture.acceptEdits = true
            mouseClick(button)
            compare(button.checked, !data.checked)
        }

        function test_bottomAreaStacksItsChildrenUnderADarkLine() {
            var area = createTemporaryObject(bottomAreaComponent, scene)
            var first = findChild(area, "first")
            var second = findChild(area, "second")
            var column = findChild(area, "BottomAreaColumn")
            var line = findChild(area, "BottomAreaDarkLine")
            verify(first && second && column && line)
            compare(first.parent, column)
            compare(second.parent, column)
            verify(second.y >= first.y + first.height)
            compare(area.darkLineHeight, 1)
            compare(area.layoutSpacing, column.spacing)
            compare(line.z, 999)
            compare(String(line.color), "#1e1e1e")
            compare(line.mapToItem(area, 0, 0).y, 0)
            compare(line.width, area.width)
            compare(area.Layout.minimumHeight, column.implicitHeight)
            verify(area.Layout.minimumHeight >= 30)
        }

        function test_dividerIsAThinLowLine() {
            var layout = createTemporaryObject(dividerComponent, scene)
            var divider = layout.children[0]
            compare(divider.implicitHeight, Glimmar.dimensions.size50)
            compare(divider.width, 120)
            var line = findChild(divider, "DividerLine")
            compare(line.height, 1)
            compare(line.width, 120)
            verify(Qt.colorEqual(line.color, Glimmar.lineworkColor(Glimmar.Emphasis.Low)))
        }

        function test_itemModelInfoCountsRows() {
            var model = browserFixture.tagCloud(["A", "B", "C", "D"])
            var info = createTemporaryObject(countComponent, scene, { model: model.tags })
            compare(info.rowCount, 4)
            info.model = null
            compare(info.rowCount, 0)
        }
    }
}
