import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The browser's bottom line: the switch that shows the component presets,
// the number of results, and the switch of the preset info panel.
GlimmarPanel {
    id: root

    property int count: 0
    property alias showResultsButtonChecked: resultsButton.checked
    property alias showResultsButtonVisible: resultsButton.visible
    property alias infoButtonChecked: infoButton.checked
    property alias infoButtonVisible: infoButton.visible
    property alias resultMessageVisible: message.visible
    readonly property string resultMessage: message.text

    signal resultsListVisibleToggled()
    signal infoToggled(bool checked)

    contentItem: RowLayout {
        spacing: 0

        GlimmarButton {
            id: resultsButton

            objectName: "ShowResultsButton"
            checkable: true
            Layout.leftMargin: Glimmar.dimensions.padding.medium
            icon.name: Glimmar.icons.eye18
            onToggled: root.resultsListVisibleToggled()
        }

        Item {
            Layout.fillWidth: true
        }

        GlimmarLabel {
            id: message

            objectName: "ResultMessage"
            style: Glimmar.TextStyle.Subheading
            emphasis: Glimmar.Emphasis.Low
            Layout.rightMargin: infoButton.visible ? 0 : Glimmar.dimensions.padding.large
            text: root.count <= 0 ? qsTr("No Results")
                                  : root.count + " " + (root.count > 1 ? qsTr("Results") : qsTr("Result"))
        }

        GlimmarButton {
            id: infoButton

            objectName: "InfoButton"
            checkable: true
            icon.name: Glimmar.icons.statusInfo18
            onToggled: root.infoToggled(checked)
        }
    }
}
