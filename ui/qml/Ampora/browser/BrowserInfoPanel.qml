import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import "../controls"

// The panel over the rack with the properties of the rack preset chosen in
// the browser: name, author, tags, vendor, dates, size and comment (and the
// pack identifiers for sound designers). Every change goes to `model` (the
// browser's info-panel view model), which writes the preset's metadata.
DialogPanel {
    id: root

    property QtObject model: null
    property bool isSoundDesignMode: false
    readonly property bool editingText: header.editingText || footer.editingText || body.activeFocus

    signal closed()

    implicitWidth: 576
    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    // An empty text shows as "-".
    function defaultIfEmpty(text) {
        return text === undefined || text === null || String(text).length === 0 ? "-" : String(text)
    }

    contentItem: ColumnLayout {
        id: column

        spacing: Glimmar.dimensions.spacing.large

        BrowserInfoHeader {
            id: header

            objectName: "InfoHeader"
            Layout.fillWidth: true
            author: root.defaultIfEmpty(root.model && root.model.presetAuthor ? root.model.presetAuthor.value : "")
            writeable: root.model ? root.model.writeable : false
            presetName: root.model ? root.model.presetName : ""
            nameEditModel: root.model ? root.model.nameEditModel : null
            onClosed: root.closed()
            onEditAuthor: {
                if (newAuthorName !== "-" && root.model && root.model.presetAuthor)
                    root.model.presetAuthor.editValue(newAuthorName)
            }
        }

        BrowserInfoBody {
            id: body

            objectName: "InfoBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 96
            Layout.maximumHeight: implicitHeight
            multipleSelection: root.model ? root.model.multipleSelection : false
            writeable: root.model ? root.model.writeable : false
            model: root.model ? root.model.tagTreeNodes : null
        }

        BrowserInfoFooter {
            id: footer

            objectName: "InfoFooter"
            Layout.fillWidth: true
            Layout.leftMargin: Glimmar.dimensions.margin.medium
            isSoundDesignMode: root.isSoundDesignMode
            writeable: root.model ? root.model.writeable : false
            modelComment: root.model ? root.model.presetComment : null
            modelAuthor: root.model ? root.model.presetAuthor : null
            modelVendor: root.model ? root.model.presetVendor : null
            fileSize: root.model ? root.model.presetFileSize : ""
            dateModified: root.model ? root.model.presetDateModified : ""
            requiredPack: root.model ? root.model.requiredPack : ""
            componentPackID: root.model ? root.model.componentPackID : ""
            presetPackID: root.model ? root.model.presetPackID : ""
            defaultIfEmpty: root.defaultIfEmpty
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onPresetNameChanged() { body.onPresetChanged() }
    }
}
