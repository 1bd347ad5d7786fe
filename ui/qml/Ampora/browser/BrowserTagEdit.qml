import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Layouts 1.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// The "+" at the end of an info-panel tag cloud: clicking it opens a short
// text field for a new tag; Return adds the tag when the name is free,
// Escape gives up. Errors show in a tool tip kept inside `popupOverlay`.
VCTSPanel {
    id: root

    property Item popupOverlay: null
    property alias tagEditModel: validator.model
    readonly property alias editable: field.activeFocus
    readonly property alias field: field
    readonly property alias validator: validator

    hoverEnabled: true
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    background: Item {
        // A hidden tag lends its background, margins and hovered look.
        GlimmarTag {
            id: look

            anchors.fill: parent
            enabled: false
            text: ""
        }
    }

    contentItem: RowLayout {
        spacing: look.leftPadding

        GlimmarButton {
            id: addButton

            objectName: "AddTagButton"
            visible: !field.activeFocus
            icon.name: Glimmar.icons.add16
            Layout.alignment: Qt.AlignVCenter
            onClicked: field.forceActiveFocus(Qt.MouseFocusReason)
        }

        VCTSTextField {
            id: field

            objectName: "NewTagField"
            visible: activeFocus
            implicitWidth: Math.max(contentWidth + leftPadding + rightPadding, Glimmar.dimensions.size400)
            leftPadding: look.leftPadding
            rightPadding: look.rightPadding
            topPadding: 0
            bottomPadding: 0
            color: Glimmar.emphasizeColor(Glimmar.theme.content.brandNeutral, Glimmar.Emphasis.High)
            selectedTextColor: Glimmar.theme.content.brandInverse
            selectionColor: Glimmar.theme.textField.selectionColor
            font.family: Glimmar.fonts.family
            font.pixelSize: Glimmar.fonts.sizes.bodyB
            font.weight: Glimmar.fonts.weights.bodyB
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLength: 23
            validator: validator
            onActiveFocusChanged: {
                if (activeFocus && text.length === 0 && root.tagEditModel) {
                    root.tagEditModel.edit("")
                    clear()
                }
            }
            onAccepted: {
                if (acceptableInput && root.tagEditModel)
                    root.tagEditModel.edit(text)
                d.finish()
            }
            Keys.onEscapePressed: d.finish()
        }

        GlimmarBusySpinner {
            objectName: "NewTagSpinner"
            size: GlimmarBusySpinner.Size.ExtraSmall
            speed: GlimmarBusySpinner.Speed.Fast
            color: Glimmar.theme.surface05
            Layout.rightMargin: look.rightPadding
            visible: validator.validating && field.activeFocus
        }
    }

    BrowserStringValidator {
        id: validator

        unavailableMessage: qsTr("Tag name already exists")
        emptyMessage: qsTr("Enter a name")
        tooLongMessage: qsTr("Tag name is too long")
    }

    GlimmarToolTipPopup {
        id: errorTip

        objectName: "NewTagError"
        text: validator.errorMessage
        display: validator.showError && field.visible
        timeout: 0
        closePolicy: T.Popup.NoAutoClose
        onAboutToShow: d.confine()
    }

    Connections {
        target: root.tagEditModel
        ignoreUnknownSignals: true
        function onReset() {
            var hadFocus = field.activeFocus
            field.clear()
            if (hadFocus)
                addButton.forceActiveFocus()
        }
    }

    QtObject {
        id: d

        function finish() {
            field.clear()
            addButton.forceActiveFocus()
        }

        // Keeps the tool tip within the popup area.
        function confine() {
            var area = root.popupOverlay
            var overlay = root.Window.window ? root.Window.window.contentItem : null
            if (!area || !overlay)
                return
            var top = area.mapToItem(overlay, 0, 0).y
            errorTip.topMargin = top
            errorTip.bottomMargin = overlay.height - (top + area.height)
        }
    }
}
