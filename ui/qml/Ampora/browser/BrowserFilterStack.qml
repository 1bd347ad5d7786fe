import QtQuick 2.12
import QtQml.Models 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import com.velorine.TrovaBrowser 1.0
import com.velorine.ampora.Types 1.0

// The rack browser's tag filters: one accordion per category, open while
// its row of the model's accordion list is selected. A click opens one and
// closes the others, a Control-click opens another as well, a click on an
// open one closes it. A closed accordion shows its picked tags as pills in
// its header; a click on a pill takes that tag out of the filter.
VCTSPanel {
    id: root

    property BrowserFilterStackViewModel model: null

    contentItem: Column {
        objectName: "FilterStackColumn"
        spacing: 0

        Repeater {
            model: root.model ? root.model.accordions : null

            BrowserAccordion {
                id: accordion

                readonly property int row: index

                objectName: "FilterAccordion"
                width: root.availableWidth
                model: display
                open: accordions.isSelected(row)
                onToggled: {
                    accordions.select(row, modifiers)
                    // The selection decides: show it, not the click.
                    open = Qt.binding(function () { return accordions.isSelected(accordion.row) })
                }

                tagSummary: ListView {
                    objectName: "AccordionTagSummary"
                    anchors.fill: parent
                    visible: !accordion.open
                    orientation: ListView.Horizontal
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentHeight: height
                    spacing: Glimmar.dimensions.spacing.small
                    model: TagSummaryProxyListModel {
                        id: summary

                        tagNameRoleIdentifier: "display"
                        models: d.selectionModelsOf(accordion.model ? accordion.model.tagClouds : null,
                                                    accordion.model && accordion.model.tagClouds
                                                    ? accordion.model.tagClouds.hasChanged : false)
                    }

                    delegate: TrovaBrowserTagPill {
                        objectName: "AccordionTagPill"
                        y: (ListView.view ? (ListView.view.height - height) / 2 : 0) + 1
                        text: model.name !== undefined ? model.name : ""
                        onClicked: summary.deselect(index)
                    }
                }
            }
        }
    }

    BrowserSelectionModelHelper {
        id: accordions

        selectionModel: root.model && root.model.accordions ? root.model.accordions.selectionModel : null
        toSelectionCommand: function (index, selectionModel, modifiers) {
            if (selectionModel.isSelected(index))
                return ItemSelectionModel.Deselect
            if (modifiers & Qt.ControlModifier)
                return ItemSelectionModel.Select
            return ItemSelectionModel.ClearAndSelect
        }
    }

    QtObject {
        id: d

        // The selection models of the clouds of a cloud list (each row's
        // display data is a `BrowserTagCloudViewModel`). `changed` only
        // makes a binding read the list again when it reports a change.
        function selectionModelsOf(clouds, changed) {
            var models = []
            if (!clouds)
                return models
            for (var row = 0; row < clouds.rowCount(); ++row) {
                var cloud = clouds.data(clouds.index(row, 0))
                if (cloud && cloud.selectionModel)
                    models.push(cloud.selectionModel)
            }
            return models
        }
    }
}
