import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The top of the info panel: the preset's name (renamable), "READ ONLY"
// for factory presets, the close button, and "by" with the author.
VCTSPanel {
    id: root

    property alias presetName: nameEdit.name
    property alias nameEditModel: nameEdit.model
    property string author: ""
    property bool writeable: false
    readonly property bool editingText: nameEdit.editing || authorEdit.editable

    signal closed()
    signal editAuthor(string newAuthorName)

    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: 0
    topPadding: Glimmar.dimensions.padding.medium
    bottomPadding: Glimmar.dimensions.padding.large

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            spacing: 0
            Layout.fillWidth: true

            BrowserInfoNameEdit {
                id: nameEdit

                objectName: "InfoNameEdit"
                enabled: root.writeable
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.alignment: Qt.AlignBottom
            }

            Text {
                objectName: "ReadOnlyText"
                textFormat: Text.PlainText
                visible: !root.writeable
                text: qsTr("READ ONLY")
                color: "orange"
                font.family: Glimmar.fonts.robotoMedium.name
                font.pixelSize: Glimmar.fonts.sizes.detail
                Layout.leftMargin: Glimmar.dimensions.spacing.small
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: Glimmar.dimensions.size25
            }

            Item {
                Layout.fillWidth: true
            }

            GlimmarButton {
                objectName: "InfoCloseButton"
                icon.name: Glimmar.icons.close18
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: Glimmar.dimensions.size25
                onClicked: root.closed()
            }
        }

        RowLayout {
            spacing: 0
            Layout.fillWidth: true

            GlimmarLabel {
                objectName: "ByLabel"
                text: qsTr("by ")
                style: Glimmar.TextStyle.BodyB
                emphasis: Glimmar.Emphasis.Low
            }

            GlimmarLabelEdit {
                id: authorEdit

                objectName: "InfoAuthorEdit"
                Layout.fillWidth: true
                leftPadding: 0
                topPadding: 0
                bottomPadding: 0
                rightPadding: 2
                enabled: root.writeable
                emphasis: Glimmar.Emphasis.Low
                style: Glimmar.TextStyle.BodyB
                elide: Text.ElideRight
                maximumLength: 100
                text: root.author
                onAccepted: root.editAuthor(text)
                onEditingFinished: root.editAuthor(text)
            }
        }
    }
}
