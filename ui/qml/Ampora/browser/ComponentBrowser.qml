import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import BrowserStyle 1.0

// The "Components" page of the browser: search and the user's-own switch,
// the component categories, the component tiles (pinned ones first) and
// the presets of the chosen component. A tile loads on a double click or
// Return and drags into the rack; a preset loads on activation and drags
// onto a component. `model` is the browser model's component page (its
// `searchText`, `filterByUserSaved`, `rootLevelTagCloud`, `pinnedTiles`,
// `unpinnedTiles`, `results`, `resultsListVisible`,
// `tilesScrollPosition`, `pinTile`, `loadPreset` and `toPresetDragData`).
Item {
    id: root

    property QtObject model: null
    readonly property bool hasSelection: d.hasSelection(d.pinnedTiles) || d.hasSelection(d.unpinnedTiles)

    signal loadComponent(var item)
    signal dragStarted()
    signal dragFinished()

    ColumnLayout {
        anchors.fill: parent
        spacing: Glimmar.dimensions.spacing.large

        BrowserTopLevelFilter {
            objectName: "ComponentTopLevelFilter"
            Layout.fillWidth: true
            Layout.leftMargin: BrowserStyle.frame.horizontalPadding
            Layout.rightMargin: BrowserStyle.frame.horizontalPadding
            model: BrowserTopLevelFilterViewModel {
                searchText: root.model ? root.model.searchText : null
                filterByUserSaved: root.model ? root.model.filterByUserSaved : null
            }
        }

        BrowserTagCloud {
            id: categories

            objectName: "ComponentCategories"
            Layout.fillWidth: true
            Layout.leftMargin: BrowserStyle.frame.horizontalPadding
            Layout.rightMargin: BrowserStyle.frame.horizontalPadding
            model: root.model ? root.model.rootLevelTagCloud : null
            selectionHelper: BrowserMultiTagSelectionModelHelper {}
        }

        BrowserBottomArea {
            objectName: "ComponentBottomArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ComponentBrowserTileView {
                id: tileView

                objectName: "ComponentTiles"
                Layout.fillWidth: true
                Layout.fillHeight: true
                pinnedTilesModel: d.pinnedTiles
                unpinnedTilesModel: d.unpinnedTiles
                onLoadComponent: root.loadComponent(item)
                onPinTile: {
                    if (root.model)
                        root.model.pinTile(name, pin)
                }
                onDragStarted: root.dragStarted()
                onDragFinished: root.dragFinished()
                onScrollPositionChanged: {
                    if (root.model && !d.restoringScroll)
                        root.model.tilesScrollPosition = scrollPosition
                }
            }

            BrowserDivider {
                objectName: "ComponentResultsDivider"
                Layout.topMargin: Glimmar.dimensions.spacing.small
                visible: d.resultsVisible
            }

            FocusScope {
                id: resultsContainer

                objectName: "ComponentResultsContainer"
                visible: d.resultsVisible
                Layout.fillWidth: true
                Layout.preferredHeight: 8 * Glimmar.dimensions.size300
                Layout.leftMargin: BrowserStyle.frame.horizontalPadding
                Layout.rightMargin: BrowserStyle.frame.horizontalPadding

                BrowserResults {
                    id: results

                    objectName: "ComponentResults"
                    anchors.fill: parent
                    focus: true
                    model: d.resultModel
                    selection: d.resultModel ? d.resultModel.selectionModel : null
                    orderVisible: false
                    userSpacesVisible: false
                    scrollBar: GlimmarScrollBar {
                        parent: resultsContainer
                        x: resultsContainer.width + BrowserStyle.frame.horizontalPadding / 2 - width / 2
                        height: resultsContainer.height
                    }
                    drag.enabled: true
                    // Nothing is ever dropped on the page's own presets.
                    drag.acceptedKeys: ["ignore-everything"]
                    drag.mimeDataForItem: function (item, index) {
                        return d.presetDragData(index)
                    }
                    onLoadResult: {
                        if (root.model && d.resultModel)
                            root.model.loadPreset(d.resultModel.index(index, 0))
                    }
                    onDropped: {
                        console.warn("ComponentBrowser: a drop on the component presets is ignored")
                    }
                    onDragStarted: root.dragStarted()
                    onDragFinished: root.dragFinished()
                }
            }
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onTilesScrollPositionChanged() { d.restoreScroll() }
    }

    Connections {
        target: categories.model ? categories.model.selectionModel : null
        ignoreUnknownSignals: true
        function onSelectionEdited() { tileView.preservingSelectedVisibility = true }
    }

    QtObject {
        id: d

        readonly property QtObject pinnedTiles: root.model && root.model.pinnedTiles ? root.model.pinnedTiles.tags : null
        readonly property QtObject unpinnedTiles: root.model && root.model.unpinnedTiles ? root.model.unpinnedTiles.tags
                                                                                         : null
        readonly property QtObject resultModel: root.model ? root.model.results : null
        readonly property bool resultsVisible: tileView.pinnedLayout.count + tileView.unpinnedLayout.count < 1
                                               || (root.model !== null && root.model.resultsListVisible)
        property bool restoringScroll: false

        onResultsVisibleChanged: {
            if (resultsVisible)
                tileView.preservingSelectedVisibility = true
        }

        function hasSelection(tiles) {
            // `hasSelection` has its own change signal; reading it keeps
            // the binding live.
            return tiles !== null && tiles.selectionModel !== null && tiles.selectionModel.hasSelection
        }

        function restoreScroll() {
            restoringScroll = true
            tileView.scrollPosition = root.model.tilesScrollPosition
            restoringScroll = false
        }

        function presetDragData(row) {
            var data = {}
            if (!root.model || !resultModel)
                return data
            var preset = root.model.toPresetDragData(resultModel.index(row, 0))
            data["application/x-component-preset-name"] = preset.name
            data["application/x-component-preset-bank"] = preset.bank
            data["application/x-component-preset-componentId"] = String(preset.componentId)
            return data
        }
    }
}
