import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import BrowserStyle 1.0
import com.velorine.ampora.Types 1.0

// The browser column of the editor: the "Presets" and "Components" tabs,
// the page of the chosen tab, and a footer with the number of results and
// the switches of the component presets and the preset info panel.
// `model` is the browser model (its `header`, `rackModel`,
// `componentModel`, `rackPresetInfoVisible` and `showRackPresetInfo`).
GlimmarPanel {
    id: root

    property QtObject model: null

    signal loadComponent(var item)
    signal rackPresetDragStarted()
    signal rackPresetDragFinished()
    signal componentPresetDragStarted()
    signal componentPresetDragFinished()

    padding: 0

    contentItem: ColumnLayout {
        spacing: 0

        GlimmarPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            topPadding: Glimmar.dimensions.padding.extraLarge
            bottomPadding: 0
            leftPadding: 0
            rightPadding: 0
            color: root.color

            contentItem: ColumnLayout {
                spacing: Glimmar.dimensions.spacing.large

                BrowserHeader {
                    objectName: "BrowserHeader"
                    Layout.fillWidth: true
                    Layout.leftMargin: BrowserStyle.frame.horizontalPadding
                    Layout.rightMargin: BrowserStyle.frame.horizontalPadding
                    model: d.header
                }

                StackLayout {
                    objectName: "BrowserPages"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: d.showingComponents ? 1 : 0

                    RackBrowser {
                        objectName: "rack-browser"
                        model: root.model ? root.model.rackModel : null
                        onDragStarted: root.rackPresetDragStarted()
                        onDragFinished: root.rackPresetDragFinished()
                    }

                    ComponentBrowser {
                        id: componentBrowser

                        objectName: "component-browser"
                        model: root.model ? root.model.componentModel : null
                        onLoadComponent: root.loadComponent(item)
                        onDragStarted: root.componentPresetDragStarted()
                        onDragFinished: root.componentPresetDragFinished()
                    }
                }
            }
        }

        BrowserFooter {
            id: footer

            objectName: "BrowserFooter"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            count: d.showingComponents ? componentRows.rowCount : rackRows.rowCount
            showResultsButtonChecked: d.componentModel ? d.componentModel.resultsListVisible : false
            showResultsButtonVisible: d.showingComponents
            infoButtonChecked: root.model ? root.model.rackPresetInfoVisible : false
            infoButtonVisible: !d.showingComponents
            resultMessageVisible: !d.showingComponents || componentBrowser.hasSelection
            onResultsListVisibleToggled: {
                if (d.componentModel)
                    d.componentModel.toggleResultsListVisible()
                Qt.callLater(function () {
                    footer.showResultsButtonChecked = Qt.binding(function () {
                        return d.componentModel ? d.componentModel.resultsListVisible : false
                    })
                })
            }
            onInfoToggled: {
                if (root.model)
                    root.model.showRackPresetInfo(checked)
                Qt.callLater(function () {
                    footer.infoButtonChecked = Qt.binding(function () {
                        return root.model ? root.model.rackPresetInfoVisible : false
                    })
                })
            }
        }
    }

    ItemModelInfo {
        id: rackRows

        model: d.rackResults
    }

    ItemModelInfo {
        id: componentRows

        model: d.componentResults
    }

    QtObject {
        id: d

        readonly property QtObject header: root.model ? root.model.header : null
        readonly property bool showingComponents: header !== null && header.showingComponents
        readonly property QtObject componentModel: root.model ? root.model.componentModel : null
        readonly property QtObject rackResults: root.model && root.model.rackModel ? root.model.rackModel.results : null
        readonly property QtObject componentResults: componentModel ? componentModel.results : null
    }
}
