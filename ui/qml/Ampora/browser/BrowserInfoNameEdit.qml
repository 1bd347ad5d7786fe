import QtQuick 2.15
import QtQuick.Layouts 1.12
import QtQuick.Templates 2.12 as T
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The preset's name as a heading that turns into an editor (by the pencil
// icon, a double click or Return): a name the validator accepts is sent to
// `model` for the rename; a refused one shows why in a tool tip.
FocusScope {
    id: root

    property string name: ""
    property alias model: validator.model
    readonly property bool editing: label.editable
    readonly property alias label: label
    readonly property alias validator: validator

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    onNameChanged: label.editable = false

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 0

        GlimmarLabelEdit {
            id: label

            objectName: "InfoNameLabel"
            Layout.fillWidth: true
            leftPadding: 0
            topPadding: 0
            bottomPadding: 0
            rightPadding: Glimmar.dimensions.size12
            implicitWidth: Math.max(implicitContentWidth + rightPadding, Glimmar.dimensions.size400)
            focus: true
            clip: true
            style: Glimmar.TextStyle.HeadingA
            emphasis: Glimmar.Emphasis.High
            elide: Text.ElideRight
            hoverEnabled: true
            text: root.name
            validator: validator
            onAccepted: d.rename()
            onEditingFinished: d.rename()

            GlimmarToolTipPopup {
                objectName: "InfoNameError"
                text: validator.errorMessage
                display: validator.showError && root.visible
                timeout: 0
                closePolicy: T.Popup.NoAutoClose
            }
        }

        GlimmarBusySpinner {
            objectName: "InfoNameSpinner"
            Layout.leftMargin: Glimmar.dimensions.margin.medium
            size: GlimmarBusySpinner.Size.Medium
            speed: GlimmarBusySpinner.Speed.Fast
            color: Glimmar.theme.surface07
            visible: validator.validating && label.editable
        }

        GlimmarIcon {
            id: editIcon

            objectName: "InfoNameEditIcon"
            Layout.bottomMargin: -Glimmar.dimensions.size12
            visible: root.enabled && !label.editable
            icon: Glimmar.icons.draw
            emphasis: Glimmar.Emphasis.High
            opacity: label.hovered || iconMouse.containsMouse ? 1 : 0

            MouseArea {
                id: iconMouse

                anchors.fill: parent
                hoverEnabled: true
                onClicked: label.editable = true
            }
        }
    }

    QtObject {
        id: d

        function rename() {
            if (label.acceptableInput && root.model && label.text !== root.name)
                root.model.edit(label.text)
        }
    }

    BrowserStringValidator {
        id: validator

        unavailableMessage: qsTr("File name already exists")
        invalidMessage: qsTr("You have entered unsupported characters")
        emptyMessage: qsTr("Enter a name")
        tooLongMessage: qsTr("Preset name is too long")
    }
}
