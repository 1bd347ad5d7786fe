import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// One preset of a result list: its order number, its name, the "User" mark
// of the user's own presets and the colours of the user spaces it belongs
// to. Reads the row's roles `order`, `name`, `userSaved` and `userSpaces`.
GlimmarListItem {
    id: root

    property bool orderVisible: true
    property bool userSpacesVisible: false

    readonly property string orderText: d.text(model.order)
    readonly property string nameText: d.text(model.name)
    readonly property bool userSaved: model.userSaved === true
    readonly property var userSpaceColors: Array.isArray(model.userSpaces) ? model.userSpaces : []

    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large

    contentItem: RowLayout {
        spacing: Glimmar.dimensions.spacing.medium

        GlimmarLabel {
            objectName: "ResultOrder"
            visible: root.orderVisible
            text: root.orderText
            elide: Text.ElideMiddle
            style: Glimmar.TextStyle.BodyB
            emphasis: root.emphasis
            verticalAlignment: Text.AlignVCenter
            Layout.fillHeight: true
        }

        GlimmarLabel {
            objectName: "ResultName"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: root.nameText
            elide: Text.ElideMiddle
            style: Glimmar.TextStyle.BodyB
            emphasis: root.emphasis
            verticalAlignment: Text.AlignVCenter
        }

        BrowserUserBadge {
            objectName: "ResultUserBadge"
            visible: root.userSaved
            Layout.alignment: Qt.AlignVCenter
        }

        GlimmarColorIndicatorGroup {
            objectName: "ResultUserSpaces"
            visible: root.userSpacesVisible
            Layout.alignment: Qt.AlignVCenter

            Repeater {
                model: root.userSpaceColors

                GlimmarColorIndicator {
                    color: modelData
                }
            }
        }
    }

    QtObject {
        id: d

        function text(value) {
            return value === undefined || value === null ? "" : String(value)
        }
    }
}
