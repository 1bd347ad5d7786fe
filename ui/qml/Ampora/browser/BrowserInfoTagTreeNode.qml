import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// One tag category of the info panel: its title in capitals, its own
// tags, then one cloud per sub-category.
ColumnLayout {
    id: root

    property Item popupOverlay: null
    property QtObject model: null
    property bool writeable: false

    spacing: Glimmar.dimensions.spacing.medium

    GlimmarLabel {
        objectName: "TagTreeNodeTitle"
        Layout.fillWidth: true
        Layout.bottomMargin: Glimmar.dimensions.margin.medium
        text: root.model ? String(root.model.name).toUpperCase() : ""
        style: Glimmar.TextStyle.Subheading
        elide: Text.ElideRight
    }

    BrowserInfoTagCloud {
        objectName: "FirstLevelCloud"
        Layout.fillWidth: true
        model: root.model ? root.model.firstLevelModel.tagCloudModel : null
        tagEditModel: root.model ? root.model.firstLevelModel.tagEditModel : null
        enabled: root.writeable
        writeable: root.writeable
        popupOverlay: root.popupOverlay
    }

    // One spacing more before the sub-categories.
    Item {
        visible: secondLevel.count > 0
        implicitHeight: 0
    }

    Repeater {
        id: secondLevel

        model: root.model ? root.model.secondLevelModels : []

        BrowserInfoTagCloud {
            objectName: "SecondLevelCloud"
            Layout.fillWidth: true
            model: modelData.tagCloudModel
            tagEditModel: modelData.tagEditModel
            enabled: root.writeable
            writeable: root.writeable
            popupOverlay: root.popupOverlay
        }
    }
}
