import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The preset's vendor and author (editable while the preset is), its
// modification date and its file size.
GridLayout {
    id: root

    property bool writeable: false
    property QtObject modelVendor: null
    property QtObject modelAuthor: null
    property string dateModifiedText: ""
    property string fileSizeText: ""
    readonly property bool editingText: vendorField.activeFocus || authorField.activeFocus

    columns: 2
    columnSpacing: 0

    BrowserInfoMetadataLabel { text: qsTr("Vendor") }
    BrowserTextField {
        id: vendorField

        objectName: "VendorField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.modelVendor ? root.modelVendor.value : ""
        readOnly: !root.writeable
        onEditingFinished: {
            if (root.modelVendor)
                root.modelVendor.editValue(newText)
        }
    }

    BrowserInfoMetadataLabel { text: qsTr("Author") }
    BrowserTextField {
        id: authorField

        objectName: "AuthorField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.modelAuthor ? root.modelAuthor.value : ""
        readOnly: !root.writeable
        onEditingFinished: {
            if (root.modelAuthor)
                root.modelAuthor.editValue(newText)
        }
    }

    BrowserInfoMetadataLabel { text: qsTr("Modified") }
    BrowserTextField {
        objectName: "ModifiedField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.dateModifiedText
        readOnly: true
    }

    BrowserInfoMetadataLabel { text: qsTr("File Size") }
    BrowserTextField {
        objectName: "FileSizeField"
        Layout.fillWidth: true
        placeholderText: "-"
        text: root.fileSizeText
        readOnly: true
    }
}
