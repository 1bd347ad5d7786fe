import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's integer input: an editable number with up and down
// arrows that show while the pointer is over it, a red border and the tool
// tip `errorHint` while the text is not acceptable.
VCTSNumericInput {
    id: root

    property string errorHint: qsTr("Invalid Input")

    editable: true
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    rightPadding: Glimmar.dimensions.size200
    implicitWidth: contentItem.implicitWidth + Glimmar.dimensions.size200
    implicitHeight: Glimmar.dimensions.size300

    validator: IntValidator {
        locale: root.locale.name
        bottom: Math.min(root.from, root.to)
        top: Math.max(root.from, root.to)
    }

    background: Rectangle {
        id: box

        color: Glimmar.theme.surface02
        radius: Glimmar.dimensions.radius.small
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : "transparent"
    }

    contentItem: GlimmarTextFieldBase {
        id: field

        text: root.displayText
        readOnly: !root.editable
        validator: root.validator
        inputMethodHints: root.inputMethodHints
        // Up and Down step the value instead of moving the cursor.
        Keys.enabled: false
    }

    up.indicator: GlimmarIcon {
        objectName: "UpArrow"
        x: root.width - width
        y: 0
        width: Glimmar.dimensions.size200
        height: root.height / 2
        icon: Glimmar.icons.caretUp
        emphasis: root.up.pressed ? Glimmar.Emphasis.High : Glimmar.Emphasis.Low
        visible: root.hovered
    }

    down.indicator: GlimmarIcon {
        objectName: "DownArrow"
        x: root.width - width
        y: root.height - height
        width: Glimmar.dimensions.size200
        height: root.height / 2
        icon: Glimmar.icons.caretDown
        emphasis: root.down.pressed ? Glimmar.Emphasis.High : Glimmar.Emphasis.Low
        visible: root.hovered
    }

    GlimmarToolTipPopup {
        objectName: "ErrorToolTip"
        // Shown for as long as the input is refused, whatever is clicked.
        closePolicy: T.Popup.NoAutoClose
        text: root.errorHint
        // A popup opens only in a window.
        display: !field.acceptableInput && root.Window.window !== null
    }

    StateGroup {
        states: State {
            name: "error"
            when: !field.acceptableInput

            PropertyChanges { target: box; border.color: Glimmar.theme.semanticRed100 }
        }
    }
}
