import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQml.Models 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import com.velorine.TrovaBrowser 1.0
import BrowserStyle 1.0

// The "Presets" page of the browser: search and the user's-own switch, the
// user-space swatches, the tag filters, and below them the sort box and the
// rack presets. Activating a preset loads it; while the presets show the
// user's order, dragging the selected presets within the list reorders
// them. `model` is the browser model's rack page (its `searchText`,
// `filterByUserSaved`, `userSpaceFilter`, `filterStack`,
// `resultsSortOptions`, `results`, `loadPreset` and
// `selectedResultsMoved`).
Item {
    id: root

    property QtObject model: null

    signal dragStarted()
    signal dragFinished()

    ColumnLayout {
        id: column

        readonly property alias sortBoxY: sortBox.y
        readonly property alias sortBoxHeight: sortBox.height
        readonly property alias resultsY: resultsContainer.y
        readonly property alias resultsHeight: resultsContainer.height

        anchors.fill: parent
        spacing: 0

        BrowserTopLevelFilter {
            objectName: "RackTopLevelFilter"
            Layout.fillWidth: true
            Layout.leftMargin: BrowserStyle.frame.horizontalPadding
            Layout.rightMargin: BrowserStyle.frame.horizontalPadding
            model: BrowserTopLevelFilterViewModel {
                searchText: root.model ? root.model.searchText : null
                filterByUserSaved: root.model ? root.model.filterByUserSaved : null
            }
        }

        BrowserUserSpaceFilter {
            objectName: "RackUserSpaceFilter"
            Layout.topMargin: Glimmar.dimensions.spacing.medium
            Layout.leftMargin: BrowserStyle.frame.horizontalPadding
            Layout.rightMargin: BrowserStyle.frame.horizontalPadding
            model: root.model ? root.model.userSpaceFilter : null
        }

        FocusScope {
            id: filterContainer

            objectName: "RackFilterContainer"
            Layout.topMargin: Glimmar.dimensions.spacing.large
            Layout.bottomMargin: Glimmar.dimensions.padding.medium
            Layout.leftMargin: BrowserStyle.frame.horizontalPadding
            Layout.rightMargin: BrowserStyle.frame.horizontalPadding
            Layout.fillWidth: true
            Layout.fillHeight: true
            // As tall as the filters, when the presets below leave room.
            Layout.preferredHeight: Math.max(0, filterScroll.contentHeight)
            Layout.maximumHeight: Math.max(0, filterScroll.contentHeight)

            GlimmarScrollView {
                id: filterScroll

                anchors.fill: parent
                clip: true
                horizontalScrollBar: null
                verticalScrollBar: GlimmarScrollBar {
                    parent: filterContainer
                    x: filterContainer.width + BrowserStyle.frame.horizontalPadding / 2 - width / 2
                    height: filterContainer.height
                }

                BrowserFilterStack {
                    objectName: "RackFilterStack"
                    width: filterScroll.width
                    model: root.model ? root.model.filterStack : null
                }
            }
        }

        BrowserBottomArea {
            id: bottomArea

            objectName: "RackBottomArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Glimmar.dimensions.spacing.medium + sortBox.implicitHeight + layoutSpacing
                                  + divider.implicitHeight + layoutSpacing + 5 * Glimmar.dimensions.size300

            TrovaBrowserSortComboBox {
                id: sortBox

                objectName: "RackSortBox"
                Layout.topMargin: Glimmar.dimensions.spacing.medium
                Layout.leftMargin: BrowserStyle.frame.horizontalPadding
                Layout.rightMargin: BrowserStyle.frame.horizontalPadding
                Layout.fillWidth: true
                model: d.sortModel
                currentIndex: d.sortModel ? d.sortModel.sortIndex : -1
                textRole: "name"
                // Hidden, it keeps its place: the bottom area keeps its height.
                opacity: results.resultsCount > 0 ? 1 : 0
                enabled: results.resultsCount > 0
                onActivated: {
                    if (d.sortModel)
                        d.sortModel.sortIndexChanged(index)
                }
            }

            BrowserDivider {
                id: divider
            }

            FocusScope {
                id: resultsContainer

                objectName: "RackResultsContainer"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: BrowserStyle.frame.horizontalPadding
                Layout.rightMargin: BrowserStyle.frame.horizontalPadding

                BrowserResults {
                    id: results

                    objectName: "RackResults"
                    anchors.fill: parent
                    focus: true
                    model: d.resultModel
                    selection: d.resultModel ? d.resultModel.selectionModel : null
                    orderVisible: d.sortModel ? d.sortModel.orderVisible : false
                    userSpacesVisible: true
                    scrollBar: GlimmarScrollBar {
                        parent: resultsContainer
                        x: resultsContainer.width + BrowserStyle.frame.horizontalPadding / 2 - width / 2
                        height: resultsContainer.height
                    }
                    drag.enabled: true
                    drag.acceptedKeys: orderVisible ? [d.nameFormat] : ["ignore-everything"]
                    drag.mimeDataForItem: function (item, index) {
                        var data = {}
                        data[d.nameFormat] = item && item.nameText !== undefined ? item.nameText : ""
                        data[d.indexFormat] = String(index)
                        return data
                    }
                    onLoadResult: {
                        if (root.model && d.resultModel)
                            root.model.loadPreset(d.resultModel.index(index, 0))
                    }
                    onDropped: d.reorder(drop, index)
                    onDragStarted: root.dragStarted()
                    onDragFinished: root.dragFinished()
                }
            }
        }
    }

    QtObject {
        id: d

        readonly property string nameFormat: "application/x-rack-preset-name"
        readonly property string indexFormat: "application/x-rack-preset-index"
        readonly property QtObject sortModel: root.model ? root.model.resultsSortOptions : null
        readonly property QtObject resultModel: root.model ? root.model.results : null

        // A drop on row `row`: reorders the selected presets, the dragged one
        // alone when it was not among them.
        function reorder(drop, row) {
            var list = d.resultModel
            if (!drop || !list || !list.selectionModel)
                return
            var formats = drop.formats || drop.keys || []
            if (formats.indexOf(nameFormat) < 0 || !d.sortModel || !d.sortModel.orderVisible) {
                console.warn("RackBrowser: a drop without a rack preset is ignored")
                return
            }
            drop.accept()
            var dragged = parseInt(drop.getDataAsString(indexFormat), 10)
            var selection = list.selectionModel
            if (!isNaN(dragged) && dragged >= 0 && dragged < list.rowCount()) {
                var index = list.index(dragged, 0)
                if (!selection.isSelected(index)) {
                    selection.select(index, ItemSelectionModel.ClearAndSelect)
                    selection.setCurrentIndex(index, ItemSelectionModel.ClearAndSelect)
                }
            }
            root.model.selectedResultsMoved(list.index(row, 0))
        }
    }
}
