import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The lower part of the info panel: the metadata (and, for sound
// designers, the pack identifiers) on the left, the comment on the right.
RowLayout {
    id: root

    property bool isSoundDesignMode: false
    property bool writeable: false
    readonly property bool editingText: metadata.editingText || comment.editable
    property QtObject modelComment: null
    property QtObject modelAuthor: null
    property QtObject modelVendor: null
    property string fileSize: ""
    property string dateModified: ""
    property string requiredPack: ""
    property string componentPackID: ""
    property string presetPackID: ""
    property var defaultIfEmpty: function (text) { return text ? text : "-" }

    Layout.fillWidth: true
    spacing: Glimmar.dimensions.spacing.large

    ColumnLayout {
        id: metadataColumn

        // The two halves share the width equally.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop

        BrowserInfoMetadata {
            id: metadata

            objectName: "InfoMetadata"
            Layout.fillWidth: true
            writeable: root.writeable
            modelVendor: root.modelVendor
            modelAuthor: root.modelAuthor
            dateModifiedText: root.dateModified
            fileSizeText: root.fileSize
        }

        BrowserInfoSoundDesignMetadata {
            objectName: "InfoSoundDesignMetadata"
            Layout.fillWidth: true
            visible: root.isSoundDesignMode
            requiredPack: root.requiredPack
            componentPackID: root.componentPackID
            presetPackID: root.presetPackID
        }
    }

    GlimmarTextArea {
        id: comment

        objectName: "InfoComment"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: metadataColumn.implicitHeight
        Layout.alignment: Qt.AlignTop
        text: root.modelComment ? root.modelComment.value : ""
        placeholderText: "-"
        readOnly: !root.writeable
        wrapMode: TextEdit.Wrap
        enterBehaviour: VCTSTextArea.NewLine
        maximumLength: 1000
        style: GlimmarTextFieldStyleFilled { backgroundColor: Glimmar.theme.surface01 }
        onEditingFinished: {
            if (root.modelComment && root.writeable && text !== root.modelComment.value)
                root.modelComment.editValue(text)
            contentY = 0
        }
        onVisibleChanged: {
            if (visible)
                contentY = 0
        }
    }
}
